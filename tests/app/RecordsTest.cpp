#include "app/Additions.h"
#include "app/Dataflow.h"
#include "app/Items.h"
#include "app/PictureBytes.h"
#include "app/RowStore.h"
#include "app/RowView.h"
#include "app/Writeback.h"
#include "prefs/Cache.h"
#include "tests/retrieval/IcoWriter.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zol;

namespace {

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// A 16 by 16 icon file with one 32-bit image: red, its left half transparent.
QByteArray icoBytes() {
  QByteArray out;
  auto u16 = [&](int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  auto u32 = [&](quint32 v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
  };
  const int pixels = 16 * 16 * 4, andMask = 16 * 4;
  const int size = 40 + pixels + andMask;
  u16(0), u16(1), u16(1);
  out.append(char(16)).append(char(16)).append(char(0)).append(char(0));
  u16(1), u16(32), u32(size), u32(6 + 16);
  u32(40), u32(16), u32(32), u16(1), u16(32), u32(0), u32(pixels), u32(0), u32(0), u32(0), u32(0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      out.append(char(0)).append(char(0)).append(char(0xFF));  // blue, green, red
      out.append(char(x < 8 ? 0 : 0xFF));
    }
  }
  out.append(QByteArray(andMask, '\0'));
  return out;
}

class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    Tabs::Swap("Bookmarks");
    ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
    table = Main::get().selectedTable();
  }

  // A shelf with its record and row, as the intake leaves them; the newest batch's shelves are
  // known by their handles.
  int shelf(const QString& handle, bool newestBatch = true) {
    const int s = Manager::items().Count() + 1;
    Item& item = Manager::items().Add(s);
    item.URL = "http://127.0.0.1/" + handle;
    item.Handle = handle;
    item.Category = table;
    item.Status = "2 - Queued";
    if (newestBatch) Dataflow::NoteHandle(handle, s);
    EXPECT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO " + table + " (fHandle, fTitle, fProcessed) VALUES (?, ?, 0)",
                                           {handle, "Data not retrieved..."}))
        << Dataflow::MaxDB()->errorMessage().toStdString() << " in " << table.toStdString();
    ListBox* list = Main::get().BookmarkList;
    list->addRow("Retrieving data...");
    item.Therow = list->lastIndex();
    list->setCellTag(list->lastIndex(), 0, handle);
    return s;
  }
  QVariant column(const QString& handle, const QString& name) {
    auto rs = Dataflow::MaxDB()->select("SELECT " + name + " FROM " + table + " WHERE fHandle = ?", {handle});
    return rs && !rs->eof() ? rs->idxField(0) : QVariant();
  }

  test::ModalAnswerer answers;
  test::Program program;
  QString table;
};

}  // namespace

TEST_F(Records, TheWriteBackStoresTheShelfAndAnIcoFavicon) {
  const int s = shelf("1001");
  Manager::items().Find(s)->Title = "A page";
  Manager::items().Find(s)->Hostname = "127.0.0.1";
  Manager::items().Find(s)->Server = "TestServer/1.0";
  Manager::items().Find(s)->Powered = "Hands";
  Manager::items().Find(s)->Keywords = "a, b";
  Manager::items().Find(s)->Description = "About it";
  Manager::items().Find(s)->IP = "127.0.0.1";
  Manager::items().Find(s)->Domain = "0.1";
  Manager::UpdateEntry(s, icoBytes());
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, QVariant>>{
           {"fTitle", "A page"},    {"fHostname", "127.0.0.1"}, {"fServer", "TestServer/1.0"}, {"fPowered", "Hands"},
           {"fKeywords", "a, b"},   {"fDescription", "About it"}, {"fIPAddress", "127.0.0.1"}, {"fDomain", "0.1"},
           {"fProcessed", 1},        {"fCustomIcon", 1}}) {
    EXPECT_EQ(column("1001", name).toString(), value.toString()) << name;
  }
  const QImage picture = PictureBytes::FromBytes(column("1001", "fFavicon").toByteArray());
  const QImage mask = PictureBytes::FromBytes(column("1001", "fFavimask").toByteArray());
  ASSERT_EQ(picture.size(), QSize(16, 16));
  ASSERT_EQ(mask.size(), QSize(16, 16));
  EXPECT_EQ(QColor(picture.pixel(12, 5)), QColor(Qt::red));
  EXPECT_EQ(qGray(mask.pixel(2, 5)), 255) << "transparent is white in the mask";
  EXPECT_EQ(qGray(mask.pixel(12, 5)), 0) << "opaque is black in the mask";
  EXPECT_FALSE(column("1001", "fCreated").toString().isEmpty());
  // The row on show gets the favicon and the title.
  ListBox* list = Main::get().BookmarkList;
  EXPECT_EQ(list->cell(0, 0), "A page");
  EXPECT_FALSE(list->rowPicture(0).isNull());
}

