#include "app/App.h"
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/Items.h"
#include "app/MainView.h"
#include "app/Objects.h"
#include "app/Progress.h"
#include "app/Prompts.h"
#include "app/Writeback.h"
#include "downloads/DownloadEngine.h"
#include "prefs/Cache.h"
#include "program/AppWiring.h"
#include "program/EngineStart.h"
#include "retrieval/NetSocket.h"
#include "retrieval/PageEngine.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/ReadOnlyPlace.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/Spin.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>

using namespace zol;

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a database file with a connection of the test's own.
QStringList schemaOf(const QString& file) {
  QStringList sql;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "schema-probe");
    db.setDatabaseName(file);
    db.setConnectOptions("QSQLITE_OPEN_READONLY");
    if (db.open()) {
      QSqlQuery q("SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY name", db);
      while (q.next()) sql << q.value(0).toString();
    }
  }
  QSqlDatabase::removeDatabase("schema-probe");
  return sql;
}

}  // namespace

TEST(Startup, FirstStartLaysOutTheWholeSupportFolder) {
  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_TRUE(program.start());
  const QString support = program.home().supportFolder();
  EXPECT_EQ(App::get().MMSupportFolder, support);
  EXPECT_EQ(readAll(support + "/version"), QByteArray("Data version 2.1"));
  for (const char* folder : {"icons", "user", "user/icons", "data"}) {
    EXPECT_TRUE(QFileInfo(support + "/" + folder).isDir()) << folder;
  }
  EXPECT_EQ(readAll(support + "/Bookmark Icon.png"), readAll(program.resources() + "/Images/Default Bookmark.png"));
  EXPECT_TRUE(QFileInfo(support + "/data/bookmarks.data").isFile());
  EXPECT_EQ(schemaOf(support + "/data/bookmarks_hierarchy.data"),
            QStringList{"CREATE TABLE Categories(Connector integer UNIQUE ON CONFLICT FAIL,"
                        "Display text, Icon binary, Special text)"});
  EXPECT_TRUE(Main::exists());
  EXPECT_EQ(answers.count(), 0) << answers.texts().join(" | ").toStdString();
}

TEST(Startup, OneResetEndsTheRunAndPutsEveryModuleBackToItsStart) {
  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(MainView::exists());
  ASSERT_TRUE(Cache::Masterprefs());
  ASSERT_FALSE(Tabs::Active().isEmpty());
  Manager::items().Add(0).Title = "learnt";
  for (int i = 0; i < 3; ++i) Manager::items().CountToProcess();
  Manager::items().SetDistributing(true);
  Manager::items().Socketflow(1);
  Manager::items().SetNeedcookies(true);
  test::pages().MakeSockets(0);
  ASSERT_EQ(test::pages().NetSockets().size(), 1u);
  const QPointer<NetSocket> socket = test::pages().NetSockets()[0];
  ASSERT_TRUE(socket);
  test::pages().PlanSockets(1, {.downloader = true});
  test::pages().RunGeneral("Binary");  // a job that does nothing
  ASSERT_EQ(test::pages().RunWhat(), "Binary");
  EngineRun::get().Downloads().PageSeconds() = 2;
  EngineRun::get().Downloads().Linksgot().insert(0, true);
  test::pages().EndForQuit();
  Dataflow::NoteHandle("h", 0);
  Dataflow::NoteBrokenHandle("h", "Table_1", "fCustomIcon");
  Dataflow::SetModifyflag(true);              // an icon chosen and not saved
  EngineRun::get().Shown().ShowBar("h", {});  // a download's bar the run ended under

  EngineStart::ResetRun();
  EXPECT_TRUE(socket.isNull());  // the sockets' owner deleted them
  EXPECT_FALSE(MainView::exists());
  EXPECT_FALSE(Dataflow::MaxDB());
  // The items and their accounting went with the run.
  EXPECT_FALSE(Manager::itemsExist());
  EXPECT_TRUE(Progress::Bar().isEmpty());
  EXPECT_FALSE(Cache::Masterprefs());
  EXPECT_TRUE(Tabs::Active().isEmpty());

  // The next start is a fresh run, with no item and no count of the one before.
  ASSERT_TRUE(program.start());
  EXPECT_TRUE(MainView::exists());
  ItemRun& items = Manager::items();
  EXPECT_EQ(Manager::items().Find(0), nullptr);
  EXPECT_EQ(items.ItemsHeld(), 0u);
  EXPECT_EQ(items.Count(), -1);
  EXPECT_EQ(items.Sockets(), 0);
  EXPECT_EQ(items.Toprocess(), 0);
  EXPECT_FALSE(items.Distributing());
  EXPECT_FALSE(items.Needcookies());
  EXPECT_TRUE(Manager::items().Engines.admit);  // handed in again by the start
  // What retrieval, admission and the file-host pages kept went with the run.
  EXPECT_TRUE(test::pages().NetSockets().empty());
  EXPECT_FALSE(test::pages().PlannedDownload(1));
  EXPECT_TRUE(test::pages().RunWhat().isEmpty());
  EXPECT_EQ(EngineRun::get().Downloads().PageSeconds(), 60);
  EXPECT_TRUE(EngineRun::get().Downloads().Linksgot().isEmpty());
  EXPECT_FALSE(test::pages().AdmissionEnded());
  EXPECT_TRUE(Dataflow::Handshelf().isEmpty());
  EXPECT_TRUE(Dataflow::BrokenHandle().empty());
  EXPECT_FALSE(Dataflow::Modifyflag());
  EXPECT_EQ(&MainView::get(), static_cast<MainView*>(&Main::get()));
}

