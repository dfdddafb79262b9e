// Deleting the main list's selected rows: a delete longer than a slice goes on after its call,
// one asked for meanwhile goes after it, and a quit or the run's end stops it between slices.
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/RowStore.h"
#include "app/RowView.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/Spin.h"

#include <QItemSelection>
#include <QItemSelectionModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zol;

namespace {

class LongDelete : public ::testing::Test {
 protected:
  void SetUp() override { start(); }

  void start() {
    ASSERT_TRUE(program.start());
    test::showView(program, "Bookmarks");
    ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
    table = test::view().selectedTable();
  }

  // Records "r0" to "r<count - 1>" of the category, listed.
  void listRecords(int count) {
    ASSERT_TRUE(Dataflow::MaxDB()->begin());
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO " + table + " (fHandle, fTitle, fProcessed) VALUES (?, ?, 1)",
                                             {"r" + QString::number(i), "Page " + QString::number(i)}));
    }
    ASSERT_TRUE(Dataflow::MaxDB()->commit());
    test::view().DebriefList();
    ASSERT_EQ(rows().rowCount(), count);
  }
  static RowStore& rows() { return *test::view().Bookmarks; }
  // Rows first to last alone selected, as a click and a Shift-click select them.
  static void chooseRows(int first, int last) {
    rows().selection()->clearSelection();
    rows().selection()->select(QItemSelection(rows().index(first, 0), rows().index(last, 0)),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  static QStringList handlesOf(int from, int to) {
    QStringList handles;
    for (int i = from; i <= to; ++i) handles << "r" + QString::number(i);
    return handles;
  }
  QStringList stored() const {
    QStringList found;
    Dataflow::MaxDB()->forEach("SELECT fHandle FROM " + table + " ORDER BY rowid", {},
                               [&](const StatementRow& q) { found << q.value(0).toString(); });
    return found;
  }
  static QStringList listed() {
    QStringList found;
    for (int row = 0; row < rows().rowCount(); ++row) found << rows().cellTag(row, 0).toString();
    return found;
  }

  test::PromptAnswerer answers;
  test::EngineProgram program;
  QString table;
};

}  // namespace

// The call returns before the window's next turn; one asked for meanwhile goes after it, never
// inside it, and selects the row that now stands where its first row stood.
TEST_F(LongDelete, ItGoesOnAfterItsCallAndOneAskedMeanwhileGoesAfterIt) {
  listRecords(4000);
  if (HasFatalFailure()) return;
  chooseRows(0, 2999);
  Dataflow::DeleteMark(-1);
  EXPECT_TRUE(Dataflow::Deleting());
  EXPECT_EQ(stored().size(), 4000) << "nothing is deleted before the call returns";
  chooseRows(3990, 3991);
  Dataflow::DeleteMark(-1);
  // What is stored when the second delete's first record has gone.
  qsizetype storedAtSecond = -1;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (storedAtSecond < 0 && !stored().contains("r3990")) storedAtSecond = stored().size();
  });
  watch.start(0);
  ASSERT_TRUE(test::spinUntil([] { return !Dataflow::Deleting(); }));
  EXPECT_EQ(storedAtSecond, 998);
  const QStringList kept = handlesOf(3000, 3989) + handlesOf(3992, 3999);
  EXPECT_EQ(stored(), kept);
  EXPECT_EQ(listed(), kept);
  ASSERT_EQ(rows().listIndex(), 990);
  EXPECT_EQ(rows().cellTag(990, 0).toString(), "r3992");
}

// A quit stops a long delete between two of its slices, and a delete waiting behind it never
// starts; the run ending in the middle of one ends it as well. What is gone is whole slices from
// the first record chosen on; every other record is there, and the file is sound.
TEST_F(LongDelete, AQuitOrTheRunsEndStopsItBetweenItsSlices) {
  for (const bool quit : {true, false}) {
    SCOPED_TRACE(quit ? "a quit" : "the run's end");
    if (!quit) {
      start();
      if (HasFatalFailure()) return;
    }
    constexpr int kRows = 20000;
    listRecords(kRows);
    if (HasFatalFailure()) return;
    chooseRows(0, kRows - 11);
    Dataflow::DeleteMark(-1);
    chooseRows(kRows - 2, kRows - 1);
    Dataflow::DeleteMark(-1);
    // The quit comes as the first slice's rows leave the list.
    bool sliced = false;
    const QMetaObject::Connection firstSlice = QObject::connect(&rows(), &RowStore::rowsRemoved, [&] {
      if (quit && !sliced) EngineRun::get().Quit.asked = true;  // as Main::AskToQuit marks the run
      sliced = true;
    });
    ASSERT_TRUE(test::spinUntil([&] { return sliced; }));
    QObject::disconnect(firstSlice);
    if (quit) {
      ASSERT_TRUE(test::spinUntil([] { return !Dataflow::Deleting(); }));
    } else {
      ASSERT_TRUE(Dataflow::Deleting());
    }
    const QString file = Dataflow::MaxDB()->file();
    program.stop();
    QStringList left;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "left");
      db.setDatabaseName(file);
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec("SELECT fHandle FROM " + table + " ORDER BY rowid"));
      while (q.next()) left << q.value(0).toString();
      ASSERT_TRUE(q.exec("PRAGMA integrity_check") && q.next());
      EXPECT_EQ(q.value(0).toString(), "ok");
    }
    QSqlDatabase::removeDatabase("left");
    const int deleted = kRows - int(left.size());
    EXPECT_GT(deleted, 0);
    EXPECT_LT(deleted, kRows - 10);
    EXPECT_EQ(left, handlesOf(deleted, kRows - 1));
  }
}