TEST_F(Records, FaviconsOfOtherKindsAreSniffedFromTheirBytes) {
  QImage big(32, 32, QImage::Format_ARGB32);
  big.fill(Qt::transparent);
  QImage opaque(16, 16, QImage::Format_RGB32);
  opaque.fill(Qt::green);
  QByteArray exif = encoded(opaque, "JPG");
  // Bytes 7 to 10 of a camera JPEG read "Exif".
  exif.replace(6, 4, "Exif");
  struct Case {
    const char* name;
    QByteArray bytes;
    bool decoded;
  } cases[] = {
      {"png 32 by 32", encoded(big, "PNG"), true},
      {"gif", encoded(opaque, "GIF").isEmpty() ? encoded(opaque, "PNG") : encoded(opaque, "GIF"), true},
      {"bmp", encoded(opaque, "BMP"), true},
      {"jpeg with Exif", exif, true},
      {"html served as a favicon", "<html><body>Not found</body></html>", false},
      {"truncated png", encoded(big, "PNG").left(30), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString handle = QString::number(2000 + n++);
    const int s = shelf(handle);
    Manager::items().Find(s)->Title = c.name;
    Manager::UpdateEntry(s, c.bytes);
    EXPECT_EQ(column(handle, "fCustomIcon").toInt(), c.decoded ? 1 : 0) << c.name;
    EXPECT_EQ(column(handle, "fFavicon").isNull(), !c.decoded) << c.name;
    EXPECT_EQ(column(handle, "fProcessed").toInt(), 1) << c.name;
  }
}

TEST_F(Records, TheRowIsFoundByItsHandleWhenRowsMoved) {
  const int a = shelf("31");
  const int b = shelf("32");
  ListBox* list = Main::get().BookmarkList;
  EXPECT_EQ(Manager::items().Getrow(b), 1);
  list->removeRow(0);  // the row above goes: the remembered row is stale
  EXPECT_EQ(Manager::items().Getrow(b), 0);
  EXPECT_EQ(Manager::items().Getrow(a), -1);
  // Another category on show: no row.
  ASSERT_TRUE(Dataflow::AddTable("Other", "Bookmarks"));
  EXPECT_EQ(Manager::items().Getrow(b), -1);
  Manager::items().Find(b)->Title = "written anyway";
  Manager::UpdateEntry(b, {});
  EXPECT_EQ(column("32", "fTitle").toString(), "written anyway");
}

TEST_F(Records, AWriteBackForADeletedRecordChangesNothing) {
  const int s = shelf("41");
  ASSERT_TRUE(Dataflow::MaxDB()->execute("DELETE FROM " + table));
  Manager::items().Find(s)->Title = "late answer";
  Manager::UpdateEntry(s, icoBytes());
  auto rs = Dataflow::MaxDB()->select("SELECT count(*) FROM " + table);
  EXPECT_EQ(rs->idxField(0).toInt(), 0);
}

TEST_F(Records, DeletingSelectedRowsRemovesTheirRecordsAndMovesTheSelection) {
  // Shelves of an earlier batch: nothing to mark.
  for (int i = 0; i < 8; ++i) shelf(QString::number(500 + i), false);
  ListBox* list = Main::get().BookmarkList;
  for (int r : {2, 5, 6}) list->setRowSelected(r, true);
  Dataflow::DeleteMark(-1);
  QStringList left;
  for (int r = 0; r < list->rowCount(); ++r) left << list->cellTag(r, 0).toString();
  EXPECT_EQ(left, (QStringList{"500", "501", "503", "504", "507"}));
  EXPECT_EQ(list->listIndex(), 2);
  auto rs = Dataflow::MaxDB()->select("SELECT fHandle FROM " + table);
  QStringList stored;
  for (; rs && !rs->eof(); rs->moveNext()) stored << rs->idxField(0).toString();
  EXPECT_EQ(stored, left);
  // Deleting the last row leaves nothing selected.
  list->clearSelection();
  list->setRowSelected(list->lastIndex(), true);
  Dataflow::DeleteMark(-1);
  EXPECT_EQ(list->listIndex(), -1);
  // Nothing selected: nothing happens.
  Dataflow::DeleteMark(-1);
  EXPECT_EQ(list->rowCount(), 4);
}

TEST_F(Records, DeletingAQueuedItemTakesItOutOfTheRun) {
  const int a = shelf("61");
  const int b = shelf("62");
  Manager::items().CountToProcess();
  Manager::items().CountToProcess();
  Main::get().Statusbkg->setVisible(true);
  ListBox* list = Main::get().BookmarkList;
  list->setRowSelected(0, true);
  Dataflow::DeleteMark(-1);
  EXPECT_TRUE(Manager::items().Find(a)->Deleted);
  EXPECT_EQ(Manager::items().Toprocess(), 1);
  EXPECT_EQ(Main::get().StatusTXT->text(), "Retrieved 0 of 1");
  // The last one going ends the run and hides the status line.
  list->setRowSelected(0, true);
  Dataflow::DeleteMark(-1);
  EXPECT_TRUE(Manager::items().Find(b)->Deleted);
  EXPECT_EQ(Manager::items().Toprocess(), 0);
  EXPECT_EQ(Manager::items().Current(), 0);
  EXPECT_FALSE(Main::get().Statusbkg->isVisible());
}

TEST_F(Records, AStartingDownloadGetsItsFileNameAsTitle) {
  const int s = shelf("71");
  Manager::items().Find(s)->Filename = "file.zip";
  ASSERT_TRUE(Dataflow::MaxDB()->execute("UPDATE " + table + " SET fHostname = 'Waiting in queue...'"));
  Dataflow::AddRecord(s);
  EXPECT_EQ(column("71", "fTitle").toString(), "file.zip");
  EXPECT_EQ(column("71", "fHostname").toString(), "");
  EXPECT_EQ(Manager::items().Find(s)->Title, "file.zip");
}

TEST_F(Records, SavingTheDetailsStoresTheEditsAndTheChosenIcon) {
  shelf("81");
  const QByteArray oldPicture = encoded(QImage(16, 16, QImage::Format_RGB32), "PNG");
  ASSERT_TRUE(Dataflow::MaxDB()->execute("UPDATE " + table + " SET fFavicon = ?, fFavimask = ? WHERE fHandle = '81'",
                                         {oldPicture, oldPicture}));
  const auto recent = [&](const QString& handle) {
    const QDateTime stored = QDateTime::fromString(column(handle, "fModified").toString(), "yyyy-MM-dd HH:mm:ss");
    return stored.isValid() && qAbs(stored.secsTo(QDateTime::currentDateTime())) <= 2;
  };
  // No icon chosen: the edits go in, the favicon columns stay as they were.
  Dataflow::SetModifyflag(false);
  Dataflow::SaveMark(table, "81", {"New title", "http://127.0.0.1/new", "a note", true});
  EXPECT_EQ(column("81", "fTitle").toString(), "New title");
  EXPECT_EQ(column("81", "fAddress").toString(), "http://127.0.0.1/new");
  EXPECT_EQ(column("81", "fNote").toString(), "a note");
  EXPECT_EQ(column("81", "fCustomIcon").toInt(), 1);
  EXPECT_TRUE(recent("81"));
  EXPECT_EQ(column("81", "fFavicon").toByteArray(), oldPicture);
  EXPECT_EQ(column("81", "fFavimask").toByteArray(), oldPicture);
  EXPECT_EQ(Main::get().BookmarkList->cell(0, 0), "New title");

  // An icon chosen: picture and mask are stored, and the flag is cleared.
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  QImage mask(16, 16, QImage::Format_ARGB32);
  mask.fill(Qt::black);
  Cache::ChosenIcon() = {picture, mask};
  Dataflow::SetModifyflag(true);
  Dataflow::SaveMark(table, "81", {"Again", "http://127.0.0.1/again", "", false});
  EXPECT_EQ(column("81", "fFavicon").toByteArray(), PictureBytes::ToBytes(picture));
  EXPECT_EQ(column("81", "fFavimask").toByteArray(), PictureBytes::ToBytes(mask));
  EXPECT_EQ(column("81", "fCustomIcon").toInt(), 0);
  EXPECT_EQ(column("81", "fAddress").toString(), "http://127.0.0.1/again");
  EXPECT_FALSE(Dataflow::Modifyflag());
}

TEST_F(Records, TheWriteBackWritesEveryTextColumnAlsoEmptyOnes) {
  // A download's shelf carries no page data: its text columns become empty, not unset.
  const int s = shelf("85");
  Manager::items().Find(s)->Title = "file.zip";
  Manager::items().Find(s)->Hostname = "Download complete - 1 K";
  Manager::UpdateEntry(s, {});
  for (const char* name : {"fServer", "fPowered", "fKeywords", "fDescription", "fIPAddress", "fDomain"}) {
    EXPECT_EQ(column("85", QString("typeof(%1)").arg(name)).toString(), "text") << name;
    EXPECT_EQ(column("85", name).toString(), "") << name;
  }
  EXPECT_EQ(column("85", "fHostname").toString(), "Download complete - 1 K");
}

TEST_F(Records, ATransparentPngFaviconIsMadeOpaqueOnWhite) {
  QImage clear(16, 16, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  const int s = shelf("91");
  Manager::UpdateEntry(s, encoded(clear, "PNG"));
  const QImage picture = PictureBytes::FromBytes(column("91", "fFavicon").toByteArray());
  const QImage mask = PictureBytes::FromBytes(column("91", "fFavimask").toByteArray());
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(QColor(picture.pixel(8, 8)), QColor(Qt::white));
  EXPECT_EQ(qGray(mask.pixel(8, 8)), 0) << "opaque";
}

// The list reads a long category in slices, letting other work run in between: what is stored
// meanwhile is not read twice or out of order, and a change to a record not yet read shows.
TEST_F(Records, TheListReadsEachRecordOnceWhileOthersWriteBetweenItsSlices) {
  constexpr int kRecords = 9000;  // more than two slices
  ASSERT_TRUE(Dataflow::MaxDB()->begin());
  for (int i = 0; i < kRecords; ++i) {
    ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO " + table + " (fHandle, fTitle, fHostname) VALUES (?, ?, ?)",
                                           {QString::number(i), QString("Page %1").arg(i), "host.test"}));
  }
  ASSERT_TRUE(Dataflow::MaxDB()->commit());
  std::vector<Dataflow::ListedRecord> read;
  int slices = 0;
  const bool done = Dataflow::ListedRecords(
      table, [&](Dataflow::ListedRecord&& record) { read.push_back(std::move(record)); },
      [&] {
        ++slices;
        Dataflow::MaxDB()->execute("INSERT INTO " + table + " (fHandle, fTitle) VALUES (?, 'Stored later')",
                                   {QString("new%1").arg(slices)});
        Dataflow::MaxDB()->execute("UPDATE " + table + " SET fTitle = 'Renamed' WHERE fHandle = ?",
                                   {QString::number(kRecords - 1)});
        return true;
      });
  ASSERT_TRUE(done);
  EXPECT_GE(slices, 2);
  ASSERT_EQ(read.size(), std::size_t{kRecords});
  for (int i = 0; i < kRecords; ++i) {
    ASSERT_EQ(read[static_cast<std::size_t>(i)].handle.toString(), QString::number(i)) << "at " << i;
  }
  EXPECT_EQ(read[0].title, "Page 0");
  EXPECT_EQ(read[0].hostname, "host.test");
  EXPECT_EQ(read.back().title, "Renamed");
}

