// Double presses as a hand makes them: the second click comes 15 to 50 ms after the first,
// through the top-level window. No handler runs the event loop under itself, so a second click
// never comes inside the first one's handler; one whose work waits in a fiber keeps its window's
// input waiting until that work has ended. Either way each press that reaches its window acts
// once, after the one before.
#include "app/Database.h"
#include "app/Dataflow.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/InputGate.h"
#include "ui/chrome/PagePanel.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Tablet.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/details/Details.h"
#include "ui/dialogs/Bookmark.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/dialogs/Collections.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace zol;
using test::spinUntil;

namespace {

// How the second click of a double-click met the first one's handler.
enum class Second {
  Inside,   // it came while the first click's handler still ran and was a press after it
  Dropped,  // it came while the handler still ran, which closed the control's window
  After,    // the handler had ended and the control was still there: a press of its own
  Missed,   // the control had gone with the first click
};

// Delivers the first release to the window itself and knows while that delivery, and with it the
// click's handler, still runs.
class FirstRelease : public QObject {
 public:
  FirstRelease(::QWindow* window, QWidget* control) : window_(window), control_(control) {
    window->installEventFilter(this);
  }
  bool running() const { return running_; }
  // Whether the control still showed when the handler had ended.
  bool shownAfter() const { return shownAfter_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_ || event->type() != QEvent::MouseButtonRelease || delivered_ || running_) return false;
    running_ = true;
    QCoreApplication::sendEvent(window_, event);
    running_ = false;
    shownAfter_ = control_ && control_->isVisible();
    delivered_ = true;
    return true;
  }

 private:
  ::QWindow* window_;
  QPointer<QWidget> control_;
  bool running_ = false;
  bool shownAfter_ = false;
  bool delivered_ = false;
};

// Two clicks on the control, the second `gapMs` after the first, through the top-level window.
Second doubleClick(QWidget* control, int gapMs) {
  QPointer<QWidget> target = control;
  QPointer<QWidget> window = control->window();
  FirstRelease first(test::input::windowOf(control), control);
  std::optional<Second> second;
  QTimer::singleShot(gapMs, [&] {
    if (!target || !target->isVisible()) {
      second = Second::Missed;
      return;
    }
    second = first.running() ? Second::Inside : Second::After;
    test::input::click(target);
  });
  test::input::click(control);
  spinUntil([&] { return second.has_value(); });
  if (second == Second::Inside && !first.shownAfter()) second = Second::Dropped;
  // A click that waited has come in.
  spinUntil([&] { return !window || (!InputGate::busy(window) && InputGate::waiting(window) == 0); });
  return second.value_or(Second::Missed);
}

// Whether the second click came while the first click's handler still ran.
bool cameInside(Second second) { return second == Second::Inside || second == Second::Dropped; }

// The presses that the program acts on: a second click is one unless its window went with the first.
int pressesMade(Second second) { return second == Second::Inside || second == Second::After ? 2 : 1; }

class DoublePress : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(test::loaderDone());
    Main::get().show();
  }

  test::ModalAnswerer answers_;
  test::PrefsProgram program_;
};

// The preferences window shown and in front, its controls filled from the store.
void showSettings() {
  Settings& s = Settings::get();
  s.show();
  s.raise();
  s.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
  ASSERT_TRUE(spinUntil([&] { return !s.Initial; }));
}

}  // namespace