// What the records and the write-back kept for a fetch belongs to its run: a write-back still
// waiting, the titles noted while pages were fetched, the favicons decoded and the favicon
// columns of a table listed are not found by the next run, which knows nothing of them.
TEST(Startup, ARunAfterTheResetFindsNoneOfTheWriteBacksAndTitlesKeptBefore) {
  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_TRUE(program.start());
  Tabs::Swap("Bookmarks");
  ASSERT_TRUE(Dataflow::AddTable("Fetched", "Bookmarks"));
  const QString table = MainView::get().selectedTable();
  QImage red(16, 16, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray favicon;
  QBuffer buffer(&favicon);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(red.save(&buffer, "PNG"));
  // An item of the run, as the intake leaves it.
  const auto queue = [&](int shelf, const QString& handle) {
    Item& item = Manager::items().Add(shelf);
    item.Handle = handle;
    item.Category = table;
    item.Status = "2 - Queued";
  };
  const auto stored = [&](const QString& handle, const char* column) {
    auto rs =
        Dataflow::MaxDB()->select("SELECT " + QString(column) + " FROM " + table + " WHERE fHandle = ?", {handle});
    return rs && !rs->eof() ? rs->idxField(0) : QVariant();
  };

  ASSERT_TRUE(Dataflow::InsertMark(table, "51", "http://127.0.0.1/a"));
  Dataflow::MarkEdits edits;
  edits.title = "Mine";
  ASSERT_TRUE(Dataflow::SaveMark(table, "51", edits));  // saved while it is fetched
  ASSERT_TRUE(Dataflow::InsertFile(table, "52", "http://127.0.0.1/b.zip", "b.zip"));
  ASSERT_TRUE(Dataflow::InsertMark(table, "53", "http://127.0.0.1/c"));
  ASSERT_TRUE(Dataflow::InsertMark(table, "54", "http://127.0.0.1/d"));
  queue(0, "53");
  Manager::UpdateEntry(0, favicon);
  ASSERT_EQ(Manager::FaviconDecodings(), 1);
  queue(1, "54");
  Manager::UpdateEntryWhenIdle(1, favicon);  // the loop never turns before the reset
  ASSERT_EQ(stored("54", "fProcessed").toInt(), 0);
  ASSERT_TRUE(
      Dataflow::MaxDB()->execute("CREATE TABLE Table_77 (fTitle VarChar, fHandle VarChar, fCustomIcon Boolean)"));
  ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO Table_77 VALUES ('Listed', 'e', 1)"));
  qint64 listedRow = -1;
  ASSERT_TRUE(Dataflow::ListedRecords(
      "Table_77", [&](Dataflow::ListedRecord&& record) { listedRow = record.row; }, [] { return true; }));
  ASSERT_TRUE(Dataflow::ListedFavicon("Table_77", listedRow, "e"));

  EngineStart::ResetRun();
  ASSERT_TRUE(program.start());
  EXPECT_EQ(Manager::FaviconDecodings(), 0);
  // The next write-back waiting writes its own item alone, though an item of this run now
  // stands at the shelf of the one that waited.
  queue(1, "54");
  ASSERT_TRUE(Dataflow::InsertMark(table, "56", "http://127.0.0.1/f"));
  queue(2, "56");
  Manager::UpdateEntryWhenIdle(2, {});
  ASSERT_TRUE(test::spinUntil([&] { return stored("56", "fProcessed").toInt() == 1; }));
  EXPECT_EQ(stored("54", "fProcessed").toInt(), 0) << "the write-back that waited went with its run";
  EXPECT_EQ(Manager::FaviconDecodings(), 0);
  // The same favicon is decoded afresh.
  queue(3, "53");
  Manager::UpdateEntry(3, favicon);
  EXPECT_EQ(Manager::FaviconDecodings(), 1);
  // A title saved or stored during the fetch of the run before is not known: the write-back
  // keeps the record's title and reports none kept.
  Dataflow::Retrieved found;
  found.title = "From the page";
  QString kept = "unset";
  ASSERT_TRUE(Dataflow::WriteRetrieved(table, "51", found, &kept));
  EXPECT_EQ(kept, "");
  EXPECT_EQ(stored("51", "fTitle").toString(), "Mine");
  ASSERT_TRUE(Dataflow::WriteRetrieved(table, "52", found, &kept));
  EXPECT_EQ(stored("52", "fTitle").toString(), "b.zip");
  // A table not listed in this run has no favicon columns known.
  EXPECT_FALSE(Dataflow::ListedFavicon("Table_77", listedRow, "e"));
}

TEST(Startup, RepairsOnlyWhatIsMissing) {
  struct Case {
    const char* name;
    std::function<void(const QString& support)> damage;
    QStringList present;  // must exist after the start
    QStringList absent;   // must still be missing after the start
  };
  const Case cases[] = {
      {"structure file deleted",
       [](const QString& s) { QFile::remove(s + "/data/bookmarks_hierarchy.data"); },
       {"data/bookmarks_hierarchy.data", "data/bookmarks.data"},
       {}},
      {"link icon deleted",
       [](const QString& s) { QFile::remove(s + "/Bookmark Icon.png"); },
       {"Bookmark Icon.png"},
       {}},
      {"support folder emptied",
       [](const QString& s) {
         QDir(s).removeRecursively();
         QDir().mkpath(s);
       },
       {"data/bookmarks.data", "data/bookmarks_hierarchy.data", "Bookmark Icon.png"},
       {"version", "icons", "user"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ModalAnswerer answers;
    test::Program program;
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(Dataflow::AddTable("Kept", "Bookmarks"));
    ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO Table_1 (fTitle, fHandle) VALUES (?, ?)", {"a page", "1"}));
    program.stop();
    const QString support = program.home().supportFolder();
    c.damage(support);
    ASSERT_TRUE(program.start());
    for (const QString& p : c.present) EXPECT_TRUE(QFileInfo::exists(support + "/" + p)) << p.toStdString();
    for (const QString& p : c.absent) EXPECT_FALSE(QFileInfo::exists(support + "/" + p)) << p.toStdString();
    if (QString(c.name) == "structure file deleted") {
      // The records of the other file survive the repair.
      auto rows = Dataflow::MaxDB()->select("SELECT fTitle FROM Table_1");
      ASSERT_TRUE(rows.has_value());
      EXPECT_EQ(rows->field("fTitle").toString(), "a page");
    }
    EXPECT_EQ(answers.count(), 0);
  }
}

TEST(Startup, AMissingDefaultPictureEndsInThePreflightAlertAndStartGoesOn) {
  test::ModalAnswerer answers;
  test::Program program({.images = true, .defaultBookmark = false, .others = true});
  ASSERT_TRUE(program.start());
  ASSERT_EQ(answers.count(), 1);
  EXPECT_EQ(answers.texts().first(), "Error: Program Preflight Check Failure.\nProceed with caution.");
  EXPECT_TRUE(Main::exists());
  EXPECT_TRUE(QFileInfo::exists(program.home().supportFolder() + "/data/bookmarks.data"));
}

// The link icon cannot be put back into a support folder that takes no writes: the default
// picture stands in for it, without a word, and the data goes on as it is.
TEST(Startup, AMissingLinkIconInAReadOnlySupportFolderIsStoodInForByTheDefaultPicture) {
  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_TRUE(program.start());
  program.stop();
  const QString support = program.home().supportFolder();
  ASSERT_TRUE(QFile::remove(support + "/Bookmark Icon.png"));
  const test::ReadOnlyPlace held(support, test::ReadOnlyPlace::Way::Permissions);
  if (!held.made()) GTEST_SKIP() << held.why().toStdString();
  ASSERT_TRUE(program.start());
  EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(" / ").toStdString();
  EXPECT_FALSE(QFileInfo::exists(support + "/Bookmark Icon.png"));
  const QImage standIn(program.resources() + "/Images/Default Bookmark.png");
  ASSERT_FALSE(standIn.isNull());
  EXPECT_EQ(Objects::Icon4Links(), standIn.convertToFormat(QImage::Format_ARGB32));
  EXPECT_TRUE(Dataflow::AddTable("Kept", "Bookmarks"));
  program.stop();
}

TEST(Startup, MissingResourcesEndStartUpSilently) {
  struct Case {
    test::ResourcesLayout layout;
    int alerts;  // without "Images" the default picture cannot be copied: the preflight alert
  } cases[] = {{{.images = false, .defaultBookmark = false, .others = true}, 1},
               {{.images = true, .defaultBookmark = true, .others = false}, 0}};
  for (const Case& c : cases) {
    test::ModalAnswerer answers;
    test::Program program(c.layout);
    EXPECT_FALSE(program.start());
    EXPECT_FALSE(Main::exists());
    EXPECT_EQ(answers.count(), c.alerts);
  }
}

TEST(Startup, ABookmarksFileThatIsNotADatabaseIsReportedAndKept) {
  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_TRUE(program.start());
  program.stop();
  const QString file = program.home().supportFolder() + "/data/bookmarks.data";
  const QByteArray garbage(4096, 'x');
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(garbage);
  }
  ASSERT_TRUE(program.start());
  EXPECT_EQ(answers.texts(), QStringList{"Error: Cannot retreive bookmark data."});
  EXPECT_TRUE(Main::exists());
  EXPECT_EQ(readAll(file), garbage);
}

namespace {

// What keeps the data from being written while the program starts, held as long as it lives.
class Damage {
 public:
  Damage() = default;
  explicit Damage(const QString& place, test::ReadOnlyPlace::Way way) : place_(std::in_place, place, way) {}
  // The data folder becomes a small disk with the files on it, full.
  static std::unique_ptr<Damage> fullDisk(const QString& folder) {
    auto damage = std::make_unique<Damage>();
    QMap<QString, QByteArray> files;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files)) files[fi.fileName()] = readAll(fi.filePath());
    damage->disk_.emplace(folder, 512 * 1024);
    if (!damage->disk_->mounted()) return damage;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
      QFile f(folder + "/" + it.key());
      if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size()) return damage;
    }
    damage->disk_->fill();
    return damage;
  }
  bool made() const { return place_ ? place_->made() : !disk_ || disk_->mounted(); }
  QString why() const { return place_ ? place_->why() : disk_ ? disk_->why() : QString(); }

 private:
  std::optional<test::SmallDisk> disk_;
  std::optional<test::ReadOnlyPlace> place_;
};

