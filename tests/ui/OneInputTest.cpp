// One input at a time in the main window: a second key, click or shortcut that comes while the
// first one's handler waits (a delete of many rows, a view switch) runs after it, so the list
// always shows exactly the records of the category it names, in one whole view.
#include "app/Dataflow.h"
#include "tests/support/Printers.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/MainFixture.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/InputGate.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Tablet.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace zol;
using test::spinUntil;

namespace {

constexpr int kRows = 40;      // records of the category "Two"
constexpr int kSelected = 30;  // the rows selected before the first input: a delete that yields 30 times

QStringList handles(const QString& table) {
  QStringList found;
  Dataflow::MaxDB()->forEach("SELECT fHandle FROM " + table, {},
                             [&](const StatementRow& q) { found << q.value(0).toString(); });
  found.sort();
  return found;
}

QStringList listed() {
  ListBox* list = Main::get().BookmarkList;
  QStringList found;
  for (int row = 0; row < list->rowCount(); ++row) found << list->cellTag(row, 0).toString();
  found.sort();
  return found;
}

QString shownTable() {
  Main& main = Main::get();
  return main.CategoryList->cellTag(main.Nowcatz, 1).toString();
}

// The view in front is one view throughout: its tab, headings, action bar, switch and places.
void expectWholeView() {
  Main& main = Main::get();
  const bool bookmarks = Tabs::isBookmarks(Tabs::Active());
  EXPECT_EQ(main.BookmarkList->heading(0), bookmarks ? "Title" : "Filename");
  EXPECT_EQ(main.BookmarkList->heading(1), bookmarks ? "Hostname" : "Status");
  QStringList bar;
  for (int i = 1; Canvas* item = main.Abaritem(i); ++i) bar << item->accessibleName();
  EXPECT_EQ(
      bar, bookmarks ? QStringList({"Add Bookmark", "Properties", "Delete"}) : QStringList({"Add Download", "Delete"}));
  QStringList selected;
  for (Tablet* t : main.content()->findChildren<Tablet*>("Tabbed", Qt::FindDirectChildrenOnly)) {
    if (t->isVisible() && t->Selected) selected << t->Text;
  }
  EXPECT_EQ(selected, QStringList{Tabs::Active().toUpper()});
  EXPECT_EQ(main.BookmarkList->y(), bookmarks ? 65 : 55);
  EXPECT_EQ(main.Dryswitch->isVisible(), bookmarks);
  EXPECT_EQ(main.Context->Enabled(1), bookmarks);
}

class OneInput : public test::TwoCategories {
 protected:
  void SetUp() override {
    TwoCategories::SetUp();
    if (HasFatalFailure()) return;
    for (int i = 0; i < 5; ++i) insert("Table_1", "o" + QString::number(i));
    Main& main = Main::get();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  }

  static void insert(const QString& table, const QString& handle) {
    ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO " + table + " (fTitle, fHandle, fProcessed) VALUES (?, ?, 1)",
                                           {"Page " + handle, handle}));
  }

  // The category "Two" with its 40 records shown, the first 30 rows selected, the list in focus.
  void prepare() {
    Main& main = Main::get();
    if (!Tabs::isBookmarks(Tabs::Active())) Tabs::Swap("Bookmarks");
    ASSERT_TRUE(Dataflow::MaxDB()->execute("DELETE FROM " + table));
    for (int i = 0; i < kRows; ++i) insert(table, QString("h%1").arg(i, 2, 10, QChar('0')));
    main.CategoryList->setListIndex(1);
    main.DebriefList();
    ASSERT_EQ(shownTable(), table);
    ListBox* list = main.BookmarkList;
    ASSERT_EQ(list->rowCount(), kRows);
    list->clearSelection();
    for (int row = 0; row < kSelected; ++row) list->setRowSelected(row, true);
    ASSERT_EQ(list->listIndex(), 0);
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    list->setFocus();
  }
};

void backspace() { test::input::key(Main::get().BookmarkList, Qt::Key_Backspace); }

void actionBarDelete() {
  Main& main = Main::get();
  for (int i = 1; Canvas* item = main.Abaritem(i); ++i) {
    if (item->accessibleName() == "Delete") test::input::click(item);
  }
}

void clickCategoryOne() {
  ListBox* categories = Main::get().CategoryList;
  const QRect row = categories->visualRect(categories->model()->index(0, 0));
  test::input::click(categories->viewport(), row.center());
}

bool deleting() { return Main::get().BookmarkList->rowCount() < kRows; }

}  // namespace

TEST_F(OneInput, ASecondInputWhileTheFirstWaitsRunsAfterItAndTheListShowsItsCategory) {
  struct Case {
    const char* what;
    std::function<void()> first;
    std::function<bool()> begun;  // the first input's handler has begun and yields
    std::function<void()> second;
    const char* view;   // the view in front afterwards
    const char* shown;  // the category shown afterwards
    int left;           // the records "Two" keeps
  };
  const std::vector<Case> cases = {
      // The second Backspace deletes the row that the first one's delete selected at its end.
      {"Backspace twice", backspace, deleting, backspace, "Bookmarks", "Two", kRows - kSelected - 1},
      {"the action bar's Delete, then Backspace", actionBarDelete, deleting, backspace, "Bookmarks", "Two",
       kRows - kSelected - 1},
      {"a category click during a delete", backspace, deleting, clickCategoryOne, "Bookmarks", "One",
       kRows - kSelected},
      {"Ctrl+2 then Ctrl+1", [] { test::input::key(&Main::get(), Qt::Key_2, Qt::ControlModifier); },
       [] { return Tabs::isDownloads(Tabs::Active()); },
       [] { test::input::key(&Main::get(), Qt::Key_1, Qt::ControlModifier); }, "Bookmarks", "One", kRows},
  };
  Main& main = Main::get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prepare();
    if (HasFatalFailure()) return;
    // The second input goes in from the event loop that the first one's handler runs while it
    // waits, as soon as that handler has begun.
    bool sent = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (sent || !c.begun()) return;
      sent = true;
      poll.stop();
      c.second();
    });
    poll.start();
    c.first();
    ASSERT_TRUE(spinUntil([&] { return sent && !InputGate::busy(&main) && InputGate::waiting(&main) == 0; }, 30000));
    EXPECT_EQ(Tabs::Active(), c.view);
    expectWholeView();
    EXPECT_EQ(main.CategoryList->cell(main.Nowcatz, 1), c.shown);
    EXPECT_EQ(listed(), handles(shownTable()));
    EXPECT_EQ(handles(table).size(), c.left);
  }
}
