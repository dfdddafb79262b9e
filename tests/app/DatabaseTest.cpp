// The database access layer. Writes that the file cannot take: kept, told once, and stored
// once there is room. A full disk is stood in for by the database's own page limit, which
// fails a write the same way. A file that can only be read opens to be read alone. Texts: stored
// and read back exactly as written.
#include "app/Database.h"
#include "tests/support/Printers.h"
#include "tests/support/ReadOnlyPlace.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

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

namespace {

// What another program finds in the file: the value's storage class and its bytes in hex.
QStringList storedForm(const QString& file, const QString& sql) {
  QStringList out;
  {
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "inspector");
    other.setDatabaseName(file);
    if (other.open()) {
      QSqlQuery q(other);
      q.exec(sql);
      while (q.next()) out << q.value(0).toString() + " " + q.value(1).toString();
    }
  }
  QSqlDatabase::removeDatabase("inspector");
  return out;
}

}  // namespace

// Every text reads back exactly as it was written, and the file holds it as UTF-8 text: a
// leading U+FEFF or U+FFFE is no byte-order mark, noncharacters and astral characters stay.
// A lone surrogate has no UTF-8 form; it is stored as U+FFFD, as a page reader reads it.
TEST(DatabaseTexts, EveryTextReadsBackAsItWasWritten) {
  QTemporaryDir dir;
  Database db("DatabaseTexts");
  db.setFile(dir.path() + "/texts.data");
  ASSERT_TRUE(db.createFile());
  ASSERT_TRUE(db.execute("CREATE TABLE t (k INTEGER, v VarChar)"));
  const auto u = [](std::initializer_list<char32_t> points) {
    return QString::fromUcs4(std::data(points), qsizetype(points.size()));
  };
  const struct Case {
    const char* what;
    QString text;
    QString read;  // what comes back, when not the text itself
  } cases[] = {
      {"U+FFFE first", u({0xFFFE, 'H', 'o', 'm', 'e'}), {}},
      {"U+FEFF first", u({0xFEFF, 'H', 'o', 'm', 'e'}), {}},
      {"two marks first", u({0xFEFF, 0xFFFE, 'x'}), {}},
      {"only U+FFFE", u({0xFFFE}), {}},
      {"noncharacters", u({'a', 0xFFFE, 0xFFFF, 0xFDD0, 0xFDEF, 0x1FFFE, 0x10FFFF, 'b'}), {}},
      {"astral characters", u({0x1F600, ' ', 0x10000, 0x2A6D6}), {}},
      {"U+0000 inside", u({'a', 0, 'b'}), {}},
      {"plain", "Caf\u00e9 \u2014 \u65e5\u672c", {}},
      {"empty", "", {}},
      {"lone high surrogate", QString("x") + QChar(0xD800) + "y", QString::fromUtf8("x\uFFFDy")},
      {"lone low surrogate first", QString(QChar(0xDC00)) + "y", QString::fromUtf8("\uFFFDy")},
      {"halves swapped", QString(QChar(0xDE00)) + QChar(0xD83D), QString::fromUtf8("\uFFFD\uFFFD")},
      // Bound from buffers of its own, not from those kept with the statement.
      {"long", QString(20000, u'x') + u({0xE9, 0x1F600}), {}},
      {"short after long", u({'s', 0xE9}), {}},
  };
  int k = 0;
  for (const Case& c : cases) ASSERT_TRUE(db.execute("INSERT INTO t VALUES (?, ?)", {k++, c.text})) << c.what;
  // Written again by an update, and with a text as the condition.
  ASSERT_TRUE(db.execute("UPDATE t SET v = ? WHERE v = ?", {cases[0].text, cases[0].text}));

  const auto rows = db.select("SELECT v FROM t ORDER BY k");
  ASSERT_TRUE(rows.has_value());
  const auto column = db.selectColumn("SELECT v FROM t ORDER BY k");
  ASSERT_TRUE(column.has_value());
  QStringList walked;
  ASSERT_TRUE(db.forEach("SELECT v FROM t ORDER BY k", {}, [&](const StatementRow& row) {
    walked << row.value(0).toString();
  }));
  const QStringList stored = storedForm(db.file(), "SELECT typeof(v), hex(v) FROM t ORDER BY k");
  ASSERT_EQ(stored.size(), int(std::size(cases)));
  RecordSet set = *rows;
  k = 0;
  for (const Case& c : cases) {
    const QString want = c.read.isNull() ? c.text : c.read;
    EXPECT_EQ(set.field("v").toString(), want) << c.what;
    EXPECT_EQ(column->at(k).toString(), want) << c.what;
    EXPECT_EQ(walked.at(k), want) << c.what;
    EXPECT_EQ(stored.at(k), "text " + QString::fromLatin1(want.toUtf8().toHex().toUpper())) << c.what;
    // Found by the text it holds.
    const auto found = db.select("SELECT k FROM t WHERE v = ?", {c.text});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->idxField(0).toInt(), k) << c.what;
    set.moveNext();
    ++k;
  }
}