// A bookmarks file that cannot be written at a start, what the start says of it, what the
// database says when it refuses input, and how many of its records are listed.
struct UnwritableFile {
  const char* name;
  std::unique_ptr<Damage> (*damage)(const QString& file);
  const char* started;  // the start's alert; none where it is the one for data that can be read
  const char* why;
  int listed;
};

void PrintTo(const UnwritableFile& u, std::ostream* out) { *out << u.name; }

const UnwritableFile kUnwritableFiles[] = {
    {"NotADatabase",
     [](const QString& file) {
       QFile f(file);
       if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(QByteArray(4096, 'x'));
       return std::make_unique<Damage>();
     },
     "Error: Cannot retreive bookmark data.", "bookmarks.data: file is not a database", 0},
    {"AFolderInItsPlace",
     [](const QString& file) {
       QFile::remove(file);
       QDir().mkpath(file);
       return std::make_unique<Damage>();
     },
     "Error: Cannot retreive bookmark data.", "bookmarks.data: unable to open database file", 0},
    // SQLite opens such a file without a word, and refuses every write after.
    {"AReadOnlyFile",
     [](const QString& file) { return std::make_unique<Damage>(file, test::ReadOnlyPlace::Way::Fitting); }, nullptr,
     "bookmarks.data: the file is read-only", 2},
    // The files can be written, but SQLite cannot make the files it reads them through.
    {"AReadOnlyFolder",
     [](const QString& file) {
       return std::make_unique<Damage>(QFileInfo(file).path(), test::ReadOnlyPlace::Way::Permissions);
     },
     nullptr, "bookmarks.data: its folder is read-only", 2},
    {"AReadOnlyMountOfTheFolder",
     [](const QString& file) {
       return std::make_unique<Damage>(QFileInfo(file).path(), test::ReadOnlyPlace::Way::Mount);
     },
     nullptr, "bookmarks.data: its folder is read-only", 2},
    {"ADiskFullAtTheStart", [](const QString& file) { return Damage::fullDisk(QFileInfo(file).path()); }, nullptr,
     "bookmarks.data: the disk is full", 2},
};

