// The preferences window's ways to fill and to empty the program: the browser bookmark import
// with real bookmarks files (XML, binary made by the real plistutil, and broken ones), the
// sample list, restoring the default preferences and the master reset with the restart
// replaced, and the cookie-policy sheet.

#include "app/Dataflow.h"
#include "platform/Restart.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/support/Modal.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/SettingsControls.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Reentry.h"
#include "ui/chrome/Revertlet.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/TabPanel.h"
#include "ui/dialogs/Collections.h"
#include "ui/dialogs/Messages.h"
#include "ui/dialogs/Messenger.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/CookieSheet.h"
#include "ui/prefs/Settings.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <sys/stat.h>

using namespace zol;
using test::clickOn;
using test::ctrl;
using test::S;
using test::spinUntil;

namespace {

// One entry of a collection: an address, or a sub-folder with entries of its own.
struct Entry {
  // Read only when folder is false; bookmarks() leaves it out for a sub-folder, so such an entry
  // can pass anything here.
  QString url;
  bool folder = false;
  // Addresses of the sub-folder's own leaves, one level deep. Ignored unless folder is true.
  QStringList inside = {};
};
// A top-level collection; a null title leaves the key out, children false leaves "Children" out.
struct Folder {
  // Null and empty differ: bookmarks() tests isNull(), so QString() drops the "Title" key while an
  // empty but non-null title would still write the key with an empty string.
  QString title;
  // When false, entries are never looked at, so the collection is a dict with a title and a type
  // and no array at all, which is not the same as an empty array.
  bool children = true;
  std::vector<Entry> entries = {};
};

// Titles and addresses go into XML text, so markup characters must be escaped or the file would no
// longer parse. For example, Bob's "Links" & <more> turns into Bob's &quot;Links&quot; &amp;
// &lt;more&gt;, and a reader must give back the first form.
QString x(const QString& text) { return text.toHtmlEscaped(); }

// One bookmark as a dict. The page title stands before URLString and is the same for every leaf,
// so an import that took the wrong string would store "A page" instead of an address. Leaves of a
// sub-folder get the same indentation as direct ones, since white space between the elements has
// no meaning in a property list.
QByteArray leaf(const QString& url) {
  return ("\t\t\t\t<dict>\n\t\t\t\t\t<key>URIDictionary</key>\n\t\t\t\t\t<dict>\n\t\t\t\t\t\t<key>title</key>\n"
          "\t\t\t\t\t\t<string>A page</string>\n\t\t\t\t\t</dict>\n\t\t\t\t\t<key>URLString</key>\n"
          "\t\t\t\t\t<string>" + x(url) + "</string>\n\t\t\t\t\t<key>WebBookmarkType</key>\n"
          "\t\t\t\t\t<string>WebBookmarkTypeLeaf</string>\n\t\t\t\t</dict>\n")
      .toUtf8();
}

// A bookmarks file as the browser writes it: a top-level dict whose "Children" are the collections.
QByteArray bookmarks(const std::vector<Folder>& folders) {
  QByteArray out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n\t<key>Children</key>\n"
      "\t<array>\n";
  for (const Folder& f : folders) {
    out += "\t\t<dict>\n";
    // "Children" is written before "Title" in a collection. The test with the file cut short
    // depends on that order: a cut among the entries loses the title.
    if (f.children) {
      out += "\t\t\t<key>Children</key>\n\t\t\t<array>\n";
      for (const Entry& e : f.entries) {
        if (!e.folder) {
          out += leaf(e.url);
          continue;
        }
        // A sub-folder sits in the same array as the leaves but carries "Children" and "Title" and
        // no URLString of its own. Its leaves are one level further down, where the import is
        // expected not to look.
        out += "\t\t\t\t<dict>\n\t\t\t\t\t<key>Children</key>\n\t\t\t\t\t<array>\n";
        for (const QString& inner : e.inside) out += leaf(inner);
        out += "\t\t\t\t\t</array>\n\t\t\t\t\t<key>Title</key>\n\t\t\t\t\t<string>Sub</string>\n\t\t\t\t</dict>\n";
      }
      out += "\t\t\t</array>\n";
    }
    // Only a null title skips the key, which gives the picker a collection without a name.
    if (!f.title.isNull()) out += "\t\t\t<key>Title</key>\n\t\t\t<string>" + x(f.title).toUtf8() + "</string>\n";
    out += "\t\t\t<key>WebBookmarkType</key>\n\t\t\t<string>WebBookmarkTypeList</string>\n\t\t</dict>\n";
  }
  out += "\t</array>\n\t<key>Title</key>\n\t<string></string>\n\t<key>WebBookmarkFileVersion</key>\n"
         "\t<integer>1</integer>\n</dict>\n</plist>\n";
  return out;
}

// The same property list in binary form, made by the real plistutil.
QByteArray binary(const QByteArray& xml) {
  // The directory and both files in it go away when the function returns; the result has been read
  // into memory by then.
  QTemporaryDir dir;
  test::writeBytes(dir.path() + "/in.plist", xml);
  QProcess tool;
  tool.start("plistutil", {"-i", dir.path() + "/in.plist", "-o", dir.path() + "/out.plist", "-f", "bin"});
  // A tool that is not installed, hangs past the limit or reports an error gives an empty array
  // instead of a failure here. Callers notice it through the missing "bplist" start or through a
  // picker without rows.
  if (!tool.waitForFinished(test::kHangMs) || tool.exitCode() != 0) return {};
  return test::readBytes(dir.path() + "/out.plist");
}

// The categories as display name and table, in their order.
QStringList categories() {
  QStringList out;
  // The order by Connector puts the newest category last in these tests, which is why the import
  // test can look at cats.last(). Categories live in the MAXDBTables database, while the records
  // of each table are in MaxDB.
  auto rs = Dataflow::MAXDBTables()->select("SELECT Display, Connector, Special FROM Categories ORDER BY Connector");
  // A null record set is treated like one without rows, so a failed query reads as "no
  // categories".
  for (; rs && !rs->eof(); rs->moveNext()) {
    // One line per category, such as "Safari|Table_1|Bookmarks", so that a test can compare name,
    // table and kind in one go.
    out << rs->idxField(0).toString() + "|Table_" + rs->idxField(1).toString() + "|" + rs->idxField(2).toString();
  }
  return out;
}

// The addresses of one table in the order of their rowid, which for rows that are only appended is
// the order of insertion. The table name is pasted into the SQL as it is, so pass only names built
// as "Table_" and a number.
QStringList addresses(const QString& table) {
  QStringList out;
  auto rs = Dataflow::MaxDB()->select("SELECT fAddress FROM " + table + " ORDER BY rowid");
  for (; rs && !rs->eof(); rs->moveNext()) out << rs->idxField(0).toString();
  return out;
}

// Gives -1 when the query brings no result, so that an expected 0 proves the table is there and
// empty and not merely absent.
int recordCount(const QString& table) {
  auto rs = Dataflow::MaxDB()->select("SELECT COUNT(*) FROM " + table);
  return rs && !rs->eof() ? rs->idxField(0).toInt() : -1;
}

// The picker's rows with their tick, such as "x BookmarksBar" when ticked and "- BookmarksBar"
// when not; a row without a title is just "x ". A closed picker gives the same empty list as an
// open one without rows, so wait for the picker with pressImport() before comparing.
QStringList pickerRows() {
  QStringList rows;
  if (!Collections::exists()) return rows;
  const ListBox* list = Collections::get().Collist;
  for (int i = 0; i < list->rowCount(); ++i) rows << (list->cellCheck(i, 0) ? "x " : "- ") + list->cell(i, 0);
  return rows;
}

// A click on a picker row's check box, through the window.
void clickTick(ListBox* list, int row) {
  // The position of the check box belongs to the style, so it is asked for instead of being
  // assumed. The option needs the row's rectangle, which visualRect() gives in viewport
  // coordinates; the answer is in the same coordinates, and the click therefore goes to the
  // viewport and not to the list.
  QStyleOptionViewItem opt;
  opt.initFrom(list->viewport());
  opt.rect = list->visualRect(list->model()->index(row, 0));
  // Without this feature the style reserves no room for an indicator and there would be no box to
  // aim at.
  opt.features = QStyleOptionViewItem::HasCheckIndicator;
  const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
  test::input::click(list->viewport(), box.center());
}

// A screen reader's toggle of a picker row, as it reaches the row on the accessibility bus.
void toggleAsScreenReader(ListBox* list, int row) {
  // Switches accessibility on by hand, since a test run need not have a screen reader attached.
  QAccessible::setActive(true);
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
  // Each step may give null, and the null is passed on to the assertion below, so a missing
  // interface fails the test with the row number instead of crashing it.
  QAccessibleInterface* cell = table && table->tableInterface() ? table->tableInterface()->cellAt(row, 0) : nullptr;
  QAccessibleActionInterface* actions = cell ? cell->actionInterface() : nullptr;
  // An assertion in a helper leaves only the helper. The calling test runs on, and its own checks
  // of the ticks then fail as well.
  ASSERT_TRUE(actions && actions->actionNames().contains(QAccessibleActionInterface::toggleAction())) << row;
  actions->doAction(QAccessibleActionInterface::toggleAction());
}

// The program started afresh, its preferences window shown and activated, retrieval off so
// that imported addresses are stored at once, without the network.
class SetupPages : public ::testing::Test {
 protected:
  // The restart is replaced before the program starts, so no reset in a test can launch a second
  // program or end the test process. If an assertion here fails, the test body is skipped but
  // TearDown() still runs and puts the real restart back.
  void SetUp() override {
    saved_ = platform::restart();
    // The first function stands for the launch of the new program, the second for the end of this
    // one. The launch notes at that very moment whether the preferences file exists, which is how
    // the tests prove the order "remove, then launch". An empty launches_ means that no launch was
    // tried.
    platform::restart() = {[this] {
                             launches_ << QFileInfo::exists(test::prefsPath());
                             return true;
                           },
                           [this] { ++ends_; }};
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(test::loaderDone());
    Main::get().Dryswitch->setValue(false);
    test::bringToFront();
  }
  void TearDown() override {
    // A test that stopped at a failed assertion may have left the picker open; it is closed while
    // the program behind it is still there.
    if (Collections::exists()) Collections::get().close();
    // The replaced functions hold a pointer to this fixture, so they must be gone before it is
    // destroyed.
    platform::restart() = saved_;
  }