// The rows of each slice join the list as soon as they are read, in the records' order: the call
// after a slice sees its rows listed, and no rows wait for a later slice.
TEST_F(Records, EachSlicesRowsJoinTheListOnceRead) {
  constexpr int kRecords = 30000;  // several slices, the last shorter
  ASSERT_TRUE(Dataflow::MaxDB()->begin());
  for (int i = 0; i < kRecords; ++i) {
    ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO " + table + " (fHandle, fTitle) VALUES (?, ?)",
                                           {QString::number(i), QString("Page %1").arg(i)}));
  }
  ASSERT_TRUE(Dataflow::MaxDB()->commit());
  RowStore rows(2);
  std::vector<int> listed;  // at each call after a slice
  RowView::FillRecords(rows, table, false, [&] {
    listed.push_back(rows.rowCount());
    return true;
  });
  ASSERT_EQ(rows.rowCount(), kRecords);
  for (int r = 0; r < kRecords; r += 997) ASSERT_EQ(rows.cellTag(r, 0).toString(), QString::number(r));
  // Each call sees one more slice listed than the call before, whatever a slice's length.
  ASSERT_GE(listed.size(), 2u);
  const int slice = listed.front();
  ASSERT_GT(slice, 0);
  EXPECT_EQ(listed.size(), std::size_t(kRecords / slice));
  for (std::size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i], int(i + 1) * slice) << "call " << i;
}