class UnwritableBookmarksFile : public ::testing::TestWithParam<UnwritableFile> {};

// A home whose bookmarks view has one category "Kept" with two records, the program stopped.
void homeWithOneCategory(test::Program& program) {
  ASSERT_TRUE(program.start());
  Tabs::Swap("Bookmarks");
  ASSERT_TRUE(Dataflow::AddTable("Kept", "Bookmarks"));
  const QString table = Main::get().selectedTable();
  ASSERT_TRUE(Dataflow::InsertManual(table, "1", "http://127.0.0.1:1/", "One"));
  ASSERT_TRUE(Dataflow::InsertManual(table, "2", "http://127.0.0.1:2/", "Two"));
  program.stop();
}

// A list of two addresses in the home, to open with the program.
QString twoAddressList(test::Program& program) {
  QFile list(program.home().path() + "/list.txt");
  if (list.open(QIODevice::WriteOnly)) list.write("http://127.0.0.1:1/one\nhttp://127.0.0.1:1/two\n");
  return list.fileName();
}

}  // namespace

// A start whose bookmarks file cannot be written says so, with no word of damage to data that
// can be read, and lists what the file holds; it takes in nothing it cannot store and changes
// nothing: a list opened with it is refused with the reason, as are a new category and the
// deletion of a record or a category, and the file stays as it is.
TEST_P(UnwritableBookmarksFile, RefusesInputWithItsReason) {
  const UnwritableFile& u = GetParam();
  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_NO_FATAL_FAILURE(homeWithOneCategory(program));
  const QString file = program.home().supportFolder() + "/data/bookmarks.data";
  const auto held = u.damage(file);
  if (!held->made()) GTEST_SKIP() << held->why().toStdString();
  const QByteArray before = readAll(file);

  ASSERT_TRUE(program.start());
  ASSERT_EQ(answers.texts(), QStringList{u.started ? QString::fromUtf8(u.started) : Prompts::ReadOnlyText(u.why)});
  Main& main = Main::get();
  ASSERT_EQ(main.CategoryList->rowCount(), 1);
  ASSERT_TRUE(test::listFilled());
  EXPECT_EQ(main.BookmarkList->rowCount(), u.listed);
  const QString list = twoAddressList(program);
  AppWiring::Event_OpenDocument(list);
  ASSERT_TRUE(test::spinUntil([&] { return answers.count() == 2; })) << answers.texts().join(" / ").toStdString();
  EXPECT_EQ(answers.texts().last(), Prompts::NotWritableText("Nothing was taken in", u.why));
  EXPECT_FALSE(Dataflow::AddTable("New", "Bookmarks"));
  ASSERT_TRUE(test::spinUntil([&] { return answers.count() == 3; })) << answers.texts().join(" / ").toStdString();
  EXPECT_EQ(answers.texts().last(), Prompts::NotWritableText("The category was not made", u.why));
  // Nor is anything deleted: rows gone from the list would come back with the next refill.
  if (u.listed > 0) {
    main.BookmarkList->setRowSelected(0, true);
    Dataflow::DeleteMark(-1);
    ASSERT_TRUE(test::spinUntil([&] { return answers.count() == 4; })) << answers.texts().join(" / ").toStdString();
    EXPECT_EQ(answers.texts().last(), Prompts::NotWritableText("Nothing was deleted", u.why));
  }
  const int told = answers.count();
  Dataflow::DeleteTable(main.selectedTable());
  ASSERT_TRUE(test::spinUntil([&] { return answers.count() == told + 1; }))
      << answers.texts().join(" / ").toStdString();
  EXPECT_EQ(answers.texts().last(), Prompts::NotWritableText("The category was not deleted", u.why));
  EXPECT_EQ(main.CategoryList->rowCount(), 1);
  ASSERT_TRUE(test::listFilled());
  EXPECT_EQ(main.BookmarkList->rowCount(), u.listed);
  EXPECT_EQ(readAll(file), before);
  // Nothing of it went beside it either.
  EXPECT_EQ(QFileInfo(file + "-wal").size(), 0);
  program.stop();
}