// A file written by the Qt driver, as older versions wrote every file, reads as that driver
// reads it: the same values of the same types.
TEST(DatabaseTexts, FilesWrittenByTheQtDriverReadAsItReadsThem) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/old.data";
  const QString sql = "SELECT k, v, b, r, n, e FROM t ORDER BY k";
  QList<QVariantList> expected;
  {
    QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "older");
    old.setDatabaseName(file);
    ASSERT_TRUE(old.open());
    QSqlQuery q(old);
    ASSERT_TRUE(q.exec("CREATE TABLE t (k Integer, v VarChar, b Blob, r Real, n VarChar, e VarChar)"));
    ASSERT_TRUE(q.prepare("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)"));
    const QVariantList rows[] = {
        {1, "Title \u00e9\u2014\U0001F600", QByteArray("\x89PNG\0\x01", 6), 1.5, QVariant(), ""},
        {2, "", QByteArray(""), -0.25, QString(), "2024-06-11 10:00:00"},
        {3, "1", QByteArray(), 0, QVariant(), true},
    };
    for (const QVariantList& row : rows) {
      for (int i = 0; i < row.size(); ++i) q.bindValue(i, row[i]);
      ASSERT_TRUE(q.exec());
    }
    ASSERT_TRUE(q.exec(sql));
    while (q.next()) {
      QVariantList values;
      for (int i = 0; i < 6; ++i) values << q.value(i);
      expected << values;
    }
  }
  QSqlDatabase::removeDatabase("older");
  ASSERT_EQ(expected.size(), 3);

  Database db("DatabaseOld");
  db.setFile(file);
  ASSERT_TRUE(db.connect());
  auto rows = db.select(sql);
  ASSERT_TRUE(rows.has_value());
  for (const QVariantList& want : expected) {
    ASSERT_FALSE(rows->eof());
    for (int i = 0; i < 6; ++i) {
      const QVariant got = rows->idxField(i);
      EXPECT_EQ(got.metaType(), want[i].metaType()) << want[0].toInt() << " " << i;
      EXPECT_EQ(got.isNull(), want[i].isNull()) << want[0].toInt() << " " << i;
      EXPECT_EQ(got, want[i]) << want[0].toInt() << " " << i;
    }
    rows->moveNext();
  }
  // Written back by this layer, the same values read the same again.
  ASSERT_TRUE(db.execute("INSERT INTO t SELECT k + 10, v, b, r, n, e FROM t"));
  ASSERT_TRUE(db.execute("UPDATE t SET v = ?, b = ?, n = ? WHERE k = ?", {QString("Title \u00e9\u2014\U0001F600"),
                                                                        QByteArray("\x89PNG\0\x01", 6), QVariant(), 11}));
  auto again = db.select("SELECT v, b, n FROM t WHERE k = 11");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->idxField(0), expected[0][1]);
  EXPECT_EQ(again->idxField(1), expected[0][2]);
  EXPECT_TRUE(again->idxField(2).isNull());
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

