// One input at a time per window: while a handler of a window waits, the window's other input
// waits for it and then comes in order; other windows, and the popup menus the handler opens,
// take their input at once.
#include "platform/Fiber.h"
#include "tests/support/Printers.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/InputGate.h"
#include "ui/chrome/Reentry.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zol;
using test::spinUntil;

namespace {

// A window that notes the letters typed into it and the buttons clicked in it.
class Window : public QWidget {
 public:
  Window(const QString& name, QStringList* log) : name_(name), log_(log) {
    setFocusPolicy(Qt::StrongFocus);
    resize(300, 200);
  }

  QPushButton* button(const QString& text, int y) {
    auto* b = new QPushButton(text, this);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(10, y, 120, 30);
    QObject::connect(b, &QPushButton::clicked, this, [this, text] { *log_ << name_ + " " + text; });
    return b;
  }

  void showInFront() {
    show();
    activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(this));
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) {
      const QString ctrl = e->modifiers().testFlag(Qt::ControlModifier) ? "Ctrl+" : "";
      *log_ << name_ + " key " + ctrl + QChar(char16_t(u'A' + (e->key() - Qt::Key_A)));
    }
  }

 private:
  QString name_;
  QStringList* log_;
};

class InputGateTest : public ::testing::Test {
 protected:
  void SetUp() override { InputGate::install(); }
  void TearDown() override {
    // What a case left waiting has come in before the next case.
    spinUntil([&] { return !InputGate::busy(&one) && InputGate::waiting(&one) == 0; });
  }

  QStringList log;
  Window one{"one", &log};
  Window two{"two", &log};
};

}  // namespace

TEST_F(InputGateTest, AWindowsInputWaitsForItsWaitingHandlerAndComesInOrder) {
  QPushButton* wait = one.button("wait", 10);
  QPushButton* other = one.button("other", 50);
  QPushButton* elsewhere = two.button("elsewhere", 10);
  QAction view("view", &one);
  view.setShortcut(QKeySequence("Ctrl+2"));
  one.addAction(&view);
  QObject::connect(&view, &QAction::triggered, [&] { log << "one view"; });
  two.move(400, 0);
  two.show();
  one.showInFront();

  // The handler waits on the event loop, and then on a popup menu it opens.
  QObject::connect(wait, &QPushButton::clicked, [&] {
    bool sent = false;
    QTimer::singleShot(0, [&] {
      test::input::click(other);
      test::input::key(&one, Qt::Key_A);
      test::input::key(&one, Qt::Key_2, Qt::ControlModifier);
      test::input::click(elsewhere);
      sent = true;
    });
    spinUntil([&] { return sent; });
    QMenu menu(&one);
    QAction* item = menu.addAction("item");
    QObject::connect(item, &QAction::triggered, [&] { log << "menu item"; });
    QTimer::singleShot(0, [&] {
      spinUntil([&] { return menu.isVisible(); });
      test::input::click(&menu, menu.actionGeometry(item).center());
    });
    menu.exec(one.mapToGlobal(QPoint(150, 20)));
    log << "one wait ends";
  });
  test::input::click(wait);
  spinUntil([&] { return log.size() >= 7; });
  EXPECT_EQ(log, (QStringList{"one wait", "two elsewhere", "menu item", "one wait ends", "one other", "one key A",
                              "one view"}));

  // Once it has all come in, the window's input runs at once again.
  log.clear();
  test::input::click(other);
  test::input::key(&one, Qt::Key_B);
  EXPECT_EQ(log, (QStringList{"one other", "one key B"}));
}

TEST_F(InputGateTest, AHandlerOnAFiberKeepsItsWindowsInputUntilItEnds) {
  QPushButton* other = one.button("other", 50);
  one.showInFront();
  bool release = false;
  int turns = 0;
  Fiber work([&] {
    const Reentry once(other, "work");
    log << "work begins";
    // Set from the test while the fiber yields.
    while (!release) {
      ++turns;
      Fiber::yield();
    }
    log << "work ends";
  });
  work.run();
  ASSERT_TRUE(spinUntil([&] { return !log.isEmpty(); }));
  test::input::click(other);
  test::input::key(&one, Qt::Key_A);
  const int clicked = turns;
  ASSERT_TRUE(spinUntil([&] { return turns >= clicked + 5; }));
  EXPECT_EQ(log, QStringList{"work begins"});
  release = true;
  spinUntil([&] { return log.size() >= 4; });
  EXPECT_EQ(log, (QStringList{"work begins", "work ends", "one other", "one key A"}));
}

// Quitting is possible from any window at any moment.
TEST_F(InputGateTest, CommandQAndTheQuitCommandPassAWaitingHandler) {
  struct Case {
    const char* what;
    bool quitCommand;  // the window has a Quit command on Command-Q
    QString seen;
  };
  const Case cases[] = {
      {"Command-Q in a window without the Quit command", false, "one key Ctrl+Q"},
      {"the Quit command's shortcut", true, "quit"},
  };
  QPushButton* wait = one.button("wait", 10);
  one.showInFront();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    std::unique_ptr<QAction> quit;
    if (c.quitCommand) {
      quit = std::make_unique<QAction>("Quit", &one);
      quit->setMenuRole(QAction::QuitRole);
      quit->setShortcut(QKeySequence("Ctrl+Q"));
      one.addAction(quit.get());
      QObject::connect(quit.get(), &QAction::triggered, [&] { log << "quit"; });
    }
    const QMetaObject::Connection waits = QObject::connect(wait, &QPushButton::clicked, [&] {
      bool sent = false;
      QTimer::singleShot(0, [&] {
        test::input::key(&one, Qt::Key_Q, Qt::ControlModifier);
        sent = true;
      });
      spinUntil([&] { return sent; });
      log << "one wait ends";
    });
    test::input::click(wait);
    spinUntil([&] { return log.size() >= 3; });
    EXPECT_EQ(log, (QStringList{"one wait", c.seen, "one wait ends"}));
    QObject::disconnect(waits);
  }
}