INSTANTIATE_TEST_SUITE_P(Files, UnwritableBookmarksFile, testing::ValuesIn(kUnwritableFiles),
                         [](const testing::TestParamInfo<UnwritableFile>& info) {
                           return std::string(info.param.name);
                         });

// A structure file that can only be read still shows the categories, and bookmarks go on into
// them; only what changes the categories (a new one, a new name, a deletion) is refused, with the
// reason.
TEST(Startup, AReadOnlyStructureFileStillListsItsCategoriesAndTakesBookmarksIn) {
  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_NO_FATAL_FAILURE(homeWithOneCategory(program));
  const QString file = program.home().supportFolder() + "/data/bookmarks_hierarchy.data";
  const test::ReadOnlyPlace held(file);
  if (!held.made()) GTEST_SKIP() << held.why().toStdString();

  ASSERT_TRUE(program.start());
  EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(" / ").toStdString();
  Main& main = Main::get();
  ASSERT_EQ(main.CategoryList->rowCount(), 1);
  const QString list = twoAddressList(program);
  test::setAutoRetrieval(program, false);
  AppWiring::Event_OpenDocument(list);
  ASSERT_TRUE(test::spinUntil([&] { return Dataflow::CountRecords(main.selectedTable(), false) == 4; }));
  // The list is filled again between the window's turns once the batch has ended.
  EXPECT_TRUE(test::spinUntil([&] { return main.BookmarkList->rowCount() == 4; }));
  EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(" / ").toStdString();
  const QString why = "bookmarks_hierarchy.data: the file is read-only";
  EXPECT_FALSE(Dataflow::AddTable("New", "Bookmarks"));
  ASSERT_TRUE(test::spinUntil([&] { return answers.count() == 1; }));
  EXPECT_EQ(answers.texts().last(), Prompts::NotWritableText("The category was not made", why));
  Dataflow::RenameTable(main.selectedTable(), "Renamed");
  ASSERT_TRUE(test::spinUntil([&] { return answers.count() == 2; }));
  EXPECT_EQ(answers.texts().last(), Prompts::NotWritableText("The category was not renamed", why));
  Dataflow::DeleteTable(main.selectedTable());
  ASSERT_TRUE(test::spinUntil([&] { return answers.count() == 3; }));
  EXPECT_EQ(answers.texts().last(), Prompts::NotWritableText("The category was not deleted", why));
  ASSERT_EQ(main.CategoryList->rowCount(), 1);
  EXPECT_EQ(main.CategoryList->cell(0, 1), "Kept");
  EXPECT_EQ(Dataflow::CountRecords(main.selectedTable(), false), 4);
  program.stop();
}