  // Lies under the home folder of the test's own program, so the bookmarks of whoever runs the
  // tests are not involved.
  QString safariFolder() { return program_.home().path() + "/Library/Safari"; }
  // Makes the folder if needed and replaces an earlier file's bytes. The path must not hold a FIFO
  // or a link at that time, or the bytes would go into the pipe or to the link's target.
  void putBookmarks(const QByteArray& bytes) {
    QDir().mkpath(safariFolder());
    test::writeBytes(safariFolder() + "/Bookmarks.plist", bytes);
  }
  // Shows the Initial Setup page of the import and the sample list.
  void showImportPage() {
    test::showSection("ToolInitial");
    test::showInitialPage(2);
  }
  // The General section's "Defaults" tab, where the reset buttons are.
  void showDefaultsTab() {
    test::showSection("ToolGeneral");
    // Index 3 is the tab that the button for restoring the defaults must bring up as well, as
    // RestoreDefaultsShowsTheDefaultsTabFromAnySection checks.
    test::showTab("TabPanel2", 3);
  }
  // Presses "Import" and waits for the picker.
  void pressImport() {
    // Imports from the browser chosen in the list, which is Safari unless a test picks another.
    // The wait is needed because the picker may appear some turns of the event loop after the
    // click. A timeout ends only this helper, so the test goes on to its own checks.
    showImportPage();
    clickOn("BevelButton7");
    ASSERT_TRUE(spinUntil([] { return Collections::exists() && Collections::get().isVisible(); }));
  }

  test::PrefsProgram program_;
  platform::Restart saved_;
  QList<bool> launches_;  // whether the preferences file was still there at each launch
  // Counts the calls that would have ended the program. The process lives on, so that a test can
  // look at the files and windows left behind.
  int ends_ = 0;
};

const std::vector<Folder> kFixture = {
    {"BookmarksBar",
     true,
     {{"http://a.example/"},
      {"feed://news.example/rss"},
      {""},
      {"", true, {"http://deep.example/"}},
      {"http://b.example/"},
      {"FEED://loud.example/rss"}}},
    {"BookmarksMenu", true, {{"http://c.example/"}}},
    {"Bob's \"Links\" & <more>", false},
    {QString(), true, {{"http://d.example/"}}},
    {"Only feeds", true, {{"feed://e.example/"}}},
};

}  // namespace