namespace {

// What keeps a database file from being written, and the words the database gives for it.
struct Unwritable {
  const char* name;
  // What refuses writing: the file's name with this added, or its folder when null; nothing
  // with a full disk.
  const char* place;
  test::ReadOnlyPlace::Way way;
  bool fullDisk;     // the folder is a small disk, full before the file is opened
  bool journalLeft;  // the last records are still in the journal beside the file, as a run that
                     // ended without closing it leaves them
  const char* why;
};

void PrintTo(const Unwritable& u, std::ostream* out) { *out << u.name; }

const Unwritable kUnwritable[] = {
    {"TheFile", "", test::ReadOnlyPlace::Way::Fitting, false, false, "the file is read-only"},
    {"ItsFolderByPermissions", nullptr, test::ReadOnlyPlace::Way::Permissions, false, false, "its folder is read-only"},
    {"ItsFolderMountedReadOnly", nullptr, test::ReadOnlyPlace::Way::Mount, false, false, "its folder is read-only"},
    {"ItsFolderWithTheJournalLeft", nullptr, test::ReadOnlyPlace::Way::Permissions, false, true,
     "its folder is read-only"},
    {"ASideFileLeftReadOnly", "-shm", test::ReadOnlyPlace::Way::Fitting, false, false, "books.data-shm is read-only"},
    {"AFullDisk", nullptr, test::ReadOnlyPlace::Way::Fitting, true, false, "the disk is full"},
};

class ReadOnlyDatabase : public ::testing::TestWithParam<Unwritable> {};

}  // namespace

// A file that cannot be written (the system refuses to write it, its folder or a file SQLite
// keeps beside it, or the disk is full) opens to be read: what it holds is read, what its journal
// beside it holds included, every write is refused at once with the reason in the user's words,
// none is kept to be tried again or told as a want of room, and the file stays as it was. Once
// it can be written it opens for writing.
TEST_P(ReadOnlyDatabase, OpensToBeReadAndSaysWhy) {
  const Unwritable& u = GetParam();
  QTemporaryDir dir;
  const QString folder = dir.path() + "/data";
  ASSERT_TRUE(QDir().mkpath(folder));
  std::optional<test::SmallDisk> disk;
  if (u.fullDisk) {
    disk.emplace(folder, 512 * 1024);
    if (!disk->mounted()) GTEST_SKIP() << disk->why().toStdString();
  }
  const QString file = folder + "/books.data";
  Database db{"ReadOnlyDatabaseTest"};
  int told = 0;
  db.setStoreFailed([&told] { ++told; });
  db.setFile(file);
  ASSERT_TRUE(db.createFile());
  ASSERT_TRUE(db.execute("CREATE TABLE t (k INTEGER)"));
  ASSERT_TRUE(db.execute("INSERT INTO t VALUES (?)", {1}));
  ASSERT_TRUE(db.execute("INSERT INTO t VALUES (?)", {2}));
  const QString left = dir.path() + "/left.data";
  if (u.journalLeft) {
    for (const char* side : {"", "-wal", "-shm"}) ASSERT_TRUE(QFile::copy(file + side, left + side));
  }
  db.close();
  ASSERT_FALSE(QFileInfo::exists(file + "-wal"));
  if (u.journalLeft) {
    for (const char* side : {"", "-wal", "-shm"}) {
      QFile::remove(file + side);
      ASSERT_TRUE(QFile::rename(left + side, file + side));
    }
    ASSERT_GT(QFileInfo(file + "-wal").size(), 0);
  }
  const qint64 journal = QFileInfo(file + "-wal").size();
  if (u.place && *u.place) {
    QFile side(file + u.place);
    ASSERT_TRUE(side.open(QIODevice::WriteOnly));
  }
  QFile read(file);
  ASSERT_TRUE(read.open(QIODevice::ReadOnly));
  const QByteArray before = read.readAll();
  read.close();
  const auto stored = [&db] {
    QList<int> keys;
    db.forEach("SELECT k FROM t ORDER BY k", {}, [&keys](const StatementRow& row) { keys << row.value(0).toInt(); });
    return keys;
  };
  {
    std::optional<test::ReadOnlyPlace> place;
    if (u.fullDisk) {
      disk->fill();
    } else {
      place.emplace(u.place ? file + u.place : folder, u.way);
      if (!place->made()) GTEST_SKIP() << place->why().toStdString();
    }
    ASSERT_TRUE(db.connect()) << db.openError().toStdString();
    EXPECT_EQ(db.writeRefusal(), QString::fromUtf8(u.why));
    EXPECT_EQ(stored(), (QList<int>{1, 2}));
    EXPECT_FALSE(db.executeNow("INSERT INTO t VALUES (?)", {3}));
    EXPECT_EQ(db.errorMessage(), QString::fromUtf8(u.why));
    EXPECT_FALSE(db.foundNoRoom());
    EXPECT_FALSE(db.execute("INSERT INTO t VALUES (?)", {4}));
    EXPECT_EQ(db.errorMessage(), QString::fromUtf8(u.why));
    EXPECT_FALSE(db.hasUnsaved());
    EXPECT_EQ(stored(), (QList<int>{1, 2}));
    db.close();
    EXPECT_EQ(told, 0);
    // Nothing of the file went beside it either.
    EXPECT_EQ(QFileInfo(file + "-wal").size(), journal);
  }
  if (disk) disk->makeRoom();
  ASSERT_TRUE(read.open(QIODevice::ReadOnly));
  EXPECT_EQ(read.readAll(), before);
  read.close();
  ASSERT_TRUE(db.connect()) << db.openError().toStdString();
  EXPECT_TRUE(db.writeRefusal().isEmpty());
  EXPECT_TRUE(db.executeNow("INSERT INTO t VALUES (?)", {5}));
  EXPECT_EQ(stored(), (QList<int>{1, 2, 5}));
  db.close();
}