// A long category selected at start-up shows the window with its first rows, and the rest
// follow in stored order, each once.
TEST(Startup, ALongCategoryShowsTheWindowBeforeItsListIsFull) {
  constexpr int kRecords = 9000;
  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_TRUE(program.start());
  Tabs::Swap("Bookmarks");
  ASSERT_TRUE(Dataflow::AddTable("Long", "Bookmarks"));
  const QString table = Main::get().selectedTable();
  ASSERT_TRUE(Dataflow::MaxDB()->begin());
  for (int i = 0; i < kRecords; ++i) {
    ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO " + table + " (fHandle, fTitle) VALUES (?, ?)",
                                           {QString::number(i), QString("Page %1").arg(i)}));
  }
  ASSERT_TRUE(Dataflow::MaxDB()->commit());
  program.stop();

  struct ShowSeen : QObject {
    int rows = -1;
    bool eventFilter(QObject* watched, QEvent* e) override {
      if (rows < 0 && e->type() == QEvent::Show && watched->objectName() == "Main") {
        rows = static_cast<Main*>(watched)->BookmarkList->rowCount();
      }
      return false;
    }
  } seen;
  qApp->installEventFilter(&seen);
  ASSERT_TRUE(program.start());
  qApp->removeEventFilter(&seen);
  EXPECT_GT(seen.rows, 0);
  EXPECT_LT(seen.rows, kRecords);
  // The rest is read between the event loop's turns.
  ASSERT_TRUE(test::listFilled());
  Main& main = Main::get();
  ASSERT_EQ(main.selectedTable(), table);
  ASSERT_EQ(main.BookmarkList->rowCount(), kRecords);
  for (int r = 0; r < kRecords; ++r) {
    ASSERT_EQ(main.BookmarkList->cellTag(r, 0).toString(), QString::number(r)) << "row " << r;
  }
  EXPECT_EQ(main.BookmarkList->cell(kRecords - 1, 0), QString("Page %1").arg(kRecords - 1));
}