// A row finds its favicon by its row number, checked by its handle: a record in another row
// is found by its handle, a record gone gives nothing, and a table without the favicon
// columns gives empty pictures.
TEST_F(Records, ARowFindsTheFaviconOfItsOwnRecord) {
  QImage solid(16, 16, QImage::Format_RGB32);
  solid.fill(Qt::red);
  const QByteArray red = PictureBytes::ToBytes(solid);
  ASSERT_TRUE(Dataflow::MaxDB()->execute(
      "INSERT INTO " + table + " (fHandle, fTitle, fCustomIcon, fFavicon, fFavimask) VALUES ('a', 'A', 1, ?, ?)",
      {red, red}));
  ASSERT_TRUE(
      Dataflow::MaxDB()->execute("INSERT INTO " + table + " (fHandle, fTitle, fCustomIcon) VALUES ('b', 'B', 0)"));
  std::vector<Dataflow::ListedRecord> read;
  ASSERT_TRUE(Dataflow::ListedRecords(
      table, [&](Dataflow::ListedRecord&& record) { read.push_back(std::move(record)); }, [] { return true; }));
  ASSERT_EQ(read.size(), 2u);
  const qint64 rowA = read[0].row;
  const qint64 rowB = read[1].row;

  auto found = Dataflow::ListedFavicon(table, rowA, "a");
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->custom);
  EXPECT_EQ(found->favicon, red);
  found = Dataflow::ListedFavicon(table, rowB, "a");
  ASSERT_TRUE(found) << "a row that now holds another record";
  EXPECT_EQ(found->favicon, red);
  found = Dataflow::ListedFavicon(table, rowB, "b");
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->custom);
  EXPECT_FALSE(Dataflow::ListedFavicon(table, rowA, "gone"));

  ASSERT_TRUE(
      Dataflow::MaxDB()->execute("CREATE TABLE Table_77 (fTitle VarChar, fHandle VarChar, fCustomIcon Boolean)"));
  ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO Table_77 VALUES ('Bare', 'c', 1)"));
  read.clear();
  ASSERT_TRUE(Dataflow::ListedRecords(
      "Table_77", [&](Dataflow::ListedRecord&& record) { read.push_back(std::move(record)); }, [] { return true; }));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].title, "Bare");
  EXPECT_TRUE(read[0].hostname.isEmpty());
  found = Dataflow::ListedFavicon("Table_77", read[0].row, "c");
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->custom);
  EXPECT_TRUE(found->favicon.isEmpty());
}

