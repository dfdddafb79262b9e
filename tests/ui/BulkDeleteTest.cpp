// Deleting many selected bookmarks: the records go in slices by handle, the list loses exactly
// their rows, and the window gets its turns meanwhile.
#include "app/Dataflow.h"
#include "app/RowStore.h"
#include "tests/retrieval/TickWatch.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/MainFixture.h"
#include "ui/chrome/InputGate.h"
#include "ui/chrome/ListBox.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QItemSelection>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace zol;
using test::spinUntil;

namespace {

QString handleOf(int i) { return QString("h%1").arg(i, 6, 10, QChar('0')); }

// The table's handles in the order of its rows.
QStringList stored(const QString& table) {
  QStringList found;
  Dataflow::MaxDB()->forEach("SELECT fHandle FROM " + table + " ORDER BY rowid", {},
                             [&](const StatementRow& q) { found << q.value(0).toString(); });
  return found;
}

// Long lists of handles compare as a whole, telling their sizes and the first difference.
::testing::AssertionResult sameHandles(const QStringList& found, const QStringList& expected) {
  if (found == expected) return ::testing::AssertionSuccess();
  qsizetype i = 0;
  while (i < found.size() && i < expected.size() && found[i] == expected[i]) ++i;
  return ::testing::AssertionFailure() << found.size() << " handles where " << expected.size()
                                       << " were expected; the first difference at " << i << ": "
                                       << found.value(i).toStdString() << " for " << expected.value(i).toStdString();
}

QStringList listed() {
  ListBox* list = Main::get().BookmarkList;
  QStringList found;
  for (int row = 0; row < list->rowCount(); ++row) found << list->cellTag(row, 0).toString();
  return found;
}

// Every row of the list stands where its place says, as a layout of the whole list puts it: a
// layout that kept an item of a row gone, or a row under its old number, gives another place.
::testing::AssertionResult laidOutAsListed() {
  ListBox* list = Main::get().BookmarkList;
  if (list->rowCount() == 0) return ::testing::AssertionSuccess();
  const int top = list->rowRect(0).top();
  const int height = list->rowRect(0).height();
  for (int row = 0; row < list->rowCount(); ++row) {
    const int at = list->rowRect(row).top();
    if (at != top + row * height) {
      return ::testing::AssertionFailure() << "row " << row << " of " << list->rowCount() << " stands at " << at
                                           << " where " << top + row * height << " was expected";
    }
  }
  return ::testing::AssertionSuccess();
}

QString shownTable() {
  Main& main = Main::get();
  return main.CategoryList->cellTag(main.Nowcatz, 1).toString();
}

// Runs `act` once, at the first turn of the event loop after the list of `rows` rows has lost
// one: in the middle of a long delete.
class OnceRowsGo {
 public:
  OnceRowsGo(int rows, std::function<void()> act) : act_(std::move(act)) {
    poll_.setInterval(0);
    QObject::connect(&poll_, &QTimer::timeout, [this, rows] {
      if (done_ || Main::get().BookmarkList->rowCount() == rows) return;
      done_ = true;
      poll_.stop();
      act_();
    });
    poll_.start();
  }
  bool done() const { return done_; }

 private:
  std::function<void()> act_;
  QTimer poll_;
  bool done_ = false;
};

class BulkDelete : public test::TwoCategories {
 protected:
  void SetUp() override {
    TwoCategories::SetUp();
    if (HasFatalFailure()) return;
    fill("Table_1", 7, "o");
    Main& main = Main::get();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  }

  static void fill(const QString& into, int count, const QString& prefix = "h") {
    ASSERT_TRUE(Dataflow::MaxDB()->begin());
    for (int i = 0; i < count; ++i) {
      const QString handle = prefix == "h" ? handleOf(i) : prefix + QString::number(i);
      ASSERT_TRUE(Dataflow::MaxDB()->execute(
          "INSERT INTO " + into + " (fTitle, fHostname, fHandle, fProcessed) VALUES (?, ?, ?, 1)",
          {"Page " + handle, "host.example", handle}));
    }
    ASSERT_TRUE(Dataflow::MaxDB()->commit());
  }