INSTANTIATE_TEST_SUITE_P(Places, ReadOnlyDatabase, testing::ValuesIn(kUnwritable),
                         [](const testing::TestParamInfo<Unwritable>& info) { return std::string(info.param.name); });

TEST(CategoryTables, OnlyTablePlusDecimalDigitsIsACategoryTable) {
  const struct {
    const char16_t* name;
    bool category;
  } cases[] = {
      {u"Table_1", true},      {u"Table_0042", true}, {u"Table_", false},       {u"table_1", false},
      {u"Table_1a", false},    {u"Table_-1", false},  {u"Table_1 ", false},     {u"xTable_1", false},
      {u"Table_1;--", false},  {u"Categories", false}, {u"Table_\u0661", false}, {u"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isCategoryTable(QString::fromUtf16(c.name)), c.category) << QString::fromUtf16(c.name).toStdString();
  }
}

TEST_F(FullDatabase, AStatementRunAgainFromTheSameTextTakesItsNewValues) {
  // The statement kept from the run before is taken again without a look-up; its values are
  // bound afresh each time, and another text in between gets its own statement.
  makeRoom();
  const QString insert = "INSERT INTO t VALUES (?, ?)";
  ASSERT_TRUE(db.begin());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(db.execute(insert, {i, QByteArray("x")}));
  ASSERT_TRUE(db.execute("DELETE FROM t WHERE k = ?", {1}));
  ASSERT_TRUE(db.execute(insert, {5, QByteArray("x")}));
  ASSERT_TRUE(db.commit());
  EXPECT_EQ(stored(), (QList<int>{0, 2, 5}));
}

TEST_F(FullDatabase, AQueryRunFromTheRowsOfTheSameQueryReadsItsOwnRows) {
  // Queries keep their statements: one still being stepped is not taken by a query run from
  // its rows, and each reads its rows whole; later runs read what is there then.
  makeRoom();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(db.execute("INSERT INTO t VALUES (?, ?)", {i, QByteArray("x")}));
  const QString read = "SELECT k FROM t WHERE k >= ? ORDER BY k";
  QList<int> outer, inner;
  ASSERT_TRUE(db.forEach(read, {0}, [&](const StatementRow& row) {
    outer << row.value(0).toInt();
    ASSERT_TRUE(db.forEach(read, {row.value(0).toInt()}, [&](const StatementRow& r) { inner << r.value(0).toInt(); }));
  }));
  EXPECT_EQ(outer, (QList<int>{0, 1, 2}));
  EXPECT_EQ(inner, (QList<int>{0, 1, 2, 1, 2, 2}));
  ASSERT_TRUE(db.execute("DELETE FROM t WHERE k = ?", {1}));
  QList<int> after;
  ASSERT_TRUE(db.forEach(read, {0}, [&](const StatementRow& row) { after << row.value(0).toInt(); }));
  EXPECT_EQ(after, (QList<int>{0, 2}));
  // A query that fails tells why, and leaves the connection free for the next write.
  EXPECT_FALSE(db.forEach("SELECT k FROM missing WHERE k = ?", {0}, [](const StatementRow&) {}));
  EXPECT_TRUE(db.errorMessage().contains("missing"));
  EXPECT_TRUE(db.execute("INSERT INTO t VALUES (?, ?)", {7, QByteArray("x")}));
  EXPECT_EQ(stored(), (QList<int>{0, 2, 7}));
}
