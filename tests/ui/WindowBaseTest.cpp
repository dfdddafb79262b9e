#include "app/App.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/Blackwidow.h"
#include "ui/chrome/QWindow.h"
#include "ui/chrome/WindowFront.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zol;
using test::spinUntil;

namespace {

// A window that records its closing into a shared list; closing it deletes it, as the
// program's windows are.
class Recorded : public zol::QWindow {
 public:
  Recorded(const QString& name, std::vector<QString>* closed) : closed_(closed) {
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(200, 100);
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    closed_->push_back(objectName());
    zol::QWindow::closeEvent(e);
  }

 private:
  std::vector<QString>* closed_;
};

bool activate(QWidget* w) {
  w->show();
  w->raise();
  w->activateWindow();
  return spinUntil([w] { return QApplication::activeWindow() == w; });
}

class CommandQ : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
    ASSERT_TRUE(activate(&Main::get()));
    ASSERT_EQ(Manager::WindowFront, "Main");
  }
  void TearDown() override {
    for (auto& w : windows) delete w.data();
  }

  // Command-Q as the window system delivers it to the window; the shut-down then runs from the
  // event loop.
  static void commandQ(QWidget* w, Qt::KeyboardModifiers extra = {}) {
    test::input::key(w, Qt::Key_Q, Qt::ControlModifier | extra);
  }
  static bool quitDone() {
    return spinUntil([] { return Main::QuitDone(); }, 5000);
  }

  Recorded* open(const QString& name) {
    auto* w = new Recorded(name, &closed);
    windows.push_back(w);
    EXPECT_TRUE(activate(w)) << qPrintable(name);
    return w;
  }

  test::ModalAnswerer answers;
  test::Program program;
  std::vector<QString> closed;
  std::vector<QPointer<QWidget>> windows;
};

}  // namespace

TEST_F(CommandQ, WithTheMainWindowRecordedAsFrontNothingIsClosedAndTheProgramQuits) {
  Recorded* dialog = open("Dialog");
  Manager::WindowFront = "Main";
  QStringList keys;
  QObject::connect(dialog, &zol::QWindow::KeyDown, [&](const QString& k) { keys << k; });
  commandQ(dialog);
  EXPECT_TRUE(App::get().Quitting());
  EXPECT_EQ(keys, QStringList{"q"});
  ASSERT_TRUE(quitDone());
  EXPECT_TRUE(closed.empty());
  EXPECT_TRUE(Main::exists());
}

TEST_F(CommandQ, ClosesEveryWindowInFrontFrontFirstButNeverTheMainWindow) {
  open("Back");
  open("Middle");
  Recorded* front = open("Front");
  // None of them records itself; the main window's deactivation emptied the record.
  ASSERT_EQ(Manager::WindowFront, "");
  commandQ(front);
  ASSERT_TRUE(quitDone());
  EXPECT_EQ(closed, (std::vector<QString>{"Front", "Middle", "Back"}));
  EXPECT_TRUE(Main::get().isVisible());
  EXPECT_TRUE(App::get().Quitting());
}

TEST_F(CommandQ, AWindowThatRecordsItselfIsClosedAndTheOthersStay) {
  Recorded* other = open("Other");
  Recorded* details = open("Details");
  Manager::WindowFront = "Details";
  // Closing it brings the main window back, which records itself; here that happens at once.
  QObject::connect(details, &zol::QWindow::finished, [] { Manager::WindowFront = "Main"; });
  commandQ(details);
  ASSERT_TRUE(quitDone());
  EXPECT_EQ(closed, std::vector<QString>{"Details"});
  EXPECT_TRUE(other->isVisible());
  EXPECT_TRUE(App::get().Quitting());
}

TEST_F(CommandQ, OtherKeysOnlyRaiseKeyDown) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* raised;
    bool quits;
  } cases[] = {
      {Qt::Key_Q, Qt::NoModifier, "q", false},
      {Qt::Key_W, Qt::ControlModifier, "w", false},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", false},
      {Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, "Q", true},  // last: a quit is never taken back
  };
  Recorded* dialog = open("Dialog");
  for (const Case& c : cases) {
    QStringList keys;
    auto link = QObject::connect(dialog, &zol::QWindow::KeyDown, [&](const QString& k) { keys << k; });
    test::input::key(dialog, c.key, c.modifiers);
    QObject::disconnect(link);
    EXPECT_EQ(keys, QStringList{QString::fromLatin1(c.raised)}) << c.raised;
    EXPECT_EQ(App::get().Quitting(), c.quits) << c.raised;
    // Escape closes no window by itself.
    if (!c.quits) {
      EXPECT_TRUE(dialog->isVisible()) << c.raised;
    }
  }
}