  // The category "Two" with `count` records shown, the rows chosen selected, the list in focus.
  void prepare(int count, const std::function<bool(int)>& chosen) {
    Main& main = Main::get();
    ASSERT_TRUE(Dataflow::MaxDB()->execute("DELETE FROM " + table));
    fill(table, count);
    main.CategoryList->setListIndex(1);
    main.DebriefList();
    ASSERT_TRUE(test::listFilled());
    ASSERT_EQ(shownTable(), table);
    ListBox* list = main.BookmarkList;
    ASSERT_EQ(list->rowCount(), count);
    list->clearSelection();
    // Chosen as a user does it with Shift and Ctrl: runs of rows.
    RowStore& rows = list->store();
    QItemSelection selection;
    for (int row = 0; row < count; ++row) {
      if (!chosen(row)) continue;
      int last = row;
      while (last + 1 < count && chosen(last + 1)) ++last;
      selection.select(rows.index(row, 0), rows.index(last, 0));
      row = last;
    }
    rows.selection()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    list->setFocus();
  }

  // Backspace through the window, then the wait until its handler and the delete it started
  // have ended.
  static void pressDelete() {
    Main& main = Main::get();
    test::input::key(main.BookmarkList, Qt::Key_Backspace);
    ASSERT_TRUE(
        spinUntil([&] { return !InputGate::busy(&main) && InputGate::waiting(&main) == 0 && !Dataflow::Deleting(); }));
    // A refill that the delete brought lists a long category between the window's turns.
    ASSERT_TRUE(test::listFilled());
  }
};

}  // namespace

TEST_F(BulkDelete, TheDeleteKeyLeavesExactlyTheOtherRecordsAndSelectsTheRowAtTheFirstRemovedPlace) {
  struct Case {
    const char* what;
    int rows;
    std::function<bool(int)> chosen;
  };
  const std::vector<Case> cases = {
      {"one row in the middle", 9, [](int r) { return r == 4; }},
      {"the last row", 9, [](int r) { return r == 8; }},
      {"every row", 9, [](int) { return true; }},
      {"a long run at the top, over several slices", 5000, [](int r) { return r < 4500; }},
      {"every third row of a long list", 5000, [](int r) { return r % 3 == 1; }},
      {"runs of different lengths and the end", 4321, [](int r) { return (r / 7) % 3 != 0 || r > 4300; }},
      {"a few rows of a long list", 6000, [](int r) { return r % 1000 == 7; }},
  };
  Main& main = Main::get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prepare(c.rows, c.chosen);
    if (HasFatalFailure()) return;
    QStringList kept;
    int first = -1;
    for (int row = 0; row < c.rows; ++row) {
      if (!c.chosen(row)) {
        kept << handleOf(row);
      } else if (first < 0) {
        first = row;
      }
    }
    const QStringList others = stored("Table_1");
    // A row found by handle before: the list keeps its rows by handle from then on.
    RowStore& rows = main.BookmarkList->store();
    ASSERT_EQ(rows.rowOfHandle(handleOf(c.rows - 1)), c.rows - 1);
    pressDelete();
    EXPECT_TRUE(sameHandles(stored(table), kept));
    EXPECT_TRUE(sameHandles(listed(), kept));
    EXPECT_TRUE(laidOutAsListed());
    EXPECT_TRUE(sameHandles(stored("Table_1"), others));
    EXPECT_EQ(main.BookmarkList->listIndex(), first < kept.size() ? first : -1);
    EXPECT_EQ(rows.selectedRows().size(), first < kept.size() ? 1u : 0u);
    // The rows left are found by handle at their new places, the rows gone not at all.
    int misplaced = 0;
    for (int row = 0; row < c.rows; ++row) {
      const QString handle = handleOf(row);
      if (rows.rowOfHandle(handle) != static_cast<int>(kept.indexOf(handle))) ++misplaced;
    }
    EXPECT_EQ(misplaced, 0);
  }
}