TEST_F(DoublePress, SaveAndCancelRunOnceAndLeaveNoPlaceholderInThePreferences) {
  int landed = 0;
  QString saved = "4";
  // Twelve double-clicks 15 to 50 ms apart, after one of each whose second click comes as soon
  // as events run.
  for (int i = 0; i < 14; ++i) {
    const char* button = i % 2 == 0 ? "PushButton1" : "PushButton6";  // Save, Cancel
    const int gap = i < 2 ? 0 : 15 + (i - 2) * 3;
    showSettings();
    auto* field = qobject_cast<QLineEdit*>(Settings::get().control("BConnections"));
    ASSERT_NE(field, nullptr);
    const QString typed = QString::number(2 + i);
    field->setText(typed);
    if (i % 2 == 0) saved = typed;  // Save keeps it; Cancel goes back to what was saved
    auto* pressed = qobject_cast<QPushButton*>(Settings::get().control(button));
    ASSERT_NE(pressed, nullptr);
    if (cameInside(doubleClick(pressed, gap))) ++landed;
    ASSERT_TRUE(spinUntil([] { return !Settings::get().isVisible(); })) << button << " " << gap;
    EXPECT_FALSE(Main::get().findChildren<QWidget*>("Tabbed").isEmpty());
    bool ok = false;
    const test::Pairs pairs = test::readPairs(test::prefsPath(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(test::keysOf(pairs), test::catalogKeys());
    for (const auto& [key, value] : pairs) EXPECT_NE(value, "@QVNULL") << key.toStdString() << " " << gap;
    EXPECT_EQ(test::valueIn(pairs, "QVMaxBookmarkConnections"), saved) << button << " " << gap;
    EXPECT_EQ(field->text(), saved) << button << " " << gap;
  }
  // None came while the first one's handler still ran: it runs no event loop under itself.
  EXPECT_EQ(landed, 0);
  std::printf("Save and Cancel: %d of 14 second clicks came inside the first\n", landed);
}

namespace {

int categoryCount() {
  auto rs = Dataflow::MAXDBTables()->select("SELECT COUNT(*) FROM Categories");
  return rs && !rs->eof() ? rs->idxField(0).toInt() : -1;
}

int recordCount() {
  const QString table = Main::get().selectedTable();
  if (table.isEmpty()) return 0;
  auto rs = Dataflow::MaxDB()->select("SELECT COUNT(*) FROM " + table);
  return rs && !rs->eof() ? rs->idxField(0).toInt() : -1;
}

// A Safari bookmarks file with one collection of one address.
void putSafariBookmarks(const QString& home) {
  QDir().mkpath(home + "/Library/Safari");
  // One element a line, as the browser writes the file.
  test::writeBytes(home + "/Library/Safari/Bookmarks.plist",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                   "\t<key>Children</key>\n\t<array>\n\t\t<dict>\n\t\t\t<key>Children</key>\n\t\t\t<array>\n"
                   "\t\t\t\t<dict>\n\t\t\t\t\t<key>URLString</key>\n\t\t\t\t\t<string>http://a.example/</string>\n"
                   "\t\t\t\t</dict>\n\t\t\t</array>\n\t\t\t<key>Title</key>\n\t\t\t<string>Bar</string>\n"
                   "\t\t</dict>\n\t</array>\n</dict>\n</plist>\n");
}

// The preferences window on the assistant's last page.
QWidget* assistantButton(const char* name) {
  showSettings();
  Settings& s = Settings::get();
  test::input::clickControl(&s, "ToolInitial");
  if (auto* pages = qobject_cast<PagePanel*>(s.control("InitialPanel"))) pages->setValue(2);
  return s.control(QString::fromLatin1(name));
}

}  // namespace

// Each handler that used to wait, pressed twice in quick succession, runs once at a time: the
// second click acts after it, unless the first press closed its window.
TEST_F(DoublePress, EveryWaitingHandlerActsOncePerPressThatReachesIt) {
  Main::get().Dryswitch->setValue(false);  // entries are stored at once, without the network
  putSafariBookmarks(program_.home().path());
  struct Case {
    const char* what;
    std::function<QWidget*()> open;  // shows the window and gives the control to press
    std::function<int()> count;      // what one press adds one to
    bool modal;                      // the window waits in its own loop until it closes
  };
  const std::vector<Case> cases = {
      {"Prepopulate with Bookmarks", [] { return assistantButton("BevelButton6"); }, categoryCount, false},
      {"Import of collections",
       [] {
         auto* import = assistantButton("BevelButton7");
         test::input::click(import);
         spinUntil([] { return Collections::exists() && Collections::get().isVisible(); });
         return Collections::exists() ? static_cast<QWidget*>(Collections::get().pImport) : nullptr;
       },
       categoryCount, false},
      {"Add of a new category", [] { return findControl(&Catwindow::get(), "PushButton1"); }, categoryCount, true},
      {"Submit of a new entry",
       [] {
         Bookmark& sheet = Bookmark::get();
         Bookmark::get().ShowWithin(&Main::get());
         findControl<QLineEdit>(&sheet, "EditField1")->setText("http://127.0.0.1:9/double");
         return findControl(&sheet, "OKCaption");
       },
       recordCount, false},
  };
  for (const Case& c : cases) {
    int inside = 0;
    for (int gap : {0, 15, 30, 50}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(gap) + " ms");
      const int before = c.count();
      std::optional<Second> second;
      if (c.modal) {
        QTimer::singleShot(0, [&] { second = doubleClick(c.open(), gap); });
        Catwindow::get().ShowAnd("Enter new category name:", "Add", "Blank", "Twice", QImage());
      } else {
        QWidget* control = c.open();
        ASSERT_NE(control, nullptr);
        second = doubleClick(control, gap);
      }
      ASSERT_TRUE(second.has_value());
      if (cameInside(*second)) ++inside;
      EXPECT_TRUE(spinUntil([&] { return c.count() == before + pressesMade(*second); }))
          << c.count() - before << " for " << pressesMade(*second);
      spinUntil([&] { return c.count() > before + pressesMade(*second); }, 200);
      EXPECT_EQ(c.count(), before + pressesMade(*second));
      if (Collections::exists()) Collections::get().close();
    }
    // Not even the click sent at once meets the handler still running.
    EXPECT_EQ(inside, 0) << c.what;
    std::printf("%s: %d of 4 second clicks came inside the first\n", c.what, inside);
  }
}

// "Next" in the details window saves the bookmark shown and opens the row below: a second click
// comes after that step, moves one row on, and writes no record over another.
TEST(DoublePressDetails, NextStepsOneRowPerPressThatReachesIt) {
  test::ModalAnswerer answers;
  test::Program program{QStringLiteral(ZOL_BIN_DIR) + "/Resources"};
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  Main& main = Main::get();
  main.show();
  ASSERT_TRUE(Dataflow::AddTable("Reading", "Bookmarks"));
  const QString table = main.selectedTable();
  const int rows = 8;
  for (int i = 0; i < rows; ++i) {
    ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO " + table +
                                               " (fHandle, fTitle, fAddress, fKeywords, fProcessed)"
                                               " VALUES (?, ?, ?, ?, 1)",
                                           {"h" + QString::number(i), "Title " + QString::number(i),
                                            "http://www.example.com/" + QString::number(i), "one two three four"}));
  }
  main.DebriefList();
  int inside = 0;
  for (int gap : {0, 15, 30, 50}) {
    SCOPED_TRACE(std::to_string(gap) + " ms");
    main.BookmarkList->clearSelection();
    main.BookmarkList->setListIndex(0);
    ASSERT_TRUE(Details::LoadMark(table, "h0"));
    Details& w = Details::get();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const Second second = doubleClick(w.Toolbar(2), gap);
    if (cameInside(second)) ++inside;
    // A click that waited for the first step comes while the row it opened still loads.
    const int row = cameInside(second) ? 1 : pressesMade(second);
    EXPECT_EQ(main.BookmarkList->listIndex(), row);
    EXPECT_EQ(w.Taghand->text(), "h" + QString::number(row));
    EXPECT_EQ(w.BMTitle->text(), "Title " + QString::number(row));
    // Every record keeps its own title.
    for (int i = 0; i < rows; ++i) {
      auto found =
          Dataflow::MaxDB()->select("SELECT fTitle FROM " + table + " WHERE fHandle = ?", {"h" + QString::number(i)});
      ASSERT_TRUE(found && !found->eof());
      EXPECT_EQ(found->idxField(0).toString(), "Title " + QString::number(i));
    }
  }
  EXPECT_EQ(inside, 0) << "the step runs no event loop under itself";
  std::printf("Next: %d of 4 second clicks came inside the first\n", inside);
}