namespace {

class Sheet : public Blackwidow {
 public:
  Sheet() { resize(400, 140); }
};

}  // namespace

TEST(DarkSheet, BodyIsDarkGreyWithShapedLowerCorners) {
  Sheet sheet;
  int opened = 0;
  QObject::connect(&sheet, &Blackwidow::Open, [&] { ++opened; });
  sheet.show();
  ASSERT_EQ(opened, 1);
  ASSERT_EQ(sheet.Pict().size(), QSize(400, 140));
  const QImage picture = sheet.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  struct Pixel {
    int x, y, alpha;
  } pixels[] = {
      {200, 70, 205},  {0, 0, 205},     {399, 0, 205},   {0, 127, 205},  {399, 127, 205},  // square top, full sides
      {0, 139, 0},     {1, 138, 0},     {399, 139, 0},   {398, 138, 0},                     // clear outside the curves
      {6, 134, 205},   {393, 134, 205}, {11, 139, 205},  {388, 139, 205},                   // inside the curves
  };
  for (const Pixel& p : pixels) {
    const QRgb c = picture.pixel(p.x, p.y);
    EXPECT_NEAR(qAlpha(c), p.alpha, 3) << p.x << "," << p.y;
    if (p.alpha > 0) {
      EXPECT_EQ(qRed(c), 50) << p.x << "," << p.y;
    }
  }
  // Made larger, it keeps the body of its opening size; the rest is clear.
  sheet.resize(500, 200);
  const QImage larger = sheet.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(sheet.Pict().size(), QSize(400, 140));
  EXPECT_NEAR(qAlpha(larger.pixel(200, 70)), 205, 3);
  EXPECT_EQ(qAlpha(larger.pixel(450, 70)), 0);
  EXPECT_EQ(qAlpha(larger.pixel(200, 170)), 0);
  EXPECT_EQ(opened, 1);
}

TEST(DarkSheet, StandsAtTheTopCentreOfItsParentsContentAndFollowsIt) {
  QMainWindow parent;
  parent.addToolBar("Tools")->addAction("Tool");
  parent.setCentralWidget(new QWidget);
  parent.setGeometry(100, 120, 600, 400);
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  Sheet sheet;
  sheet.ShowWithin(&parent);
  ASSERT_TRUE(sheet.isVisible());
  EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
  EXPECT_TRUE(sheet.windowFlags() & Qt::FramelessWindowHint);
  const auto expected = [&] {
    const int top = parent.centralWidget()->mapTo(&parent, QPoint()).y();
    return parent.mapToGlobal(QPoint((600 - 400) / 2, top));
  };
  EXPECT_GT(parent.centralWidget()->y(), 0);
  EXPECT_EQ(sheet.pos(), expected());
  parent.move(300, 200);
  ASSERT_TRUE(spinUntil([&] { return sheet.pos() == expected(); })) << sheet.pos().x() << "," << sheet.pos().y();
}

TEST(DarkSheet, AParentClosedWhileItsSheetIsOpenTakesTheSheetAlong) {
  // Shown and waited for.
  auto* parent = new zol::QWindow;
  parent->setAttribute(Qt::WA_DeleteOnClose);
  parent->resize(500, 300);
  parent->show();
  QPointer<Sheet> sheet = new Sheet;
  QPointer<zol::QWindow> gone = parent;
  QTimer::singleShot(50, parent, [parent] { parent->close(); });
  const int result = sheet->ShowModalWithin(parent);
  EXPECT_EQ(result, QDialog::Rejected);
  spinUntil([&] { return gone.isNull() && sheet.isNull(); });
  EXPECT_TRUE(gone.isNull());
  EXPECT_TRUE(sheet.isNull());

  // Shown without waiting.
  auto* second = new zol::QWindow;
  second->setAttribute(Qt::WA_DeleteOnClose);
  second->show();
  QPointer<Sheet> open = new Sheet;
  open->ShowWithin(second);
  second->close();
  ASSERT_TRUE(spinUntil([&] { return open.isNull(); }));
}