// A delete lays out only what it changed: the rows that go leave the list's layout where they
// stand, the rows that stay keep theirs. As many rows deleted from a list ten times as long lay
// out no more rows, and never every row that stays.
TEST_F(BulkDelete, ADeleteLaysOutOnlyWhatItChanged) {
  constexpr int kDeleted = 1000;
  struct Case {
    const char* what;
    int rows;
    int from;  // the first row of the run deleted
    quint64 laidOut = 0;
  };
  std::vector<Case> cases = {
      {"a run at the top of a list", 6000, 0},
      {"a run at the top of a list ten times as long", 60000, 0},
      {"a run in the middle of that list", 60000, 30000},
  };
  ListBox* list = Main::get().BookmarkList;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    prepare(c.rows, [&](int r) { return r >= c.from && r < c.from + kDeleted; });
    if (HasFatalFailure()) return;
    const quint64 before = list->rowsLaidOut();
    pressDelete();
    c.laidOut = list->rowsLaidOut() - before;
    ASSERT_EQ(list->rowCount(), c.rows - kDeleted);
    EXPECT_EQ(list->listIndex(), c.from);
    EXPECT_TRUE(laidOutAsListed());
    EXPECT_LE(c.laidOut, quint64(kDeleted));
  }
  EXPECT_EQ(cases[1].laidOut, cases[0].laidOut);
  EXPECT_EQ(cases[2].laidOut, cases[0].laidOut);
}

// Rows that show the same handle: the rows chosen go, and each deletes one record of that
// handle, the first ones stored; the other records of the handle stay.
TEST_F(BulkDelete, EachChosenRowOfAHandleShownSeveralTimesDeletesOneRecordOfIt) {
  struct Case {
    const char* what;
    QStringList handles;  // the records and the rows, from the top
    std::vector<int> chosen;
    QStringList kept;    // the records left
    QStringList listed;  // the rows left
  };
  // A handle chosen at the top and again 600 rows further down: the delete takes the two in
  // different statements.
  QStringList many{"d"};
  for (int i = 1; i < 600; ++i) many << "h" + QString::number(i);
  const QStringList manyKept = many.mid(1) << "d";
  const std::vector<Case> cases = {
      {"two of three", {"a", "d", "b", "d", "d", "c"}, {1, 3}, {"a", "b", "d", "c"}, {"a", "b", "d", "c"}},
      {"the last two", {"a", "d", "b", "d", "d", "c"}, {3, 4}, {"a", "b", "d", "c"}, {"a", "d", "b", "c"}},
      {"all and a neighbour", {"d", "d", "d", "a"}, {0, 1, 2, 3}, {}, {}},
      {"one among others", {"a", "d", "b", "d"}, {0, 2, 3}, {"d"}, {"d"}},
      {"far apart", QStringList(many) << "d" << "d", {0, 600}, manyKept, manyKept},
  };
  Main& main = Main::get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Dataflow::MaxDB()->execute("DELETE FROM " + table));
    ASSERT_TRUE(Dataflow::MaxDB()->begin());
    for (const QString& handle : c.handles) {
      ASSERT_TRUE(Dataflow::MaxDB()->execute(
          "INSERT INTO " + table + " (fTitle, fHostname, fHandle, fProcessed) VALUES (?, ?, ?, 1)",
          {"Page " + handle, "host.example", handle}));
    }
    ASSERT_TRUE(Dataflow::MaxDB()->commit());
    main.CategoryList->setListIndex(1);
    main.DebriefList();
    ListBox* list = main.BookmarkList;
    ASSERT_EQ(listed(), c.handles);
    list->clearSelection();
    for (const int row : c.chosen) list->setRowSelected(row, true);
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    list->setFocus();
    pressDelete();
    EXPECT_EQ(stored(table), c.kept);
    EXPECT_EQ(listed(), c.listed);
    EXPECT_EQ(list->listIndex(), c.chosen.front() < c.listed.size() ? c.chosen.front() : -1);
  }
}

// A table filled without intake has no index by handle; the delete makes it, or each record's
// delete would read the whole table.
TEST_F(BulkDelete, TheDeleteMakesTheIndexByHandleOfATableThatLacksIt) {
  const auto indexed = [&] {
    int found = 0;
    Dataflow::MaxDB()->forEach("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?",
                               {table + "_fHandle"}, [&](const StatementRow& q) { found = q.value(0).toInt(); });
    return found == 1;
  };
  prepare(9, [](int r) { return r == 4; });
  if (HasFatalFailure()) return;
  ASSERT_FALSE(indexed());
  pressDelete();
  EXPECT_TRUE(indexed());
}