// A double-click on the other view's tab switches once: the switch rebuilds the tab strip while it
// yields, and a press that comes meanwhile on a tab of the old strip starts no second rebuild.
TEST(DoublePressTabs, ATabSwitchesTheViewOnceAndLeavesOneStrip) {
  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  Main& main = Main::get();
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  const auto strip = [&] {
    QStringList tabs;
    for (Tablet* t : main.content()->findChildren<Tablet*>("Tabbed", Qt::FindDirectChildrenOnly)) {
      if (t->isVisible()) tabs << t->Text + (t->Selected ? "*" : "");
    }
    tabs.sort();
    return tabs;
  };
  for (int gap : {0, 15, 20, 25, 30, 35, 40, 45, 50}) {
    const QString to = Tabs::isBookmarks(Tabs::Active()) ? "DOWNLOADS" : "BOOKMARKS";
    SCOPED_TRACE(to.toStdString() + ", " + std::to_string(gap) + " ms");
    Tablet* tab = nullptr;
    for (Tablet* t : main.content()->findChildren<Tablet*>("Tabbed", Qt::FindDirectChildrenOnly)) {
      if (t->isVisible() && t->Text == to) tab = t;
    }
    ASSERT_NE(tab, nullptr);
    doubleClick(tab, gap);
    EXPECT_EQ(Tabs::Active().toUpper(), to);
    EXPECT_EQ(strip(), (QStringList{to == "BOOKMARKS" ? "BOOKMARKS*" : "BOOKMARKS",
                                    to == "DOWNLOADS" ? "DOWNLOADS*" : "DOWNLOADS"}));
  }
  // Ctrl+2 and Ctrl+1 in quick succession: the second switch waits for the first to end, or is
  // not made; the strip always shows the view in front.
  for (int gap : {0, 15, 30, 50}) {
    SCOPED_TRACE(std::to_string(gap) + " ms");
    Tabs::Swap("Bookmarks");
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    bool sent = false;
    QTimer::singleShot(gap, [&] {
      test::input::key(&main, Qt::Key_1, Qt::ControlModifier);
      sent = true;
    });
    test::input::key(&main, Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return sent; }));
    const bool bookmarks = Tabs::isBookmarks(Tabs::Active());
    EXPECT_EQ(strip(), (QStringList{bookmarks ? "BOOKMARKS*" : "BOOKMARKS", bookmarks ? "DOWNLOADS" : "DOWNLOADS*"}));
  }
}