TEST_F(SetupPages, BrowserListNamesThirteenBrowsersWithSafariChosen) {
  auto* menu = ctrl<QComboBox>("PopupMenu1");
  QStringList items;
  for (int i = 0; i < menu->count(); ++i) items << menu->itemText(i);
  EXPECT_EQ(items, (QStringList{"AOL Browser", "Butler", "Camino", "Firefox", "iCab", "Internet Explorer", "Lynx",
                                "OmniWeb", "Opera", "Mozilla", "Netscape", "Real Player", "Safari"}));
  // Counted from 0, so 12 is the last of the thirteen names. The next test picks its browsers by
  // the same positions.
  EXPECT_EQ(menu->currentIndex(), 12);
}

TEST_F(SetupPages, AnotherBrowserOnlyShowsTheOnlySafariMessage) {
  // A file that could be imported is in place, so the refusal can come only from the browser
  // chosen.
  putBookmarks(bookmarks(kFixture));
  // First, middle and last but one: "AOL Browser", "Firefox" and "Real Player", the last of them
  // directly before Safari.
  for (int index : {0, 3, 11}) {
    // Made anew in each round, so that the count of 1 below belongs to this browser alone.
    test::ModalAnswerer answers;
    showImportPage();
    test::chooseItem(ctrl<QComboBox>("PopupMenu1"), index);
    clickOn("BevelButton7");
    // The message is part of the running import. Only when that has ended is it certain that no
    // second message and no picker will follow.
    ASSERT_TRUE(spinUntil([] { return !Reentry::running(&S(), "Import"); })) << index;
    ASSERT_EQ(answers.count(), 1) << index;
    EXPECT_TRUE(answers.texts()[0].contains("Only Safari is Supported now.")) << answers.texts()[0].toStdString();
    EXPECT_TRUE(answers.texts()[0].contains("you can try to drag the URL")) << answers.texts()[0].toStdString();
    EXPECT_FALSE(Collections::exists());
  }
}

// The same collections from an XML file and from its binary form.
TEST_F(SetupPages, ImportListsTheCollectionsTickedAndTakesInTheirAddresses) {
  const QByteArray xml = bookmarks(kFixture);
  const QByteArray bin = binary(xml);
  // Catches a failed plistutil, which would otherwise have the second round import an empty file.
  ASSERT_TRUE(bin.startsWith("bplist"));
  for (const QByteArray& file : {xml, bin}) {
    SCOPED_TRACE(file.startsWith("bplist") ? "binary" : "XML");
    putBookmarks(file);
    test::ModalAnswerer answers;
    pressImport();
    EXPECT_EQ(pickerRows(), (QStringList{"x BookmarksBar", "x BookmarksMenu", "x Bob's \"Links\" & <more>", "x ",
                                         "x Only feeds"}));
    // Both rounds run in one program and the first round's category stays. Round one goes from 0
    // to 1 category and expects Table_1, round two from 1 to 2 and expects Table_2.
    const int before = static_cast<int>(categories().size());
    test::input::click(Collections::get().pImport);
    // The picker is gone and the category is made by the time the click returns; the addresses may
    // come later, so they are waited for further down.
    EXPECT_FALSE(Collections::exists());
    const QStringList cats = categories();
    ASSERT_EQ(cats.size(), before + 1);
    const QString table = "Table_" + QString::number(before + 1);
    EXPECT_EQ(cats.last(), "Safari|" + table + "|Bookmarks");
    EXPECT_EQ(Main::get().selectedTable(), table);
    // Feeds, empty addresses and what lies in a sub-folder are left out; the rest in file order.
    const QStringList expected{"http://a.example/", "http://b.example/", "http://c.example/", "http://d.example/"};
    // The wait looks at the number of addresses alone; the comparison after it checks their text
    // and order. From the first collection a and b remain, then c and d from the second and the
    // fourth.
    EXPECT_TRUE(spinUntil([&] { return addresses(table).size() == expected.size(); }));
    EXPECT_EQ(addresses(table), expected);
    EXPECT_EQ(answers.count(), 0) << answers.texts().join(" | ").toStdString();
    // The bookmarks file is only read: nothing is written beside it or into it.
    EXPECT_EQ(QDir(safariFolder()).entryList(QDir::Files), QStringList{"Bookmarks.plist"});
    EXPECT_EQ(test::readBytes(safariFolder() + "/Bookmarks.plist"), file);
  }
}

// A row unticked by a click on its box or by a screen reader's toggle is left out alike.
TEST_F(SetupPages, OnlyTheTickedCollectionsCount) {
  putBookmarks(bookmarks(kFixture));
  const struct {
    const char* how;
    void (*untick)(ListBox*, int);
  } ways[] = {{"click", clickTick}, {"screen reader", toggleAsScreenReader}};
  // Number of categories made so far. The second way imports the same file into the same program,
  // so its addresses go to Table_2.
  int made = 0;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    pressImport();
    ListBox* list = Collections::get().Collist;
    // Row 0 holds a and b, row 3 holds d. Of the rows still ticked, 2 has no entries and 4 only a
    // feed, so c from row 1 is the single address left.
    way.untick(list, 0);
    way.untick(list, 3);
    EXPECT_FALSE(list->cellCheck(0, 0));
    EXPECT_TRUE(list->cellCheck(1, 0));
    EXPECT_FALSE(list->cellCheck(3, 0));
    test::input::click(Collections::get().pImport);
    const QString table = "Table_" + QString::number(++made);
    EXPECT_TRUE(spinUntil([&] { return addresses(table).size() == 1; }));
    EXPECT_EQ(addresses(table), QStringList{"http://c.example/"});
  }
}