// Damage that leaves no readable structure database ends in data error 1001, which ends
// the program with its own exit code for an error, not by a signal; the user's files stay as
// they were.
TEST(StartupDeathTest, NoReadableStructureDatabaseEndsWithDataError1001) {
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Case {
    const char* name;
    std::function<void(const QString& support)> damage;
  };
  const Case cases[] = {
      {"structure file is not a database",
       [](const QString& s) {
         QFile f(s + "/data/bookmarks_hierarchy.data");
         f.open(QIODevice::WriteOnly | QIODevice::Truncate);
         f.write(QByteArray(2048, 'z'));
       }},
      {"structure database without Categories",
       [](const QString& s) {
         QFile::remove(s + "/data/bookmarks_hierarchy.data");
         QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other-table");
         db.setDatabaseName(s + "/data/bookmarks_hierarchy.data");
         db.open();
         QSqlQuery(db).exec("CREATE TABLE Other (x text)");
         db.close();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Program program;
    {
      test::ModalAnswerer answers;
      ASSERT_TRUE(program.start());
      program.stop();
    }
    QSqlDatabase::removeDatabase("other-table");
    const QString support = program.home().supportFolder();
    c.damage(support);
    QMap<QString, QByteArray> before;
    for (const QFileInfo& fi : QDir(support).entryInfoList(QDir::Files)) before[fi.fileName()] = readAll(fi.filePath());
    EXPECT_EXIT(
        {
          test::ModalAnswerer answers(QString(), true);
          program.start();
          // Only reached if start-up did not end the program.
          std::_Exit(3);
        },
        testing::ExitedWithCode(1),
        "modal: Error MX1001\n\nSorry, There is an integrity problem with the bookmark data.\n"
        "This program will now quit.");
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
      EXPECT_EQ(readAll(support + "/" + it.key()), it.value()) << it.key().toStdString();
    }
    program.stop();
  }
}

namespace {

// A first start's data folder (or a folder above it) that cannot be written, and the folder and
// the cause its one message names.
struct UnwritableDataFolder {
  const char* name;
  // Lays out the home's folders as the case needs them and makes one of them refuse writing.
  std::unique_ptr<Damage> (*damage)(const QString& home, const QString& support);
  const char* folder;  // relative to the home
  const char* why;
};

void PrintTo(const UnwritableDataFolder& u, std::ostream* out) { *out << u.name; }

std::unique_ptr<Damage> emptyDataFolder(const QString& support, test::ReadOnlyPlace::Way way) {
  QDir().mkpath(support + "/data");
  return std::make_unique<Damage>(support + "/data", way);
}

const UnwritableDataFolder kUnwritableDataFolders[] = {
    {"AnEmptyDataFolderByPermissions",
     [](const QString&, const QString& support) {
       return emptyDataFolder(support, test::ReadOnlyPlace::Way::Permissions);
     },
     ".local/share/Zol Tarnquill/data", "it is read-only"},
    {"AnEmptyDataFolderMountedReadOnly",
     [](const QString&, const QString& support) { return emptyDataFolder(support, test::ReadOnlyPlace::Way::Mount); },
     ".local/share/Zol Tarnquill/data", "it is on a file system mounted read-only"},
    {"TheDataHomeReadOnly",
     [](const QString& home, const QString&) {
       return std::make_unique<Damage>(home + "/.local/share", test::ReadOnlyPlace::Way::Permissions);
     },
     ".local/share", "it is read-only"},
    {"TheDataHomeMissingInAReadOnlyFolder",
     [](const QString& home, const QString&) {
       QDir(home + "/.local/share").removeRecursively();
       return std::make_unique<Damage>(home + "/.local", test::ReadOnlyPlace::Way::Permissions);
     },
     ".local", "it is read-only"},
    {"AFileInPlaceOfTheDataFolder",
     [](const QString&, const QString& support) {
       QDir().mkpath(support);
       QFile f(support + "/data");
       if (f.open(QIODevice::WriteOnly)) f.write("not a folder");
       return std::make_unique<Damage>();
     },
     ".local/share/Zol Tarnquill/data", "it is not a folder"},
    {"AFullDisk",
     [](const QString&, const QString& support) {
       QDir().mkpath(support);
       return Damage::fullDisk(support);
     },
     ".local/share/Zol Tarnquill", "the disk is full"},
};

class UnwritableDataFolderDeathTest : public ::testing::TestWithParam<UnwritableDataFolder> {};

}  // namespace

// A first start whose data cannot be made, since the folder that would hold it (or the one it
// would be made in) cannot be written, says so once, naming that folder and the cause, and ends
// as the data errors do; nothing is left behind.
TEST_P(UnwritableDataFolderDeathTest, IsNamedOnceWithItsCauseBeforeTheEnd) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const UnwritableDataFolder& u = GetParam();
  test::Program program;
  const QString home = program.home().path();
  const auto held = u.damage(home, program.home().supportFolder());
  if (!held->made()) GTEST_SKIP() << held->why().toStdString();
  const auto entries = [&] {
    QStringList all;
    QDirIterator it(home + "/.local", QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) all << it.next();
    return all;
  };
  const QStringList before = entries();
  // The dying child writes the texts of its alerts here as they come.
  const QByteArray log = (home + "/alerts.log").toLocal8Bit();
  EXPECT_EXIT(
      {
        if (!std::freopen(log.constData(), "w", stderr)) std::_Exit(4);
        std::setvbuf(stderr, nullptr, _IONBF, 0);
        test::ModalAnswerer answers(QString(), true);
        program.start();
        std::_Exit(3);
      },
      testing::ExitedWithCode(1), "");
  const QByteArray alerts = readAll(QString::fromLocal8Bit(log));
  const QString text = Prompts::UnwritableFolderText(home + "/" + u.folder, QString::fromUtf8(u.why));
  EXPECT_EQ(alerts.count("modal: "), 1) << alerts.toStdString();
  EXPECT_TRUE(alerts.contains("modal: " + text.toUtf8() + "\n")) << alerts.toStdString();
  EXPECT_EQ(entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Folders, UnwritableDataFolderDeathTest, testing::ValuesIn(kUnwritableDataFolders),
                         [](const testing::TestParamInfo<UnwritableDataFolder>& info) {
                           return std::string(info.param.name);
                         });