// The pages of one site bring the same favicon: it is decoded once, and every record stores
// what the first one did; other answers, undecodable ones and ones too large to keep as they
// came are each decoded on their own.
TEST_F(Records, AFaviconSharedByPagesIsDecodedOnceAndStoredAlikeForEach) {
  QImage green(16, 16, QImage::Format_RGB32);
  green.fill(Qt::green);
  QImage noise(160, 160, QImage::Format_ARGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < noise.height(); ++y) {
    for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate() | 0xFF000000u);
  }
  const QByteArray large = encoded(noise, "PNG");
  ASSERT_GT(large.size(), 32 * 1024);
  const QByteArray ico = icoBytes(), png = encoded(green, "PNG"), html = "<html>Not found</html>";
  struct Case {
    const char* name;
    QByteArray bytes;
    bool custom;
    int decoded;  // decodings this write-back makes
  } cases[] = {
      {"ico", ico, true, 1},     {"ico again", ico, true, 0},
      {"html", html, false, 1},  {"ico after html", ico, true, 0},
      {"png", png, true, 1},     {"html again", html, false, 0},
      {"large", large, true, 1}, {"large again", large, true, 1},
  };
  QHash<QByteArray, QByteArray> stored;  // the favicon column each answer gave first
  int n = 0;
  for (const Case& c : cases) {
    const QString handle = QString::number(4000 + n++);
    const int s = shelf(handle);
    const int before = Manager::FaviconDecodings();
    Manager::UpdateEntry(s, c.bytes);
    EXPECT_EQ(Manager::FaviconDecodings() - before, c.decoded) << c.name;
    EXPECT_EQ(column(handle, "fCustomIcon").toInt(), c.custom ? 1 : 0) << c.name;
    EXPECT_EQ(Manager::items().Find(s)->CustomIcon, c.custom) << c.name;
    const QByteArray favicon =
        column(handle, "fFavicon").toByteArray() + "|" + column(handle, "fFavimask").toByteArray();
    if (!stored.contains(c.bytes)) stored.insert(c.bytes, favicon);
    EXPECT_EQ(favicon, stored.value(c.bytes)) << c.name;
    if (c.custom) {
      EXPECT_FALSE(Main::get().BookmarkList->rowPicture(Manager::items().Find(s)->Therow).isNull()) << c.name;
    }
  }
  const QImage picture = PictureBytes::FromBytes(column("4003", "fFavicon").toByteArray());
  EXPECT_EQ(QColor(picture.pixel(12, 5)), QColor(Qt::red)) << "the ico after the html keeps its own picture";
}