// Files the import cannot use open the picker with what could be read, and say nothing.
TEST_F(SetupPages, BadBookmarksFilesOpenAPickerWithoutMessage) {
  const QByteArray good = bookmarks(kFixture);
  struct Case {
    const char* what;
    // No value means that no file is written, while an empty array means a file of zero bytes. The
    // two are separate cases.
    std::optional<QByteArray> bytes;
    QStringList rows;
  };
  const std::vector<Case> cases = {
      {"missing", std::nullopt, {}},
      {"empty", QByteArray(), {}},
      {"no property list", "just some words\nand more\n", {}},
      {"binary but broken", QByteArray("bplist00") + QByteArray(64, '\x07'), {}},
      {"no dict line", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<array/>\n</plist>\n", {}},
      // The second collection's title comes after its entries: it is cut off.
      {"cut short in the second collection", good.left(good.indexOf("http://c.example/")), {"x BookmarksBar", "x "}},
      {"children not an array",
       "<plist>\n<dict>\n\t<key>Children</key>\n\t<string>none</string>\n</dict>\n</plist>\n", {}},
      {"collections that are no dictionaries",
       "<plist>\n<dict>\n\t<key>Children</key>\n\t<array>\n\t\t<string>a</string>\n\t\t<integer>2</integer>\n"
       "\t</array>\n</dict>\n</plist>\n",
       {"x ", "x "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes away the file of the round before, so that a case without bytes really finds none.
    // Where there is nothing to remove, the call just returns false.
    QFile::remove(safariFolder() + "/Bookmarks.plist");
    if (c.bytes) putBookmarks(*c.bytes);
    test::ModalAnswerer answers;
    pressImport();
    // An entry that gives no title still makes a row, shown as "x ". That is why the two
    // collections that are no dictionaries appear as two nameless ticked rows.
    EXPECT_EQ(pickerRows(), c.rows);
    EXPECT_EQ(answers.count(), 0) << answers.texts().join(" | ").toStdString();
    // Closed without pressing its import button, so no category may have come into being, not even
    // for the rows that could be read.
    Collections::get().close();
    EXPECT_TRUE(categories().isEmpty());
  }
}

// A binary file of a few bytes whose arrays each name the one before twice, a FIFO or a device:
// the picker opens empty at once, and nothing is left in the browser's folder.
TEST_F(SetupPages, AFileThatWouldHoldTheImportOpensAnEmptyPickerAtOnce) {
  // Object 0 is an empty array at offset 8, right after the header. Objects 1 to 39 take three
  // bytes each: an array marker with a count of two, then the number of the object before, twice.
  // Written out in full, object i would hold 2 to the power i copies of object 0, so the top one
  // would hold about 550 billion.
  QByteArray doubling = "bplist00";
  QByteArray offsets;
  offsets += char(doubling.size());
  doubling += char(0xa0);
  // Offsets and object numbers must fit into one byte each. Object 1 starts at 9, object 2 at 12
  // and object 39 at 123, so 40 objects stay well within that.
  for (int i = 1; i < 40; ++i) {
    offsets += char(doubling.size());
    doubling += char(0xa2);
    doubling += char(i - 1);
    doubling += char(i - 1);
  }
  QByteArray trailer(32, '\0');
  // The trailer of a binary property list: one byte per offset, one byte per object number, 40
  // objects, and object 39 as the top one. The wider fields are big-endian, so setting their last
  // byte is enough for values this small.
  trailer[6] = 1;
  trailer[7] = 1;
  trailer[15] = 40;
  trailer[23] = 39;
  // Where the offset table begins: 8 + 1 + 39 * 3 = 126. It must be read before the table is
  // appended on the next line. With 40 bytes of offsets and 32 of trailer the whole file has 198
  // bytes.
  trailer[31] = char(doubling.size());
  doubling += offsets + trailer;
  const QString file = safariFolder() + "/Bookmarks.plist";
  for (const char* kind : {"doubling arrays", "fifo", "device"}) {
    SCOPED_TRACE(kind);
    // The path must be free, since neither mkfifo() nor a link replaces an existing file. Removing
    // a link takes away the link itself and not the device it names.
    QFile::remove(file);
    QDir().mkpath(safariFolder());
    if (QByteArray(kind) == "fifo") {
      ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (QByteArray(kind) == "device") {
      ASSERT_TRUE(QFile::link("/dev/zero", file));
    } else {
      putBookmarks(doubling);
    }
    test::ModalAnswerer answers;
    pressImport();
    // Unguarded, the FIFO would wait for a writer, the device and the arrays would never end.
    EXPECT_EQ(pickerRows(), QStringList());
    EXPECT_EQ(answers.count(), 0) << answers.texts().join(" | ").toStdString();
    Collections::get().close();
    // System is needed for the listing to show a FIFO or a device, and Hidden would bring up a
    // temporary file whose name starts with a dot.
    EXPECT_EQ(QDir(safariFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{"Bookmarks.plist"});
  }
}

// The category is made as soon as the import is pressed, whether or not any address turns up. The
// message about data that could not be processed comes once for all three collections together.
TEST_F(SetupPages, TickedCollectionsWithoutAddressesStillMakeSafariAndSayDroppedNil) {
  // Three ways to have nothing to import: no "Children" key, entries that are all left out, and an
  // address that lies only in a sub-folder.
  putBookmarks(bookmarks({{"No children", false}, {"Only feeds", true, {{"feed://e.example/"}, {""}}},
                          {"Only a folder", true, {{"", true, {"http://deep.example/"}}}}}));
  test::ModalAnswerer answers;
  pressImport();
  test::input::click(Collections::get().pImport);
  EXPECT_EQ(categories(), QStringList{"Safari|Table_1|Bookmarks"});
  ASSERT_TRUE(spinUntil([&] { return answers.count() == 1; }));
  EXPECT_TRUE(answers.texts()[0].contains("The data you entered could not be processed."));
  // Zero and not -1: the table exists, without records.
  EXPECT_EQ(recordCount("Table_1"), 0);
}

TEST_F(SetupPages, TenThousandAddressesAreAllTakenIn) {
  Folder big{"Everything", true};
  // The addresses are numbered, so the first and the last stored one show that the file's order
  // was kept.
  for (int i = 0; i < 10000; ++i) big.entries.push_back({QString("http://site%1.example/").arg(i)});
  putBookmarks(binary(bookmarks({big})));
  QElapsedTimer clock;
  clock.start();
  pressImport();
  EXPECT_EQ(pickerRows(), QStringList{"x Everything"});
  test::input::click(Collections::get().pImport);
  // Allows a minute in place of the usual limit. The time measured is only printed, never checked,
  // so a slow machine does not fail the test by it.
  ASSERT_TRUE(spinUntil([] { return recordCount("Table_1") == 10000; }, 60000)) << recordCount("Table_1");
  const QStringList stored = addresses("Table_1");
  EXPECT_EQ(stored.first(), "http://site0.example/");
  EXPECT_EQ(stored.last(), "http://site9999.example/");
  std::cout << "10,000 addresses read and stored in " << clock.elapsed() << " ms\n";
}

TEST_F(SetupPages, PrepopulateMakesASampleCategoryOfSixtyEachTime) {
  const QString sample = Settings::SampleList();
  // The lines are separated by a carriage return. One at the very end would count as a 61st, empty
  // line, so the sizes below also prove that there is none.
  const QStringList lines = sample.split('\r');
  EXPECT_EQ(lines.size(), 60);
  // A set drops repeated lines, so a size of 60 means that all of them differ.
  EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), 60);
  for (const QString& line : lines) {
    EXPECT_FALSE(line.isEmpty());
    EXPECT_FALSE(line.contains("://")) << line.toStdString();
    EXPECT_EQ(line, line.trimmed());
  }
  // Starts from another tab, so that finding a bookmarks tab active afterwards is the work of the
  // button.
  Tabs::Swap("Downloads");
  showImportPage();
  // The second press must make Table_2 with 60 records of its own and not add to Table_1.
  for (int round = 1; round <= 2; ++round) {
    clickOn("BevelButton6");
    EXPECT_TRUE(Tabs::isBookmarks(Tabs::Active()));
    const QString table = "Table_" + QString::number(round);
    EXPECT_EQ(Main::get().selectedTable(), table);
    ASSERT_TRUE(spinUntil([&] { return recordCount(table) == 60; })) << recordCount(table);
  }
  EXPECT_EQ(categories(), (QStringList{"Sample|Table_1|Bookmarks", "Sample|Table_2|Bookmarks"}));
}

// Restore defaults and the master reset, with the restart replaced by the fixture.

TEST_F(SetupPages, RestoreDefaultsShowsTheDefaultsTabFromAnySection) {
  for (const char* section : {"ToolNetwork", "ToolInitial", "ToolGeneral"}) {
    test::showSection("ToolGeneral");
    // Tab 0 is chosen first in every round; otherwise the 3 expected below could be left over from
    // the round before. The loop includes the General section itself, where only the tab has to
    // change.
    test::showTab("TabPanel2", 0);
    test::showSection(section);
    clickOn("PushButton9");
    EXPECT_EQ(S().TBItem, "ToolGeneral");
    EXPECT_EQ(S().windowTitle(), "General Settings");
    EXPECT_EQ(ctrl<TabPanel>("TabPanel2")->Value(), 3);
  }
}

TEST_F(SetupPages, TheSampleRevertButtonOnlyExplainsItself) {
  test::ModalAnswerer answers;
  showDefaultsTab();
  clickOn("Revertlet6");
  ASSERT_EQ(answers.count(), 1);
  EXPECT_TRUE(answers.texts()[0].contains("This is a sample of a revert to default button."));
}

TEST_F(SetupPages, CancelOnEitherQuestionChangesNothing) {
  for (const char* button : {"BevelButton17", "BevelButton19"}) {
    SCOPED_TRACE(button);
    // Read before the question is asked, because a reset that goes ahead turns the caption into
    // "Restarting...".
    const QString caption = ctrl<QPushButton>(button)->text();
    test::ModalAnswerer answers("Cancel");
    showDefaultsTab();
    clickOn(button);
    // The checks must wait until the guarded run is over, or they would pass simply because
    // nothing had happened yet. Both buttons run under the same name, "Restore defaults".
    ASSERT_TRUE(spinUntil([] { return !Reentry::running(&S(), "Restore defaults"); }));
    ASSERT_EQ(answers.count(), 1);
    EXPECT_TRUE(answers.texts()[0].contains("Are You Sure?"));
    EXPECT_EQ(ctrl<QPushButton>(button)->text(), caption);
    EXPECT_TRUE(QFileInfo::exists(test::prefsPath()));
    EXPECT_TRUE(QFileInfo::exists(program_.home().supportFolder() + "/data/bookmarks.data"));
    EXPECT_TRUE(Dataflow::MaxDB()->isConnected());
    EXPECT_TRUE(launches_.isEmpty());
    EXPECT_EQ(ends_, 0);
  }
}

TEST_F(SetupPages, RestoreDefaultPreferencesRemovesOnlyThePreferencesFileAndRestarts) {
  // A category of the test's own, to show later that the databases were left alone.
  ASSERT_TRUE(Dataflow::AddTable("Kept", "Bookmarks"));
  test::ModalAnswerer answers("I'm Sure");
  QElapsedTimer clock;
  clock.start();
  showDefaultsTab();
  clickOn("BevelButton17");
  ASSERT_TRUE(spinUntil([this] { return ends_ == 1; }));
  ASSERT_EQ(answers.count(), 1);
  EXPECT_TRUE(answers.texts()[0].contains("Do you really want to restore all preferences?"));
  // The program waits a second before it restarts. The clock starts before the tab is shown, so
  // the figure includes the clicks and can only serve as a lower bound.
  EXPECT_GE(clock.elapsed(), 1000);
  EXPECT_EQ(ctrl<QPushButton>("BevelButton17")->text(), "Restarting...");
  EXPECT_EQ(launches_, QList<bool>{false});  // launched after the file was gone
  EXPECT_EQ(ends_, 1);
  EXPECT_FALSE(QFileInfo::exists(test::prefsPath()));
  // Bookmarks and categories stay.
  EXPECT_TRUE(QFileInfo::exists(program_.home().supportFolder() + "/data/bookmarks.data"));
  EXPECT_EQ(categories(), QStringList{"Kept|Table_1|Bookmarks"});
  // Nothing writes the preferences again afterwards.
  QTest::qWait(50);
  EXPECT_FALSE(QFileInfo::exists(test::prefsPath()));
}

// After "I'm Sure" the window goes on turning through the second before the restart: from the
// turn at which its button reads "Restarting..." the answered sheet is off the screen, and the
// end comes after that wait, still without saving.
TEST_F(SetupPages, RestoreDefaultPreferencesTakesTheSheetAwayBeforeItsWait) {
  // What one turn of the event loop saw: the sheet, the button's caption and the number of ends up
  // to then.
  struct Turn {
    bool sheetShown;
    bool restarting;
    int ends;
  };
  std::vector<Turn> turns;
  auto* button = ctrl<QPushButton>("BevelButton17");
  // With an interval of 0 it fires whenever the loop has dealt with its other events. It is
  // declared after turns, which its function fills, so it is destroyed first even if an assertion
  // leaves the test early.
  QTimer everyTurn;
  QObject::connect(&everyTurn, &QTimer::timeout, [&] {
    turns.push_back({Messenger::Win && Messenger::Win->isVisible(), button->text() == "Restarting...", ends_});
  });
  test::ModalAnswerer answers("I'm Sure");
  showDefaultsTab();
  everyTurn.start(0);
  clickOn("BevelButton17");
  ASSERT_TRUE(spinUntil([this] { return ends_ == 1; }));
  everyTurn.stop();
  ASSERT_EQ(answers.count(), 1);

  // The first turn that shows the new caption. Earlier turns may still see the sheet and are not
  // judged.
  const auto restarting = std::find_if(turns.begin(), turns.end(), [](const Turn& t) { return t.restarting; });
  ASSERT_NE(restarting, turns.end()) << "no turn of the event loop showed \"Restarting...\"";
  // An end already counted here would mean that the window never got to repaint between the answer
  // and the restart.
  EXPECT_EQ(restarting->ends, 0) << "the window first turned after the end";
  for (auto t = restarting; t != turns.end(); ++t) EXPECT_FALSE(t->sheetShown);
  EXPECT_EQ(launches_, QList<bool>{false});
  EXPECT_EQ(ends_, 1);
  EXPECT_FALSE(QFileInfo::exists(test::prefsPath()));
}

TEST_F(SetupPages, RestoreDefaultPreferencesWithoutTheRelaunchFolderOnlyEnds) {
  // With nothing there to launch, the reset must still remove the preferences and end the program;
  // an empty launches_ shows that no launch was tried.
  ASSERT_TRUE(QDir().rename(Settings::RelaunchFolder(), program_.resources() + "/Gone"));
  test::ModalAnswerer answers("I'm Sure");
  showDefaultsTab();
  clickOn("BevelButton17");
  ASSERT_TRUE(spinUntil([this] { return ends_ == 1; }));
  EXPECT_TRUE(launches_.isEmpty());
  EXPECT_EQ(ends_, 1);
  EXPECT_FALSE(QFileInfo::exists(test::prefsPath()));
}

TEST_F(SetupPages, MasterResetRemovesThePreferencesAndTheSupportFolderAndNothingElse) {
  const QString home = program_.home().path();
  const QString support = program_.home().supportFolder();
  // The user's own things beside the program's, and one reached through a link inside it.
  QDir().mkpath(home + "/.local/share/Other Program");
  // A neighbour of the support folder; the file in .config on the next line plays the same part
  // for the preferences.
  test::writeBytes(home + "/.local/share/Other Program/keep.txt", "mine");
  test::writeBytes(home + "/.config/other.conf", "mine");
  QDir().mkpath(home + "/Photos");
  test::writeBytes(home + "/Photos/photo.png", "mine");
  // Removing the support folder must delete this link and not follow it, or the photo would be
  // lost with it. The file written next is a plain one inside the folder and does go.
  ASSERT_TRUE(QFile::link(home + "/Photos", support + "/user/Photos"));
  test::writeBytes(support + "/user/notes.txt", "kept by the user in the program's folder");

  test::ModalAnswerer answers("I'm Sure");
  showDefaultsTab();
  clickOn("BevelButton19");
  // No waiting here: the master reset has run to its end when the click returns, unlike the
  // restoring of the preferences, which lets the event loop turn for a second first.
  ASSERT_EQ(answers.count(), 1);
  EXPECT_TRUE(
      answers.texts()[0].contains("Resseting Zol Tarnquill, will destroy all information entered, "
                                  "and reset all your preferences."));
  EXPECT_EQ(ctrl<QPushButton>("BevelButton19")->text(), "Restarting...");
  // Both databases are kept inside the folder that is removed, so their connections must not stay
  // open after the reset.
  EXPECT_FALSE(Dataflow::MaxDB()->isConnected());
  EXPECT_FALSE(Dataflow::MAXDBTables()->isConnected());
  EXPECT_FALSE(QFileInfo::exists(test::prefsPath()));
  EXPECT_FALSE(QFileInfo::exists(support));
  EXPECT_EQ(launches_, QList<bool>{false});
  EXPECT_EQ(ends_, 1);
  EXPECT_EQ(test::readBytes(home + "/.local/share/Other Program/keep.txt"), "mine");
  EXPECT_EQ(test::readBytes(home + "/.config/other.conf"), "mine");
  EXPECT_EQ(test::readBytes(home + "/Photos/photo.png"), "mine");
}

TEST_F(SetupPages, MasterResetOfALinkedSupportFolderRemovesOnlyTheLink) {
  // The support folder is a link to a folder of the user's.
  const QString home = program_.home().path();
  const QString support = program_.home().supportFolder();
  // The program has to stop before its support folder is exchanged, since it holds its databases
  // open there. It is started again once the link is in place.
  program_.stop();
  // The link can be made only when nothing is left at that path.
  QDir(support).removeRecursively();
  QDir().mkpath(home + "/Documents");
  test::writeBytes(home + "/Documents/letter.txt", "mine");
  ASSERT_TRUE(QFile::link(home + "/Documents", support));
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(test::loaderDone());
  test::bringToFront();

  test::ModalAnswerer answers("I'm Sure");
  showDefaultsTab();
  clickOn("BevelButton19");
  EXPECT_EQ(ends_, 1);
  // exists() follows a link and is false for one whose target is gone, so the link itself has to
  // be asked about separately.
  EXPECT_FALSE(QFileInfo(support).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(support));
  EXPECT_EQ(test::readBytes(home + "/Documents/letter.txt"), "mine");
  EXPECT_FALSE(QFileInfo::exists(test::prefsPath()));
}

// The cookie-policy sheet.

class CookieSheet : public SetupPages {
 protected:
  // The label in the preferences window that carries the current choice as a word. The sheet picks
  // its button from it on opening and writes it back on its own Save; the preferences file is not
  // touched until the window's Save.
  QLabel* word() { return ctrl<QLabel>("Sendkukis"); }
  // Checks with EXPECT because ASSERT cannot be used in a function that returns a value. The
  // reference is good only until the sheet closes, so call open() again for the next one.
  Cookiez& open() {
    test::showSection("ToolNetwork");
    test::showTab("Connections", 2);
    clickOn("BevelButton24");
    EXPECT_TRUE(Cookiez::exists());
    return Cookiez::get();
  }
  // Reads the file on disk anew at each call, so it shows what was really saved and not what the
  // window holds.
  QString stored() { return test::valueIn(test::readPairs(test::prefsPath()), "QVSendCookiesOption"); }
};

TEST_F(CookieSheet, OpensOverThePreferencesWindowAsLaidOut) {
  Cookiez& sheet = open();
  ASSERT_TRUE(spinUntil([&] { return sheet.isVisible(); }));
  EXPECT_EQ(sheet.sheetParent(), &S());
  EXPECT_TRUE(S().isVisible());
  EXPECT_EQ(sheet.size(), QSize(322, 368));
  const std::vector<std::pair<const char*, QRect>> places = {
      {"GroupBox1", {12, 14, 297, 312}},   {"ListBox1", {25, 89, 270, 198}},    {"BevelButton1", {26, 294, 49, 20}},
      {"BevelButton2", {81, 294, 49, 20}}, {"BevelButton3", {136, 294, 49, 20}}, {"PushButton1", {236, 337, 68, 20}},
      {"PushButton2", {160, 337, 68, 20}}, {"RadioButton1", {23, 47, 272, 16}},  {"RadioButton2", {23, 67, 272, 16}},
      {"RadioButton3", {23, 27, 272, 16}},
  };
  for (const auto& [name, place] : places) {
    QWidget* w = sheet.findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << name;
    // The places are meant relative to the sheet. A control may lie inside another one, so its
    // corner is mapped to the sheet before comparing.
    EXPECT_EQ(QRect(w->mapTo(&sheet, QPoint()), w->size()), place) << name;
  }
  QStringList rows;
  for (int i = 0; i < sheet.ListBox1->rowCount(); ++i) rows << sheet.ListBox1->cell(i, 0);
  EXPECT_EQ(rows, Cookiez::Websites());
  EXPECT_EQ(rows.size(), 4);
  // RadioButton2 cannot be clicked, yet a stored "All Except" still selects it, as the next test
  // shows.
  for (const char* name : {"BevelButton1", "BevelButton2", "BevelButton3", "RadioButton2"}) {
    EXPECT_FALSE(sheet.findChild<QWidget*>(name)->isEnabled()) << name;
  }
  EXPECT_EQ(sheet.RadioButton3->text(), "Always send cookies");
  EXPECT_EQ(sheet.RadioButton1->text(), "Send cookies to the following websites only:");
  EXPECT_EQ(sheet.RadioButton2->text(), "Send cookies to all websites except:");

  // The first row and every second one after it lie on the light colour unless selected.
  sheet.ListBox1->setListIndex(2);
  QCoreApplication::processEvents();
  const QImage shot = sheet.ListBox1->viewport()->grab().toImage();
  // The rows are 18 pixels high and each is sampled in its middle, at 9, 27, 45 and 63, close to
  // the right edge where the text does not reach. Only row 0 may show the light colour: 1 and 3
  // are the other kind and 2 is selected.
  EXPECT_EQ(QColor(shot.pixel(shot.width() - 5, 9)), Cache::OddColor);
  EXPECT_NE(QColor(shot.pixel(shot.width() - 5, 18 + 9)), Cache::OddColor);
  EXPECT_NE(QColor(shot.pixel(shot.width() - 5, 36 + 9)), Cache::OddColor);
  EXPECT_NE(QColor(shot.pixel(shot.width() - 5, 54 + 9)), Cache::OddColor);
  test::input::key(&sheet, Qt::Key_Escape);
  EXPECT_FALSE(Cookiez::exists());
}

// The word in the window chooses the button, and Save gives back the button's word.
TEST_F(CookieSheet, TheStoredWordChoosesTheButtonAndSaveWritesItsWord) {
  struct Case {
    const char* word;
    const char* selected;
    bool listEnabled;
    const char* saved;
  };
  // A word that names none of the choices, such as "Sometimes", falls back to RadioButton1, and
  // saving then replaces it with "Listed Only". The list of sites is enabled for every choice but
  // "Always".
  const Case cases[] = {
      {"Listed Only", "RadioButton1", true, "Listed Only"},
      {"Always", "RadioButton3", false, "Always"},
      {"All Except", "RadioButton2", true, "All Except"},
      {"Sometimes", "RadioButton1", true, "Listed Only"},
      {"", "RadioButton1", true, "Listed Only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    word()->setText(c.word);
    Cookiez& sheet = open();
    for (QRadioButton* b : {sheet.RadioButton1, sheet.RadioButton2, sheet.RadioButton3}) {
      // All three buttons are compared, so a second one left checked would fail as well.
      EXPECT_EQ(b->isChecked(), b->objectName() == c.selected) << b->objectName().toStdString();
    }
    EXPECT_EQ(sheet.ListBox1->isEnabled(), c.listEnabled);
    test::input::click(sheet.PushButton1);
    EXPECT_FALSE(Cookiez::exists());
    EXPECT_EQ(word()->text(), c.saved);
  }
}

TEST_F(CookieSheet, AChoiceIsStoredByTheWindowsSaveAndUndoneByItsCancel) {
  EXPECT_EQ(word()->text(), "Listed Only");
  // A radio button takes a click on its mark or caption, not on the blank beyond its caption.
  const auto mark = [](QWidget* b) { return QPoint(8, b->height() / 2); };
  // Cancel on the sheet writes nothing, whatever was clicked.
  Cookiez* sheet = &open();
  test::input::click(sheet->RadioButton3, mark(sheet->RadioButton3));
  EXPECT_FALSE(sheet->ListBox1->isEnabled());
  test::input::click(sheet->PushButton2);
  EXPECT_EQ(word()->text(), "Listed Only");

  sheet = &open();
  test::input::click(sheet->RadioButton3, mark(sheet->RadioButton3));
  // Goes back and forth so that the list is seen to follow the button each time, and so that the
  // last choice before Save is the one that counts.
  test::input::click(sheet->RadioButton1, mark(sheet->RadioButton1));
  EXPECT_TRUE(sheet->ListBox1->isEnabled());
  test::input::click(sheet->RadioButton3, mark(sheet->RadioButton3));
  test::input::click(sheet->PushButton1);
  EXPECT_EQ(word()->text(), "Always");
  EXPECT_NE(stored(), "Always");  // not before the window's Save
  // The preferences window's own button of that name, not the sheet's, which has already closed.
  clickOn("PushButton1");
  EXPECT_EQ(stored(), "Always");
  EXPECT_EQ(Cache::GetText("QVSendCookiesOption"), "Always");

  // A later choice cancelled with the window comes back as the stored word.
  test::bringToFront();
  sheet = &open();
  EXPECT_TRUE(sheet->RadioButton3->isChecked());
  test::input::click(sheet->RadioButton1, mark(sheet->RadioButton1));
  test::input::click(sheet->PushButton1);
  EXPECT_EQ(word()->text(), "Listed Only");
  // The window's Cancel. The word had changed in the label alone, so it is taken back to "Always",
  // the value saved earlier.
  clickOn("PushButton6");
  EXPECT_EQ(word()->text(), "Always");
  EXPECT_EQ(stored(), "Always");
  S().show();
  EXPECT_TRUE(open().RadioButton3->isChecked());
}

// "Are You Sure?" answered by the keyboard alone: it starts on Cancel, so that no first key
// destroys anything; Tab reaches both buttons, Space and Return press the focused one, Escape
// cancels.
TEST_F(SetupPages, TheResetSheetsAreAnsweredByKeys) {
  // Sends no key at all if the button already has the focus, as Cancel has at the start, and gives
  // up after four Tabs, so a button out of reach fails the check instead of looping for ever.
  const auto tabTo = [](Messages& sheet, QWidget* button) {
    for (int i = 0; i < 4 && sheet.focusWidget() != button; ++i) test::input::key(&sheet, Qt::Key_Tab);
    EXPECT_EQ(sheet.focusWidget(), button);
  };
  // Builds the answer for cases with a single key. The focus starts on Cancel, so Space, Return
  // and Enter must each cancel just as Escape does.
  const auto press = [](Qt::Key key) { return [key](Messages& sheet) { test::input::key(&sheet, key); }; };
  struct Case {
    const char* button;
    const char* what;
    std::function<void(Messages&)> keys;
    bool resets;
  };
  // The cases share one running program, so those that really reset stand at the end, and the
  // master reset comes last of all because it takes the databases and the support folder with it.
  const Case cases[] = {
      {"BevelButton17", "Escape", press(Qt::Key_Escape), false},
      {"BevelButton17", "Tab to Cancel, Space",
       [&](Messages& sheet) {
         tabTo(sheet, sheet.CanCaption);
         test::input::key(&sheet, Qt::Key_Space);
       },
       false},
      {"BevelButton19", "Escape", press(Qt::Key_Escape), false},
      {"BevelButton17", "Return", press(Qt::Key_Return), false},
      {"BevelButton19", "Return", press(Qt::Key_Return), false},
      {"BevelButton19", "Space", press(Qt::Key_Space), false},
      {"BevelButton19", "Enter", press(Qt::Key_Enter), false},
      {"BevelButton17", "Tab to I'm Sure, Return",
       [&](Messages& sheet) {
         tabTo(sheet, sheet.OKCaption);
         test::input::key(&sheet, Qt::Key_Return);
       },
       true},
      {"BevelButton17", "Tab to I'm Sure, Space",
       [&](Messages& sheet) {
         tabTo(sheet, sheet.CanCaption);
         tabTo(sheet, sheet.OKCaption);
         test::input::key(&sheet, Qt::Key_Space);
       },
       true},
      {"BevelButton19", "Tab to I'm Sure, Space",
       [&](Messages& sheet) {
         tabTo(sheet, sheet.OKCaption);
         test::input::key(&sheet, Qt::Key_Space);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + ": " + c.what);
    test::bringToFront();
    showDefaultsTab();
    auto* button = ctrl<QPushButton>(c.button);
    const QString caption = button->text();
    // ends_ grows over the cases, so each one compares with the number it started from.
    const int ends = ends_;
    const bool hadPrefs = QFileInfo::exists(test::prefsPath());
    // Reaches the button by Tab and presses it by Space, so the mouse is not used for the question
    // either. The limit of 100 keeps a button that Tab never reaches from hanging the test.
    for (int i = 0; i < 100 && test::S().focusWidget() != button; ++i) test::input::key(&test::S(), Qt::Key_Tab);
    ASSERT_EQ(test::S().focusWidget(), button);
    bool asked = false;
    bool onCancel = false;
    // The first function opens the question, the second answers it while it is up. What the sheet
    // showed is only noted there and judged afterwards; both notes stay false if no sheet came.
    const bool shown = test::whileModal<Messages>([&] { test::input::key(&test::S(), Qt::Key_Space); },
                                                  [&](Messages& sheet) {
                                                    asked = sheet.MainText->text() == "Are You Sure?";
                                                    onCancel = sheet.focusWidget() == sheet.CanCaption;
                                                    c.keys(sheet);
                                                  });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(onCancel) << "the keyboard starts on Cancel";
    EXPECT_TRUE(test::spinUntil([&] { return !Messenger::Win || !Messenger::Win->isVisible(); }));
    if (c.resets) {
      // Restoring the preferences ends only after its wait of a second, so the count is waited for
      // and not read at once.
      EXPECT_TRUE(test::spinUntil([&] { return ends_ == ends + 1; }));
      EXPECT_EQ(button->text(), "Restarting...");
      EXPECT_FALSE(QFileInfo::exists(test::prefsPath()));
    } else {
      // Gives a reset begun by mistake time to show. The caption is the early sign, since it reads
      // "Restarting..." well before ends_ would grow.
      QTest::qWait(50);
      EXPECT_EQ(ends_, ends);
      EXPECT_EQ(button->text(), caption);
      EXPECT_EQ(QFileInfo::exists(test::prefsPath()), hadPrefs);
    }
  }
}
