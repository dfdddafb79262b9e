// Writes that the file cannot take: kept, told once, and stored once there is room. A full
// disk is stood in for by the database's own page limit, which fails a write the same way.
#include "app/Database.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zol;

namespace {

class FullDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    db.setFile(dir.path() + "/full.data");
    ASSERT_TRUE(db.createFile());
    ASSERT_TRUE(db.execute("CREATE TABLE t (k INTEGER, v BLOB)"));
    db.setStoreFailed([this] { ++told; });
    // Room for what is there now and nothing more.
    ASSERT_TRUE(db.select("PRAGMA max_page_count = " + QString::number(pages())));
  }

  int pages() {
    auto rs = db.select("PRAGMA page_count");
    return rs ? rs->idxField(0).toInt() : 0;
  }
  void makeRoom() { ASSERT_TRUE(db.select("PRAGMA max_page_count = 100000")); }
  // The rows as another connection finds them in the file.
  QList<int> stored() {
    QList<int> keys;
    {
      QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
      other.setDatabaseName(dir.path() + "/full.data");
      if (other.open()) {
        QSqlQuery q(other);
        q.exec("SELECT k FROM t ORDER BY rowid");
        while (q.next()) keys << q.value(0).toInt();
      }
    }
    QSqlDatabase::removeDatabase("other");
    return keys;
  }
  static QByteArray row() { return QByteArray(3000, 'r'); }

  QTemporaryDir dir;
  Database db{"FullDatabaseTest"};
  int told = 0;
};

}  // namespace

TEST_F(FullDatabase, WritesWithoutRoomAreKeptToldOnceAndStoredInOrderLater) {
  for (int k = 0; k < 20; ++k) EXPECT_TRUE(db.execute("INSERT INTO t VALUES (?, ?)", {k, row()})) << k;
  EXPECT_TRUE(db.hasUnsaved());
  EXPECT_EQ(told, 1);
  // One row needs the other: an update of a kept row comes after it.
  EXPECT_TRUE(db.execute("UPDATE t SET k = ? WHERE k = ?", {100, 19}));
  const QList<int> before = stored();
  EXPECT_LT(before.size(), 20);

  makeRoom();
  // The next write after a short while takes the kept ones with it.
  QTest::qWait(600);
  EXPECT_TRUE(db.execute("INSERT INTO t VALUES (?, ?)", {20, QByteArray("x")}));
  EXPECT_FALSE(db.hasUnsaved());
  QList<int> want;
  for (int k = 0; k < 19; ++k) want << k;
  want << 100 << 20;
  EXPECT_EQ(stored(), want);
  EXPECT_EQ(told, 1);
}

TEST_F(FullDatabase, ATransactionThatCannotBeStoredIsKeptWhole) {
  ASSERT_TRUE(db.begin());
  for (int k = 0; k < 20; ++k) EXPECT_TRUE(db.execute("INSERT INTO t VALUES (?, ?)", {k, row()}));
  EXPECT_FALSE(db.commit());
  EXPECT_TRUE(db.hasUnsaved());
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(stored().isEmpty());
  // Still no room: kept, and not told again.
  EXPECT_FALSE(db.flushUnsaved());
  EXPECT_EQ(told, 1);

  makeRoom();
  EXPECT_TRUE(db.flushUnsaved());
  EXPECT_EQ(stored().size(), 20);
  // Room again, then none: a new failure is told anew.
  ASSERT_TRUE(db.select("PRAGMA max_page_count = " + QString::number(pages())));
  EXPECT_TRUE(db.execute("INSERT INTO t VALUES (?, ?)", {21, row()}));
  EXPECT_EQ(told, 2);
}

TEST_F(FullDatabase, AStatementItselfRefusedIsNeitherKeptNorTold) {
  EXPECT_FALSE(db.execute("INSERT INTO nosuchtable VALUES (?)", {1}));
  EXPECT_FALSE(db.hasUnsaved());
  EXPECT_EQ(told, 0);
}

TEST_F(FullDatabase, ClosingWritesWhatIsKeptWhenThereIsRoom) {
  EXPECT_TRUE(db.execute("INSERT INTO t VALUES (?, ?)", {1, row()}));
  EXPECT_TRUE(db.execute("INSERT INTO t VALUES (?, ?)", {2, row()}));
  ASSERT_TRUE(db.hasUnsaved());
  makeRoom();
  db.close();
  EXPECT_EQ(stored(), (QList<int>{1, 2}));
}

// A write the user is told of at once runs now or never: without room it is not kept, while
// the writes kept before it stay kept and reach the file first once there is room.
TEST_F(FullDatabase, AWriteRunNowWithoutRoomIsDroppedAndTheKeptOnesStay) {
  for (int k = 0; k < 2; ++k) EXPECT_TRUE(db.execute("INSERT INTO t VALUES (?, ?)", {k, row()}));
  ASSERT_TRUE(db.hasUnsaved());
  ASSERT_EQ(told, 1);
  EXPECT_FALSE(db.executeNow("INSERT INTO t VALUES (?, ?)", {50, row()}));
  EXPECT_TRUE(db.foundNoRoom());
  EXPECT_EQ(told, 1) << "nothing more is kept, so nothing more is told";

  makeRoom();
  EXPECT_FALSE(db.executeNow("INSERT INTO missing VALUES (1)"));
  EXPECT_FALSE(db.foundNoRoom()) << "refused, not short of room";
  EXPECT_FALSE(db.hasUnsaved()) << "the kept ones went first";
  EXPECT_TRUE(db.executeNow("INSERT INTO t VALUES (?, ?)", {60, QByteArray("x")}));
  EXPECT_FALSE(db.foundNoRoom());
  EXPECT_EQ(stored(), (QList<int>{0, 1, 60}));
  // An open transaction is stored first, not joined.
  ASSERT_TRUE(db.begin());
  EXPECT_TRUE(db.execute("INSERT INTO t VALUES (?, ?)", {70, QByteArray("x")}));
  EXPECT_TRUE(db.executeNow("INSERT INTO t VALUES (?, ?)", {71, QByteArray("x")}));
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(stored(), (QList<int>{0, 1, 60, 70, 71}));
}