namespace {

// A 64 by 64 icon file with one 4-bit image whose palette and pixels follow seed, so that every
// seed gives other bytes; decoding it takes a step per pixel.
QByteArray ico4Bit(int seed) {
  test::IcoEntry e;
  e.width = e.height = 64;
  e.bits = 4;
  for (int i = 0; i < 16; ++i) e.palette.push_back(0xFF000000u | ((quint32(seed) * 2654435761u + quint32(i) * 40503u) & 0xFFFFFF));
  for (int i = 0; i < 64 * 64; ++i) e.pixels.push_back(quint32(seed + i) % 16);
  return test::WriteIco({e});
}

}  // namespace

// Answers that come while write-backs run wait for their turn: each write-back runs to its end
// before the next starts, so the records are written in the order the answers came, every one
// once, however long each icon takes to decode.
TEST_F(Records, WriteBacksOfLargeIconsRunOneAfterAnotherInTheOrderTheyCame) {
  ASSERT_TRUE(Dataflow::MaxDB()->executeNow("CREATE TEMP TABLE written (n INTEGER PRIMARY KEY, handle TEXT)"));
  ASSERT_TRUE(Dataflow::MaxDB()->executeNow("CREATE TEMP TRIGGER writeback AFTER UPDATE OF fProcessed ON main." +
                                            table + " BEGIN INSERT INTO written (handle) VALUES (new.fHandle); END"));
  constexpr int kIcons = 50;
  QStringList queued;
  std::vector<int> shelves;
  for (int i = 0; i < kIcons; ++i) shelves.push_back(shelf(QString::number(6000 + i)));
  // The answers arrive one a turn of the event loop, as sockets report them.
  QTimer arrivals;
  arrivals.setInterval(0);
  QObject::connect(&arrivals, &QTimer::timeout, [&] {
    const int i = int(queued.size());
    if (i == kIcons) return arrivals.stop();
    queued << QString::number(6000 + i);
    Manager::UpdateEntryWhenIdle(shelves[std::size_t(i)], ico4Bit(i));
  });
  arrivals.start();
  const auto written = [&] {
    QStringList handles;
    auto rs = Dataflow::MaxDB()->select("SELECT handle FROM temp.written ORDER BY n");
    for (; rs && !rs->eof(); rs->moveNext()) handles << rs->idxField(0).toString();
    return handles;
  };
  ASSERT_TRUE(test::spinUntil([&] { return written().size() >= kIcons; })) << written().size();
  QTest::qWait(50);
  EXPECT_EQ(written(), queued);
  for (int i = 0; i < kIcons; ++i) EXPECT_EQ(column(QString::number(6000 + i), "fCustomIcon").toInt(), 1) << i;
}