TEST_F(CommandQ, InASheetOfTheMainWindowClosesTheSheetAndQuits) {
  auto* sheet = new Blackwidow;
  sheet->resize(300, 100);
  windows.push_back(sheet);
  sheet->ShowWithin(&Main::get());
  ASSERT_TRUE(activate(sheet));
  ASSERT_EQ(Manager::WindowFront, "");
  commandQ(sheet);
  ASSERT_TRUE(quitDone());
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_TRUE(Main::get().isVisible());
  EXPECT_TRUE(App::get().Quitting());
}

// The window that got Command-Q is closed and deleted by the quit, yet its own key handling,
// and every handler that waits in it, finish first: the close routine runs once, after them.
TEST_F(CommandQ, AWindowDeletedOnCloseIsNotUsedAfterItClosed) {
  Recorded* back = open("Back");
  QPointer<Recorded> front = open("Front");
  ASSERT_EQ(Manager::WindowFront, "");
  // A message that waits on the front window, as a handler of that window shows it; Command-Q
  // goes to the message while it waits.
  bool answered = false;
  QTimer::singleShot(0, front, [&] {
    QPointer<Sheet> sheet = new Sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* press = new QTimer(sheet);
    QObject::connect(press, &QTimer::timeout, [press, sheet] {
      if (!sheet->isVisible()) return;
      press->stop();
      commandQ(sheet);
      commandQ(sheet);  // a second press before the quit ran asks nothing more
    });
    press->start(10);
    QPointer<Recorded> self = front;
    sheet->ShowModalWithin(front);
    // The handler goes on in its window, which is still there.
    answered = !self.isNull() && self->isVisible();
  });
  ASSERT_TRUE(quitDone());
  EXPECT_TRUE(answered);
  EXPECT_TRUE(spinUntil([&] { return front.isNull(); }, 3000)) << "the closed window was deleted";
  EXPECT_EQ(closed, (std::vector<QString>{"Front", "Back"}));
  Q_UNUSED(back);
}

// A key held down as a sheet closes on it reaches nothing beneath until it is let go, however X
// repeats it and wherever its release goes; other keys reach the window at once, and the key
// pressed again once let go is the window's own.
TEST(SheetKeys, AKeyHeldAsTheSheetClosesReachesNothingBeneathUntilItIsLetGo) {
  using Repeat = test::input::HeldKey::Repeat;
  struct Case {
    const char* what;
    bool releaseOnSheet;  // its release comes to the sheet, to which X sent it before it hid
    Qt::Key between;      // pressed while it is held, which ends its repeats; none: Key_unknown
    QStringList seen;
  };
  const Case cases[] = {
      {"held, let go on the window", false, Qt::Key_unknown, {"y"}},
      {"let go as the sheet hides", true, Qt::Key_unknown, {"y"}},
      {"held, another key pressed meanwhile", false, Qt::Key_B, {"b", "y"}},
  };
  zol::QWindow beneath;
  beneath.resize(500, 300);
  QStringList seen;
  QObject::connect(&beneath, &zol::QWindow::KeyDown, [&](const QString& key) { seen << key; });
  ASSERT_TRUE(activate(&beneath));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen.clear();
    zol::QWindow sheet;
    sheet.resize(300, 100);
    QObject::connect(&sheet, &zol::QWindow::KeyDown, [&](const QString& key) {
      if (key == "y") sheet.close();
    });
    sheet.ShowWithin(&beneath);
    test::input::activateAsWindowManager(&sheet);
    ASSERT_EQ(QGuiApplication::focusWindow(), sheet.windowHandle());
    test::input::HeldKey key(Qt::Key_Y);
    ASSERT_FALSE(sheet.isVisible());
    if (c.releaseOnSheet) {
      key.release(60, &sheet);
      test::input::activateAsWindowManager(&beneath);
    } else {
      test::input::activateAsWindowManager(&beneath);
      // A short repeat delay, as `xset r rate 250` sets it.
      for (int at = 250; at <= 450; at += 40) key.repeat(at, Repeat::UnmarkedPair);
      if (c.between != Qt::Key_unknown) test::input::keyToFocus(c.between);
      key.release(480);
    }
    QElapsedTimer hand;
    hand.start();
    spinUntil([&] { return hand.elapsed() >= 60; }, 100);
    test::input::keyToFocus(Qt::Key_Y);
    EXPECT_EQ(seen, c.seen);
  }
}