// The delete holds back SQLite's own copying of the log into the file while it runs; after it
// the log is copied at commits as before, or it would grow without end.
TEST_F(BulkDelete, TheDeleteLeavesTheLogCopiedAtCommitsAfterwards) {
  const auto copyingAfter = [] {
    int pages = -1;
    Dataflow::MaxDB()->forEach("PRAGMA wal_autocheckpoint", {},
                               [&](const StatementRow& q) { pages = q.value(0).toInt(); });
    return pages;
  };
  const int before = copyingAfter();
  ASSERT_GT(before, 0);
  prepare(9, [](int r) { return r % 2 == 0; });
  if (HasFatalFailure()) return;
  pressDelete();
  EXPECT_EQ(stored(table).size(), 4);
  EXPECT_EQ(copyingAfter(), before);
}

// The delete gives the window its turns: the rows go in several slices, never all between two
// turns of the event loop. A slice takes at most twice the records of the one before, the first
// 1000: however fast the machine, these go in three slices at least, and no slice holds more
// than two thirds of the records deleted by its end.
TEST_F(BulkDelete, ALongDeleteDoesNotHoldTheWindow) {
  constexpr int kRows = 5000;
  prepare(kRows, [](int) { return true; });
  if (HasFatalFailure()) return;
  ListBox* list = Main::get().BookmarkList;
  test::TickWatch watch([&] { return qint64(kRows - list->rowCount()); });
  pressDelete();
  watch.stop();
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_TRUE(stored(table).isEmpty());
  EXPECT_GE(watch.slices, 3);
  EXPECT_LE(watch.largestSlice, kRows * 2 / 3);
}

// A category clicked during a long delete is shown whole once the delete has ended, and the
// delete removes exactly its own records.
TEST_F(BulkDelete, ACategoryClickDuringALongDeleteShowsThatCategoryWhole) {
  constexpr int kRows = 9000;
  prepare(kRows, [](int r) { return r % 10 != 3; });
  if (HasFatalFailure()) return;
  Main& main = Main::get();
  QStringList kept;
  for (int row = 3; row < kRows; row += 10) kept << handleOf(row);
  const QStringList others = stored("Table_1");
  const OnceRowsGo click(kRows, [&] {
    ListBox* categories = main.CategoryList;
    test::input::click(categories->viewport(), categories->visualRect(categories->model()->index(0, 0)).center());
  });
  pressDelete();
  ASSERT_TRUE(spinUntil([&] {
    return click.done() && !InputGate::busy(&main) && InputGate::waiting(&main) == 0 && !Dataflow::Deleting();
  }));
  EXPECT_EQ(shownTable(), "Table_1");
  EXPECT_TRUE(sameHandles(listed(), others));
  EXPECT_TRUE(sameHandles(stored("Table_1"), others));
  EXPECT_TRUE(sameHandles(stored(table), kept));
}

// The list shown afresh during a long delete, by a record saved meanwhile or by the program
// showing another category, loses exactly the deleted records' rows: they are found by handle,
// not by place, and only in their own category.
TEST_F(BulkDelete, AListShownAfreshDuringALongDeleteLosesExactlyTheDeletedRows) {
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    const char* shown;  // the table shown afterwards
  };
  const std::vector<Case> cases = {
      {"a record saved meanwhile",
       [] {
         Dataflow::MarkEdits edits;
         edits.title = QString("Saved meanwhile");
         Dataflow::SaveMark("Table_2", handleOf(0), edits);
       },
       "Table_2"},
      {"the first category shown meanwhile", [] { Main::get().DisplayTables(0); }, "Table_1"},
  };
  constexpr int kRows = 9000;
  // The other category is as long, so that rows taken by place would be found there too.
  fill("Table_1", kRows, "p");
  if (HasFatalFailure()) return;
  Main& main = Main::get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prepare(kRows, [](int r) { return r >= 100 && r % 4 != 0; });
    if (HasFatalFailure()) return;
    QStringList kept;
    for (int row = 0; row < kRows; ++row) {
      if (row < 100 || row % 4 == 0) kept << handleOf(row);
    }
    const QStringList others = stored("Table_1");
    const quint64 fills = main.BookmarkList->fills();
    const OnceRowsGo meanwhile(kRows, c.meanwhile);
    pressDelete();
    ASSERT_TRUE(meanwhile.done());
    EXPECT_GT(main.BookmarkList->fills(), fills);
    EXPECT_TRUE(sameHandles(stored(table), kept));
    EXPECT_TRUE(sameHandles(stored("Table_1"), others));
    EXPECT_EQ(shownTable(), c.shown);
    EXPECT_TRUE(sameHandles(listed(), stored(c.shown)));
  }
}
