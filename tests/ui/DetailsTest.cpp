// The details window: its tabs filled from a record, Save, Cancel, Previous and Next, the
// whois look-up, the site's cookies, the icon choice and the links.
#include "app/Additions.h"
#include "app/App.h"
#include "app/Dataflow.h"
#include "app/Objects.h"
#include "app/PictureBytes.h"
#include "platform/Browser.h"
#include "prefs/Cache.h"
#include "retrieval/General.h"
#include "retrieval/PageEngine.h"
#include "tests/retrieval/CookieFixture.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/Spoken.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/PrefsInFront.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/Iconbox.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/MainTB.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/ProgressWheel.h"
#include "ui/chrome/TabPanel.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/chrome/WindowFront.h"
#include "ui/details/Details.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zol;
using test::spinUntil;

namespace {

// The name the tests expect for the category table that SetUp makes with AddTable. Since add(),
// stored() and the LoadMark calls go by this name, the table has to be there before a bookmark is
// added.
const QString kTable = "Table_1";

// The values of one bookmark row for add(). The handle and the title stand first so that {"h1",
// "One"} is enough for a plain bookmark; tests that name their members must keep the order of
// declaration, as designated initializers demand. The defaults give a processed bookmark with a
// complete IP address and no icon of its own.
struct Mark {
  QString handle;
  QString title;
  QString address = "http://www.example.com/page";
  QString keywords = {};
  // Four parts, one for each BMIP field. A text with fewer parts, such as "10.0.0" or an empty
  // one, makes the window show "0" in all four fields instead.
  QString ip = "192.168.1.20";
  bool processed = true;
  bool custom = false;
  QByteArray favicon = {};
  QByteArray mask = {};
  QString note = {};
  // Shown in the Registered field, from which the whois look-up takes its query; the fake server
  // therefore receives "example.com\r\n" for a bookmark with this default.
  QString domain = "example.com";
};

// Runs the tests of the details window on a started program with one new category table. A test
// stores rows with add(), opens one with Details::LoadMark, acts on the window and then compares
// the controls, or the database through stored(). Saving and cancelling hide the window and do not
// destroy it, so a reference taken from Details::get() stays good across further loads until
// Details::destroy() is called.
class DetailsWindow : public ::testing::Test {
 protected:
  // The order matters: the program starts and its loader finishes before the "Bookmarks" tab is
  // chosen and the table is added to it. A failed ASSERT here keeps the body of the test from
  // running, so the tests can count on the table.
  void SetUp() override {
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
    Tabs::Swap("Bookmarks");
    ASSERT_TRUE(Dataflow::AddTable("Reading", "Bookmarks"));
    // The modify flag and the chosen icon below are reached through static functions and not
    // through the fixture, so they are put to a known state here, whatever the start or an earlier
    // test left in them.
    Dataflow::SetModifyflag(false);
    Cache::ChosenIcon() = {};
  }
  // Two tests install an opener that captures a list on their own stack by reference. The opener
  // found when the fixture was constructed goes back here, so that no later call writes to a list
  // that is gone.
  void TearDown() override { platform::urlOpener() = saved; }

  // Stores one bookmark. The seventeen values are bound in the order of the column list, so a new
  // column needs a name, a question mark and a value at the same position in each. What a Mark
  // does not carry is fixed or derived here: the title "One" gives the description "A page about
  // One", and the two dates are the ones the date tests expect.
  static bool add(const Mark& m) {
    return Dataflow::MaxDB()->execute(
        "INSERT INTO " + kTable +
            " (fHandle, fTitle, fAddress, fKeywords, fIPAddress, fProcessed, fCustomIcon, fFavicon, fFavimask,"
            " fNote, fDomain, fDescription, fServer, fPowered, fCreated, fModified, fHostname)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {m.handle, m.title, m.address, m.keywords, m.ip, m.processed ? 1 : 0, m.custom ? 1 : 0, m.favicon, m.mask,
         m.note, m.domain, "A page about " + m.title, "Apache/2.2", "PHP/5.2", "2007-09-30 14:05:00",
         "2008-01-02 03:04:05", "host"});
  }
  // Three bookmarks in the list, the given row selected.
  static void three(int selected) {
    // The rows are listed in the order of these inserts, so h1 is row 0, h2 row 1 and h3 row 2. An
    // ASSERT that fails here leaves this helper but not the calling test, which goes on with the
    // rows it has.
    ASSERT_TRUE(add({"h1", "One"}));
    ASSERT_TRUE(add({"h2", "Two"}));
    ASSERT_TRUE(add({"h3", "Three"}));
    // The list is filled again from the table before a row is selected, because the new records
    // went straight into the database and not through the window.
    Main::get().DebriefList();
    Main::get().BookmarkList->setListIndex(selected);
  }
  // Reads one field straight from the database, so that a test compares what was written and not
  // what a control shows. The column is joined into the text because a placeholder can stand for a
  // value but not for a name. A failed query or a missing record gives an invalid QVariant, which
  // reads as "" or 0.
  static QVariant stored(const QString& handle, const QString& column) {
    auto found = Dataflow::MaxDB()->select("SELECT " + column + " FROM " + kTable + " WHERE fHandle = ?", {handle});
    return found && !found->eof() ? found->idxField(0) : QVariant();
  }
  // The keyword list from top to bottom, so that a test can compare the split and its order in one
  // step.
  static QStringList keywords() {
    QStringList rows;
    for (int r = 0; r < Details::get().BMKeywords->rowCount(); ++r) rows << Details::get().BMKeywords->cell(r, 0);
    return rows;
  }
  static void release(QWidget* w) {
    // The tool's press and release, as a click on it.
    ASSERT_TRUE(press(w));
  }

  // Declared before the program, and so constructed before it and destroyed after it: it is there
  // for message boxes during the whole life of the program. It also keeps their texts for the
  // tests to compare.
  test::ModalAnswerer answers;
  test::Program program{QStringLiteral(ZOL_BIN_DIR) + "/Resources"};
  platform::UrlOpener saved = platform::urlOpener();
};

// Compares the place of each named control in the window's own coordinates. The corner is mapped
// to the window because a control can sit inside other widgets, where its own x and y would count
// from the parent. An index of 0 or more picks a member of a set that shares a name, as with BMIP
// 0 and 3; -1 stands for a control without one. A missing control ends the check, while a wrong
// place is reported and the next one is compared.
void expectPlaces(const QWidget* window, const std::vector<std::tuple<const char*, int, QRect>>& places) {
  for (const auto& [name, index, place] : places) {
    QWidget* w = findControl(window, name, index);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_EQ(QRect(w->mapTo(window, QPoint()), w->size()), place) << name << " " << index;
  }
}

}  // namespace

TEST_F(DetailsWindow, TheLayoutHoldsItsPlacesAndFollowsTheHeight) {
  ASSERT_TRUE(add({"h1", "One"}));
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  // Places and sizes are compared after the window has come up on the screen, when its layout has
  // been applied.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowTitle(), "Edit Bookmark");
  EXPECT_EQ(w.size(), QSize(470, 355));
  EXPECT_EQ(w.minimumSize(), QSize(470, 355));
  // The least and the greatest width are both 470, so a user can change the height alone, between
  // 355 and 800. That is why the places below vary with one number.
  EXPECT_EQ(w.maximumSize(), QSize(470, 800));
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(w.TabPanel1->tabs(),
            QStringList({"General", "Website", "Domain", "Server", "Cookies", "Options", "Notes"}));
  EXPECT_EQ(w.TabPanel1->Value(), 0);
  EXPECT_EQ(w.PushButton1->text(), "Save");
  EXPECT_TRUE(w.PushButton1->isDefault());

  // Fixed, growing and moving controls at the designed height and 100 pixels taller.
  for (int grow : {0, 100}) {
    // The first pass looks at the window as it opened, without a resize; the second makes it 455
    // high.
    if (grow) w.resize(470, 355 + grow);
    QCoreApplication::processEvents();
    for (int page = 0; page < 7; ++page) {
      w.TabPanel1->setValue(page);  // a hidden page is laid out when it shows
      QCoreApplication::processEvents();
    }
    // Where "+ grow" stands tells how a control follows the height: on y it moves with the bottom
    // edge, on the height it stretches. At 100 more, BMAddress goes from 45 to 145 high and
    // EditField5 below it from y 172 to 272. Canvas12 moves by half, being centred on
    // BMDescription: the middle of 100 to 266 is 183, less half of its own 11 gives 177.5, shown
    // as 178, and 228 in the taller window.
    expectPlaces(&w, {{"Canvas9", -1, {52, 12, 400, 22}},
                      {"BMTitle", -1, {72, 15, 378, 18}},
                      {"TabPanel1", -1, {-14, 43, 492, 263 + grow}},
                      {"Canvas1", -1, {-8, 304 + grow, 490, 12}},
                      {"BMAddress", -1, {15, 100, 438, 45 + grow}},
                      {"EditField5", -1, {15, 172 + grow, 438, 22}},
                      {"GroupBox2", -1, {187, 208 + grow, 266, 84}},
                      {"Date_Modify", -1, {269, 261 + grow, 178, 20}},
                      {"BMDescription", -1, {15, 100, 252, 166 + grow}},
                      {"Canvas12", -1, {271, 178 + grow / 2, 8, 11}},
                      {"BMKeywords", -1, {281, 100, 171, 166 + grow}},
                      {"Registered", -1, {15, 100, 274, 20}},
                      {"BMIP", 0, {309, 100, 30, 20}},
                      {"BMIP", 3, {423, 100, 30, 20}},
                      {"EditField4", -1, {15, 152, 438, 138 + grow}},
                      {"BMServer", -1, {15, 100, 438, 45}},
                      {"ListBox1", -1, {15, 100, 438, 165 + grow}},
                      {"StaticText68", -1, {193, 273 + grow, 261, 20}},
                      {"UseFavicon", -1, {25, 106, 86, 20}},
                      {"Iconbox1", -1, {26, 133, 22, 22}},
                      {"Swatch1", -1, {203, 264 + grow, 40, 22}},
                      {"BMNote", -1, {15, 87, 438, 203 + grow}},
                      {"StaticText21", -1, {214, 323 + grow, 97, 20}},
                      {"PushButton2", -1, {323, 323 + grow, 64, 20}},
                      {"PushButton1", -1, {396, 323 + grow, 56, 20}}});
    // The mini toolbar: "Previous" at 15, "Next" 13 pixels after it, 10 above the bottom.
    Toolbary* previous = w.Toolbar(1);
    Toolbary* next = w.Toolbar(2);
    EXPECT_EQ(previous->geometry().topLeft(), QPoint(15, 326 + grow));
    EXPECT_EQ(next->x(), previous->x() + previous->width() + 13);
    EXPECT_EQ(next->y(), 326 + grow);
    EXPECT_LT(next->width(), previous->width());
    // The tools a user sees begin at index 1, "Previous", and 2, "Next"; index 0 is there but
    // hidden.
    EXPECT_FALSE(w.Toolbar(0)->isVisible());
  }
  // Texts of the disabled stand-ins and the layout's defaults.
  EXPECT_FALSE(findControl(&w, "BevelButton1")->isEnabled());
  EXPECT_FALSE(findControl(&w, "PrefsLink1")->isEnabled());
  EXPECT_EQ(findControl<QLabel>(&w, "StaticText211")->toolTip(), "Lookup WHOIS record");
  EXPECT_EQ(findControl(&w, "Lock6")->toolTip(), "This property is read-only");
  // The text before a cookie load. This label has other wordings after one, which the cookie tests
  // compare letter by letter, including the capital in "Cookies".
  EXPECT_EQ(w.StaticText68->text(), "Total of ALL Safari cookies: Not loaded");
  EXPECT_EQ(findControl<QPushButton>(&w, "BevelButton2")->text(), "  Choose Custom Favicon...");
}

TEST_F(DetailsWindow, TheLoaderFillsEveryTabFromTheRecord) {
  // The three records take one keyword separator each. In this one commas separate: the parts lose
  // their outer blanks and empty parts are dropped, so "alpha, beta,,gamma ," gives three rows and
  // not five.
  ASSERT_TRUE(add({.handle = "h1", .title = "Example Domain", .keywords = "alpha, beta,,gamma ,", .note = "A note"}));
  ASSERT_TRUE(add({.handle = "h2", .title = "Second", .keywords = "one; two ;three", .ip = "10.0.0",
                   .processed = false, .note = ""}));
  // Without a comma or semicolon, runs of blanks separate the keywords, and those at either end
  // add no empty row.
  ASSERT_TRUE(add({.handle = "h3", .title = "Third", .keywords = "  red   green blue ", .ip = "",
                   .processed = true}));
  // add() writes both dates, so they are taken away afterwards, one as NULL and one as an empty
  // text, since both forms have to show as an empty field.
  Dataflow::MaxDB()->execute("UPDATE Table_1 SET fCreated = NULL, fModified = '' WHERE fHandle = 'h3'");
  // The refused loads come before the first good one: a window once made goes on existing while
  // hidden, and the check that none exists would then tell nothing.
  EXPECT_FALSE(Details::LoadMark(kTable, "nothing"));
  EXPECT_FALSE(Details::exists()) << "no record, no window";
  EXPECT_FALSE(Details::LoadMark("Categories", "h1")) << "only category tables";

  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.BMTitle->text(), "Example Domain");
  // A load selects the whole title, so that text typed right after it replaces the title. Other
  // tests count on this when they type without selecting first.
  EXPECT_EQ(w.BMTitle->selectedText(), "Example Domain");
  EXPECT_EQ(w.BMAddress->toPlainText(), "http://www.example.com/page");
  EXPECT_EQ(w.BMNote->toPlainText(), "A note");
  EXPECT_EQ(w.BMDescription->toPlainText(), "A page about Example Domain");
  EXPECT_EQ(w.BMServer->toPlainText(), "Apache/2.2");
  EXPECT_EQ(w.BMPowered->text(), "PHP/5.2");
  EXPECT_EQ(w.Registered->text(), "example.com");
  EXPECT_EQ(keywords(), QStringList({"alpha", "beta", "gamma"}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.BMIP[i]->text(), QStringList({"192", "168", "1", "20"})[i]);
  // The stored "2007-09-30 14:05:00" is shown as a long date, without its time.
  EXPECT_EQ(w.Date_Created->text(), "Sunday, September 30, 2007");
  EXPECT_EQ(w.Date_Modify->text(), "Wednesday, January 2, 2008");
  // Read as shown, not as the layout's default dates.
  EXPECT_EQ(test::spokenName(w.Date_Created), "Sunday, September 30, 2007");
  EXPECT_EQ(test::spokenName(w.Date_Modify), "Wednesday, January 2, 2008");
  // Tagcat and Taghand hold the table and the handle of the loaded record. The tests for stepping
  // read Taghand to see which bookmark the window has come to.
  EXPECT_EQ(w.Tagcat->text(), kTable);
  EXPECT_EQ(w.Taghand->text(), "h1");
  EXPECT_FALSE(w.Tagcat->isVisible());
  EXPECT_EQ(w.EditField4->toPlainText(), "Whois lookup can take up to 30 seconds depending on server.");

  // Not processed: the dates stay; an IP address of three parts gives four "0"; an empty note
  // shows the placeholder; semicolons split.
  w.TabPanel1->setValue(2);
  ASSERT_TRUE(Details::LoadMark(kTable, "h2"));
  EXPECT_EQ(w.TabPanel1->Value(), 2) << "the tab chosen last stays";
  EXPECT_EQ(w.Date_Modify->text(), "Wednesday, January 2, 2008");
  EXPECT_EQ(keywords(), QStringList({"one", "two", "three"}));
  for (QLineEdit* part : w.BMIP) EXPECT_EQ(part->text(), "0");
  EXPECT_EQ(w.BMNote->toPlainText(), "Enter Notes here...");

  // Empty dates show nothing rather than another bookmark's; blanks split.
  ASSERT_TRUE(Details::LoadMark(kTable, "h3"));
  EXPECT_EQ(w.Date_Created->text(), "");
  EXPECT_EQ(w.Date_Modify->text(), "");
  EXPECT_EQ(keywords(), QStringList({"red", "green", "blue"}));
  for (QLineEdit* part : w.BMIP) EXPECT_EQ(part->text(), "0");
}

// A favicon that cannot be decoded must not stop the load: the picture becomes a null image, and
// the window shows the bookmark as it would one that has the favicon chosen but none stored.
TEST_F(DetailsWindow, ManyKeywordsAndAnUndecodableFaviconLoad) {
  QStringList many;
  for (int i = 0; i < 500; ++i) many << "word" + QString::number(i);
  ASSERT_TRUE(add({.handle = "h1", .title = "Many", .keywords = many.join(","), .custom = true,
                   .favicon = "not a picture", .mask = "nor this"}));
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  EXPECT_EQ(w.BMKeywords->rowCount(), 500);
  EXPECT_TRUE(w.Favicon[0].isNull());
  // "Use Favicon" without a favicon: blank previews, the strike shown, the button enabled.
  EXPECT_TRUE(w.UseFavicon->isChecked());
  // isVisibleTo asks whether the strike shows within its box. isVisible would also depend on the
  // tab in front, and no tab was chosen here.
  EXPECT_TRUE(w.Iconbox1->Strike()->isVisibleTo(w.Iconbox1));
  EXPECT_TRUE(w.BevelButton2->isEnabled());
  EXPECT_EQ(w.Iconbox2->Backdrop().pixelColor(8, 8).alpha(), 0);
}

TEST_F(DetailsWindow, TheNotesPlaceholderGoesAtTheFirstClick) {
  ASSERT_TRUE(add({"h1", "One"}));
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  w.TabPanel1->setValue(6);
  // The notes page has to be laid out before the click, which is aimed at a point inside the
  // field.
  QCoreApplication::processEvents();
  EXPECT_EQ(w.BMNote->toPlainText(), "Enter Notes here...");
  test::input::click(w.BMNote->viewport(), QPoint(20, 10));
  EXPECT_EQ(w.BMNote->toPlainText(), "");
  // The click takes away the placeholder and nothing else: once the field holds a text of the
  // user's, a further click leaves it as it is.
  w.BMNote->setPlainText("kept");
  test::input::click(w.BMNote->viewport(), QPoint(20, 10));
  EXPECT_EQ(w.BMNote->toPlainText(), "kept");
}

TEST_F(DetailsWindow, TheSplitterStaysBetweenItsLimits) {
  ASSERT_TRUE(add({"h1", "One"}));
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  w.TabPanel1->setValue(1);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QCoreApplication::processEvents();
  // Takes hold of the grip at grabX, counted from the grip's left edge, and lets it go at a place
  // counted from the window's left edge. The grip thus aims at toWindowX less grabX.
  const auto drag = [&](int grabX, int toWindowX) {
    test::input::press(w.Canvas12, QPoint(grabX, 5));
    test::input::moveTo(&w, QPoint(toWindowX, 200));
    test::input::release(&w, QPoint(toWindowX, 200));
  };
  const auto windowX = [&](QWidget* c) { return c->mapTo(&w, QPoint()).x(); };
  struct Case {
    int grab, to, grip, description, keywordsLeft, keywordsWidth;
  };
  // The grip's left edge stays from 149 to 290, so drags to 20 and to 420 end at those limits;
  // taken at 7 and moved to 227 it lands at 220. The neighbours follow from it: the description is
  // 19 less than the grip's x in width, and the keywords start 10 to the right of it and end at
  // 452. For 220 that gives 201, 230 and 222.
  for (const Case& c : {Case{0, 20, 149, 130, 159, 293}, Case{0, 420, 290, 271, 300, 152},
                        Case{7, 227, 220, 201, 230, 222}}) {
    drag(c.grab, c.to);
    EXPECT_EQ(windowX(w.Canvas12), c.grip) << c.to;
    EXPECT_EQ(w.BMDescription->width(), c.description) << c.to;
    EXPECT_EQ(windowX(w.BMKeywords), c.keywordsLeft) << c.to;
    EXPECT_EQ(w.BMKeywords->width(), c.keywordsWidth) << c.to;
    EXPECT_EQ(windowX(w.StaticText16), c.keywordsLeft) << c.to;
  }
  // Taller: the grip is centred again on the description and keeps its left edge.
  w.resize(470, 455);
  QCoreApplication::processEvents();
  // The dragged position outlives a resize: the grip does not return to 271, where a new window
  // puts it. Its height on the page follows the description, half of the added 100, from 178 to
  // 228.
  EXPECT_EQ(windowX(w.Canvas12), 220);
  EXPECT_EQ(w.Canvas12->mapTo(&w, QPoint()).y(), 228);
}

TEST_F(DetailsWindow, SaveStoresTheEditsAndCancelWritesNothing) {
  three(1);
  ASSERT_TRUE(Details::LoadMark(kTable, "h2"));
  Details& w = Details::get();
  w.BMTitle->setText("Two, renamed");
  w.BMAddress->setPlainText("http://www.example.org/");
  w.BMNote->setPlainText("noted");
  w.UseFavicon->setChecked(true);
  // The stored time is text in whole seconds, so the lower bound is taken one second early. In
  // this format the order of the texts is the order of the times, and the plain string comparison
  // below holds.
  const QString before = QDateTime::currentDateTime().addSecs(-1).toString("yyyy-MM-dd HH:mm:ss");
  test::input::click(w.PushButton1);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(Details::exists()) << "hidden, not closed";
  EXPECT_EQ(stored("h2", "fTitle").toString(), "Two, renamed");
  EXPECT_EQ(stored("h2", "fAddress").toString(), "http://www.example.org/");
  EXPECT_EQ(stored("h2", "fNote").toString(), "noted");
  EXPECT_EQ(stored("h2", "fCustomIcon").toInt(), 1);
  EXPECT_GE(stored("h2", "fModified").toString(), before);
  ListBox* list = Main::get().BookmarkList;
  // The list shows the saved title in the same row, and the row is still the one selected, so that
  // a step from here would start at the right place.
  EXPECT_EQ(list->cell(1, 0), "Two, renamed");
  EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(list->listIndex(), 1);

  // Cancel: nothing written, and the stored values show again on the next load.
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  // The edits made before Cancel live in the controls alone. The next load has to overwrite them
  // from the record, since the hidden window is used again.
  w.BMTitle->setText("Changed and dropped");
  w.BMNote->setPlainText("dropped");
  test::input::click(w.PushButton2);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(stored("h1", "fTitle").toString(), "One");
  EXPECT_EQ(stored("h1", "fNote").toString(), "");
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  EXPECT_EQ(w.BMTitle->text(), "One");

  // Saved unedited, nothing is written: an empty note does not become the placeholder it shows.
  test::input::click(w.PushButton1);
  EXPECT_EQ(stored("h1", "fNote").toString(), "");
  // The date that add() wrote is still there, which shows that the record was not touched: a save
  // that writes sets this column to the current time, as for h2 above.
  EXPECT_EQ(stored("h1", "fModified").toString(), "2008-01-02 03:04:05");
}

// The address is one line of meaning, wrapped in a box of several: Tab moves the keyboard on
// from it, as from the title, and types nothing into it. It is stored without the blanks and
// control characters that a paste leaves around it.
TEST_F(DetailsWindow, TabLeavesTheAddressAndTheAddressIsStoredWithoutBlanksAroundIt) {
  three(1);
  ASSERT_TRUE(Details::LoadMark(kTable, "h2"));
  Details& w = Details::get();
  // Shift goes with Backtab, as a keyboard sends it. After either key the field must have lost the
  // focus and still hold the same address, without a tab character in it.
  for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
    test::input::click(w.BMAddress);
    ASSERT_TRUE(w.BMAddress->hasFocus());
    test::input::keyToFocus(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_FALSE(w.BMAddress->hasFocus()) << key;
    EXPECT_EQ(w.BMAddress->toPlainText(), "http://www.example.com/page") << key;
  }
  // Pasted over the address, as it comes from a mail or a page.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("\t \u00a0http://www.example.org/a b\x01\r\n "));
  test::input::click(w.BMAddress);
  test::input::keyToFocus(Qt::Key_A, Qt::ControlModifier);
  test::input::keyToFocus(Qt::Key_V, Qt::ControlModifier);
  test::input::click(w.PushButton1);
  EXPECT_FALSE(w.isVisible());
  // The pasted text had a tab, a blank and a no-break space in front, and the control character 1,
  // a line break and a blank behind. All of these are gone, while the blank inside "a b" belongs
  // to the address and stays.
  EXPECT_EQ(stored("h2", "fAddress").toString(), "http://www.example.org/a b");
}

// Every one-line field stays one line, the address too: Return in it types nothing and is the
// window's Save, and a text pasted with line breaks comes in without them.
TEST_F(DetailsWindow, TheOneLineFieldsTakeNoLineBreakTypedOrPasted) {
  three(1);
  // The caret put after the field's first characters with a click and the arrow keys, more
  // typed there, then Return.
  const auto returnAfter = [](int characters, const QString& typed) {
    return [=](QWidget* field) {
      test::input::click(field);
      test::input::keyToFocus(Qt::Key_Home);
      for (int i = 0; i < characters; ++i) test::input::keyToFocus(Qt::Key_Right);
      test::input::typeText(typed);
      test::input::keyToFocus(Qt::Key_Return);
    };
  };
  // Selects the whole field first, so that the pasted text replaces it and the expected result
  // does not depend on what an earlier case saved.
  const auto paste = [](const QString& text) {
    return [=](QWidget* field) {
      QGuiApplication::clipboard()->setText(text);
      test::input::click(field);
      test::input::keyToFocus(Qt::Key_A, Qt::ControlModifier);
      test::input::keyToFocus(Qt::Key_V, Qt::ControlModifier);
    };
  };
  struct Case {
    const char* field;
    std::function<void(QWidget*)> enter;
    // True when the entry itself ends with a Return that saves and hides the window. For the
    // pasted texts the window stays up and the loop below clicks Save.
    bool savedByReturn;
    QString shown;
    const char* column;  // where the field is stored; none for a field that is not
  };
  // The cases run on the same record and build on each other: what one saves is what the next one
  // loads. Line breaks are dropped and nothing is put in their place, so "exam\nple.org" becomes
  // "example.org"; the paragraph separator U+2029 counts as a line break as well.
  const Case cases[] = {
      {"BMAddress", returnAfter(4, "s"), true, "https://www.example.com/page", "fAddress"},
      {"BMAddress", paste(QString::fromUtf8("http://www.exam\nple.org/long\r\npath\u2029")), false,
       "http://www.example.org/longpath", "fAddress"},
      {"BMTitle", returnAfter(3, " and more"), true, "Two and more", "fTitle"},
      {"BMTitle", paste("Two\nlines\r\nhere"), false, "Twolineshere", "fTitle"},
      {"Registered", paste("exam\nple.com\n"), false, "example.com", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + (c.savedByReturn ? " with Return" : " pasted"));
    ASSERT_TRUE(Details::LoadMark(kTable, "h2"));
    Details& w = Details::get();
    QWidget* field = findControl(&w, c.field);
    ASSERT_NE(field, nullptr);
    // In front, with the keyboard, as the user left it: a click on the main window gives it back.
    test::input::activateAsWindowManager(&Main::get());
    ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == &w; }));
    // The field may lie on a tab that is not in front, where it could take neither the click nor
    // the keys.
    test::input::showTabsOf(field);
    c.enter(field);
    EXPECT_EQ(!w.isVisible(), c.savedByReturn);
    if (w.isVisible()) test::input::click(w.PushButton1);
    ASSERT_FALSE(w.isVisible());
    // The window is hidden by now, but its controls still exist and hold their texts. The address
    // is the one field here that is not a QLineEdit and is read through QPlainTextEdit.
    const auto* line = qobject_cast<QLineEdit*>(field);
    EXPECT_EQ(line ? line->text() : static_cast<QPlainTextEdit*>(field)->toPlainText(), c.shown);
    if (c.column) {
      EXPECT_EQ(stored("h2", c.column).toString(), c.shown);
    }
  }
}

// Return on a focused button presses it, as Space does; from any other control, a check box
// included, it is the window's Save.
TEST_F(DetailsWindow, ReturnPressesTheFocusedButtonAndIsSaveElsewhere) {
  three(1);
  QStringList opened;
  // Notes the address in place of opening a browser, and answers true as for a page that was
  // opened. TearDown puts the former opener back.
  platform::urlOpener() = [&](const QString& address) {
    opened << address;
    return true;
  };
  // The expected effects are kept apart because they differ: Cancel hides without saving, the
  // website link does neither but opens the address, and Return on the check box or in the address
  // saves and hides.
  struct Case {
    const char* control;
    bool saves;
    bool hides;
    QStringList opens;
  };
  const Case cases[] = {
      {"PushButton2", false, true, {}},                                 // Cancel
      {"StaticText21", false, false, {"http://www.example.com/page"}},  // "Visit Website now"
      {"Checkbox1", true, true, {}},
      {"BMAddress", true, true, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // Read anew in each round, since a round may save. The first two leave "Two" in the record,
    // the third stores "Edited 3", and the fourth starts from that and stores "Edited 4".
    const QString before = stored("h2", "fTitle").toString();
    const QString typed = "Edited " + QString::number(++n);
    ASSERT_TRUE(Details::LoadMark(kTable, "h2"));
    Details& w = Details::get();
    test::input::activateAsWindowManager(&Main::get());
    ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == &w; }));
    ASSERT_TRUE(w.BMTitle->hasFocus());
    test::input::typeText(typed);  // over the title, which the load selects
    QWidget* target = findControl(&w, c.control);
    ASSERT_NE(target, nullptr);
    test::input::showTabsOf(target);
    // Walks to the control with the Tab key, as a user without a mouse would. The limit of 60
    // steps makes a control that the keyboard cannot reach fail the check below instead of looping
    // for ever.
    for (int i = 0; i < 60 && w.focusWidget() != target; ++i) test::input::keyToFocus(Qt::Key_Tab);
    ASSERT_EQ(w.focusWidget(), target);
    opened.clear();
    test::input::keyToFocus(Qt::Key_Return);
    EXPECT_EQ(!w.isVisible(), c.hides);
    EXPECT_EQ(stored("h2", "fTitle").toString(), c.saves ? typed : before);
    EXPECT_EQ(opened, c.opens);
    // Drops the typed title when Return left the window open, so that the next round starts from a
    // closed window and the stored record.
    if (w.isVisible()) test::input::click(w.PushButton2);
  }
}

// Checks that a step goes through the list of the main window: it saves the shown bookmark, moves
// the selection by one row and loads the record found there. The tools are enabled according to
// the row reached, so "Previous" is off at row 0 and "Next" at row 2.
TEST_F(DetailsWindow, PreviousAndNextSaveAndStepThroughTheList) {
  three(0);
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  Toolbary* previous = w.Toolbar(1);
  Toolbary* next = w.Toolbar(2);
  EXPECT_FALSE(previous->isEnabled()) << "the first row";
  EXPECT_TRUE(next->isEnabled());
  EXPECT_EQ(previous->accessibleName(), "Previous");

  // At the first row "Previous" does nothing but disable itself.
  w.BMTitle->setText("One, unsaved");
  test::input::click(w.Toolbar(1));
  EXPECT_EQ(stored("h1", "fTitle").toString(), "One");
  EXPECT_EQ(w.Taghand->text(), "h1");

  // "Next" saves the bookmark shown and opens the row below.
  release(next);
  EXPECT_EQ(stored("h1", "fTitle").toString(), "One, unsaved");
  EXPECT_EQ(w.Taghand->text(), "h2");
  EXPECT_EQ(w.BMTitle->text(), "Two");
  EXPECT_EQ(Main::get().BookmarkList->listIndex(), 1);
  EXPECT_TRUE(previous->isEnabled());
  EXPECT_TRUE(next->isEnabled());
  EXPECT_TRUE(w.isVisible());

  release(next);
  EXPECT_EQ(w.Taghand->text(), "h3");
  EXPECT_TRUE(previous->isEnabled());
  EXPECT_FALSE(next->isEnabled()) << "the last row";
  test::input::click(w.Toolbar(2));
  EXPECT_EQ(w.Taghand->text(), "h3");

  release(previous);
  EXPECT_EQ(w.Taghand->text(), "h2");
  EXPECT_EQ(Main::get().BookmarkList->listIndex(), 1);

  // Several rows selected: the step starts from the first of them, and only the next stays.
  ListBox* list = Main::get().BookmarkList;
  list->clearSelection();
  // The window shows h2 at this point, but the step goes by the list's selection and not by the
  // record shown. With rows 2 and 0 selected it starts from row 0, whatever the order of
  // selecting, and so arrives at row 1, which is h2 again.
  list->setRowSelected(2, true);
  list->setRowSelected(0, true);
  test::input::click(w.Toolbar(2));
  EXPECT_EQ(w.Taghand->text(), "h2");
  EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);

  // Nothing selected: "Next" opens the first row.
  list->clearSelection();
  test::input::click(w.Toolbar(2));
  EXPECT_EQ(w.Taghand->text(), "h1");
}

TEST_F(DetailsWindow, TheToolsDrawTheirThreeLooks) {
  three(1);
  ASSERT_TRUE(Details::LoadMark(kTable, "h2"));
  Details& w = Details::get();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  Toolbary* previous = w.Toolbar(1);
  // The arrow's brightness, summed over its square.
  const auto arrow = [&] {
    // The tool is drawn anew for each call, so that the picture follows the state set just before.
    // The sum covers 16 by 16 pixels; a darkened arrow lowers it and a faded one raises it.
    const QImage shot = previous->grab().toImage();
    int sum = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) sum += shot.pixelColor(x, y).lightness();
    }
    return sum;
  };
  const int normal = arrow();
  // The pressed state is set by hand, without a mouse. The flags count from 0, so this one belongs
  // to "Previous", which is Toolbar(1).
  w.ToolbarDown[0] = true;
  EXPECT_LT(arrow(), normal) << "pressed: darkened";
  // The flag for pressed is still set here: being disabled has to win over it in the drawing.
  previous->setEnabled(false);
  EXPECT_GT(arrow(), normal) << "disabled: faded, also while pressed";
  w.ToolbarDown[0] = false;
}

// --- whois -----------------------------------------------------------------------------------

namespace {

// A whois server on 127.0.0.1: answers each query with a fixed text, or keeps silent.
class FakeWhois : public QObject {
 public:
  // Listens on a free port that the system picks, so that no fixed port can be taken already. The
  // look-up finds the server through the WHOIS_OPTIONS variable, which the whois program reads as
  // extra options; this object must therefore be made before the look-up starts and live until it
  // ends.
  explicit FakeWhois(QByteArray answer, bool silent = false) : answer_(std::move(answer)), silent_(silent) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        // Decided once for a connection, when it is accepted. With silentFirst_ at 1 the first
        // connection finds 1 and gets no answer, the second finds 0 and is answered. A server that
        // is silent throughout does not count down at all.
        const bool quiet = silent_ || silentFirst_-- > 0;
        // A query may arrive in pieces, so they are gathered until a line break ends it. The text
        // is kept across connections, which lets a test see that a silent server was asked too.
        // After the answer the connection is closed, once what was written has gone out, and this
        // tells whois that the record is complete.
        QObject::connect(s, &QTcpSocket::readyRead, this, [this, s, quiet] {
          query_ += s->readAll();
          if (!query_.endsWith("\n") || quiet) return;
          s->write(answer_);
          s->disconnectFromHost();
        });
      }
    });
    qputenv("WHOIS_OPTIONS", "-h 127.0.0.1 -p " + QByteArray::number(server_.serverPort()));
  }
  // The variable belongs to the whole process, so two of these servers cannot serve at the same
  // time. Tests that need several give each its own block, and the end of the block clears the
  // variable for the next.
  ~FakeWhois() override { qunsetenv("WHOIS_OPTIONS"); }
  QByteArray query() const { return query_; }
  // The first this many look-ups get no answer.
  int silentFirst_ = 0;

 private:
  QTcpServer server_;
  QByteArray answer_;
  bool silent_;
  QByteArray query_;
};

// True when the look-up's fiber does not run, which also holds before the first look-up. It is
// meant for waiting after a click that has started one.
bool lookedUp() { return !Details::get().Jell->isRunning(); }

}  // namespace

TEST_F(DetailsWindow, WhoisShowsTheRecordWithLongLinesCut) {
  const QByteArray longLine(100, 'x');
  FakeWhois server("Domain Name: EXAMPLE.COM\r\n" + longLine + "\r\nshort\r\n");
  ASSERT_TRUE(add({"h1", "One"}));
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  test::input::clickShown(&w, "StaticText211");
  // Compared right after the click, before the events that bring the answer are handled: the
  // notice stands there for as long as the look-up runs.
  EXPECT_EQ(w.EditField4->toPlainText(), "Program may appear unresponsive for up to 30 seconds...\nPlease wait...");
  EXPECT_FALSE(w.wait_lookup->isHidden());
  ASSERT_TRUE(spinUntil(lookedUp));
  EXPECT_EQ(server.query(), "example.com\r\n");
  // The 100 letters are cut to 68, and the rest of the line is left out, not wrapped. Each "\r\n"
  // has become one "\n".
  EXPECT_EQ(w.EditField4->toPlainText(), "Domain Name: EXAMPLE.COM\n" + QString(68, 'x') + "\nshort\n");
  EXPECT_TRUE(w.wait_lookup->isHidden());

  // Loading another bookmark puts the notice back.
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  EXPECT_EQ(w.EditField4->toPlainText(), "Whois lookup can take up to 30 seconds depending on server.");
}

TEST_F(DetailsWindow, WhoisTakesTheDomainAsItsOneArgumentOnly) {
  FakeWhois server("Record\n");
  ASSERT_TRUE(add({"h1", "One"}));
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  QTemporaryDir dir;
  // Names a file in a new temporary folder that does not exist yet. It would appear if the "touch"
  // inside a domain were ever carried out as a command.
  const QString marker = dir.filePath("ran");
  struct Case {
    QString domain;
    QString shown;
    QByteArray query;
  };
  // The first two domains carry shell syntax and are answered like any name, which shows that they
  // went to the server as plain text. The last two start with a dash, as an option would, and end
  // in the failure text instead.
  for (const Case& c : {Case{"a.com; touch " + marker, "Record\n", "a.com; touch " + marker.toUtf8() + "\r\n"},
                        Case{"$(touch " + marker + ")", "Record\n", "$(touch " + marker.toUtf8() + ")\r\n"},
                        Case{"-h", "No address associated with nodename...", ""},
                        Case{"--version", "No address associated with nodename...", ""}}) {
    w.Registered->setText(c.domain);
    test::input::clickShown(&w, "StaticText211");
    ASSERT_TRUE(spinUntil(lookedUp)) << qPrintable(c.domain);
    EXPECT_EQ(w.EditField4->toPlainText(), c.shown) << qPrintable(c.domain);
    EXPECT_FALSE(QFile::exists(marker)) << qPrintable(c.domain);
  }
}

TEST_F(DetailsWindow, WhoisFailuresShowTheirTexts) {
  ASSERT_TRUE(add({"h1", "One"}));
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  {
    // No server: whois fails.
    QTcpServer closed;
    // Takes a free port and gives it up again, which yields a number where nobody listens: whois
    // then fails to connect. The variable is set by hand here because no FakeWhois does it.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("WHOIS_OPTIONS", "-h 127.0.0.1 -p " + QByteArray::number(port));
    test::input::clickShown(&w, "StaticText211");
    ASSERT_TRUE(spinUntil(lookedUp));
    EXPECT_EQ(w.EditField4->toPlainText(), "No address associated with nodename...");
    EXPECT_TRUE(w.wait_lookup->isHidden());
    qunsetenv("WHOIS_OPTIONS");
  }
  {
    // An answer did come, but nothing remains of it besides a line break. This has its own text,
    // different from that of a look-up that failed.
    FakeWhois empty("\n");
    test::input::clickShown(&w, "StaticText211");
    ASSERT_TRUE(spinUntil(lookedUp));
    EXPECT_EQ(w.EditField4->toPlainText(), "No record found...");
  }
  {
    // A server that never answers: the wait ends at the time limit.
    FakeWhois silent("", true);
    // The limit is one value for the whole class, so it is shortened for this look-up and set back
    // to 30 seconds straight after it. Running into the limit shows the same text as a failed
    // connection.
    Details::WhoisLimitMs = 300;
    test::input::clickShown(&w, "StaticText211");
    ASSERT_TRUE(spinUntil(lookedUp));
    Details::WhoisLimitMs = 30000;
    EXPECT_EQ(w.EditField4->toPlainText(), "No address associated with nodename...");
  }
  {
    // A megabyte and more: what is kept is bounded, the lines cut.
    QByteArray huge;
    while (huge.size() < 3 * 1024 * 1024) huge += QByteArray(99, 'y') + "\n";
    // The 3 megabytes come in lines of 99 letters, each cut to 68 before the field is filled. The
    // check on the size holds for the text shown, with the cuts made; the wait gets 30 seconds for
    // the amount of data.
    FakeWhois flood(huge);
    test::input::clickShown(&w, "StaticText211");
    ASSERT_TRUE(spinUntil(lookedUp, 30000));
    const QString text = w.EditField4->toPlainText();
    EXPECT_LE(text.size(), Details::kWhoisOutputLimit);
    EXPECT_TRUE(text.startsWith(QString(68, 'y') + "\n" + QString(68, 'y') + "\n"));
  }
}

TEST_F(DetailsWindow, AResultForAnEarlierBookmarkIsNotShownForTheNext) {
  FakeWhois silent("", true);
  // Half a second leaves time to step to the next bookmark while the look-up still waits for its
  // silent server. When it ends, h2 must show the notice it was loaded with and not a text that
  // belongs to h1.
  Details::WhoisLimitMs = 500;
  three(0);
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  test::input::clickShown(&w, "StaticText211");
  test::input::click(w.Toolbar(2));  // Next while the look-up runs
  ASSERT_TRUE(spinUntil(lookedUp));
  Details::WhoisLimitMs = 30000;
  EXPECT_EQ(w.Taghand->text(), "h2");
  EXPECT_EQ(w.EditField4->toPlainText(), "Whois lookup can take up to 30 seconds depending on server.");
  EXPECT_TRUE(w.wait_lookup->isHidden());
}

TEST_F(DetailsWindow, LookupNowWorksAtOnceAfterAStepDuringASlowLookup) {
  FakeWhois server("Second record\n");
  // Only the first look-up is left without an answer, and the time limit stays at its 30 seconds.
  // The second can thus show its record soon only if it does not wait for the first to end.
  server.silentFirst_ = 1;
  three(0);
  Main::get().show();
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.TabPanel1->setValue(2);  // "Domain"
  test::input::click(w.StaticText211, QPoint(5, 5));
  // Waits until the query has reached the server, and not merely until the look-up runs. The first
  // connection has then used up the one silent turn, and the look-up for h2 is sure to be
  // answered.
  ASSERT_TRUE(spinUntil([&] { return w.Jell->isRunning() && !server.query().isEmpty(); }));
  // "Next" while the first look-up waits for its silent server.
  test::input::click(w.Toolbar(2), QPoint(5, 5));
  ASSERT_EQ(w.Taghand->text(), "h2");
  test::input::click(w.StaticText211, QPoint(5, 5));
  EXPECT_TRUE(spinUntil([&] { return w.EditField4->toPlainText() == "Second record\n"; }))
      << w.EditField4->toPlainText().toStdString();
  EXPECT_TRUE(w.wait_lookup->isHidden());
}

TEST_F(DetailsWindow, TheWhoisWaitSleepsUntilTheProcessEnds) {
  // The wake-ups of the waiting thread (its resumptions and its sleep timers) while a look-up
  // waits on a server that never answers.
  struct Counter : QObject {
    int events = 0;
    // Sees the events of the whole application and counts two kinds: a single-shot timer running
    // out, recognised by the class name Qt gives such timers, and anything sent to a fiber. It
    // returns false so that the events go on to their receivers.
    bool eventFilter(QObject* o, QEvent* e) override {
      const QByteArray kind = o->metaObject()->className();
      if ((e->type() == QEvent::Timer && kind == "QSingleShotTimer") || kind == "zol::Fiber") ++events;
      return false;
    }
  } counter;
  FakeWhois silent("", true);
  ASSERT_TRUE(add({"h1", "One"}));
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  Details::WhoisLimitMs = 1000;
  // This loop sleeps until something happens and so does not wake the program by itself. The end
  // of the fiber quits it, and the timer below ends it if that end does not come. Both are
  // connected before the click, so that the end cannot be missed.
  QEventLoop waiting;
  QObject::connect(w.Jell, &Fiber::finished, &waiting, &QEventLoop::quit);
  QTimer::singleShot(test::kHangMs, &waiting, &QEventLoop::quit);
  test::input::clickShown(&w, "StaticText211");
  // Installed after the click, so that the events of starting the look-up are not counted, and
  // removed as soon as the wait is over.
  qApp->installEventFilter(&counter);
  waiting.exec();
  qApp->removeEventFilter(&counter);
  Details::WhoisLimitMs = 30000;
  EXPECT_FALSE(w.Jell->isRunning());
  EXPECT_EQ(w.EditField4->toPlainText(), "No address associated with nodename...");
  // A wait that polls wakes hundreds of times in this second; one that sleeps, a few times.
  EXPECT_LT(counter.events, 100);
}

TEST_F(DetailsWindow, AMillionLineAnswerDoesNotHoldTheWindow) {
  QByteArray flood;
  flood.reserve(2'000'000);
  for (int i = 0; i < 1'000'000; ++i) flood += "a\n";
  FakeWhois server(flood);
  ASSERT_TRUE(add({"h1", "One"}));
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  // The turns of the event loop while the look-up runs: a zero timer ticks on each.
  int turns = 0;
  // A timer of zero runs out each time the event loop has dealt with its other events, so its
  // ticks tell how often the window could act. Ticks outside the look-up add 0. Had the answer
  // been handled in one go, the count would stay near zero.
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] { turns += w.Jell->isRunning() ? 1 : 0; });
  beat.start(0);
  test::input::clickShown(&w, "StaticText211");
  ASSERT_TRUE(spinUntil(lookedUp));
  beat.stop();
  // The answer came in pieces while the window went on; what is shown of it is cut, so that
  // filling the field is one short step.
  EXPECT_GE(turns, 10);
  EXPECT_TRUE(w.EditField4->toPlainText().startsWith("a\na\n"));
  // The text ends with a line break, after which the field counts one more, empty block; hence the
  // one added to the limit.
  EXPECT_LE(w.EditField4->blockCount(), Details::kWhoisLineLimit + 1);
}

// Checks the cutting by itself, without a server: "\n", "\r" and "\r\n" each end one line, an
// empty line between others is kept, and a last line without an ending gets one. Empty output
// stays empty and does not become a blank line. 68 letters pass whole and the 69th is cut.
TEST_F(DetailsWindow, WhoisLineCutting) {
  struct Case {
    QByteArray output;
    QString text;
  };
  for (const Case& c : {Case{"", ""}, Case{"a\nb\n", "a\nb\n"}, Case{"a\rb", "a\nb\n"}, Case{"a\r\n\r\nb\r\n", "a\n\nb\n"},
                        Case{QByteArray(68, 'z'), QString(68, 'z') + "\n"},
                        Case{QByteArray(69, 'z'), QString(68, 'z') + "\n"}}) {
    EXPECT_EQ(Details::WhoisText(c.output), c.text) << c.output.toStdString();
  }
}

// --- cookies ---------------------------------------------------------------------------------

TEST_F(DetailsWindow, TheCookiesTabListsAndCopiesTheSitesCookies) {
  ASSERT_TRUE(test::writeCookieFile(program.home().path(),
                                    test::cookieFile({{"www.example.com", "a", "1"},
                                                      {".example.com", "b", "x=y"},
                                                      {"other.org", "c", "3"}})));
  ASSERT_TRUE(add({"h1", "One"}));
  ASSERT_TRUE(add({.handle = "h2", .title = "Elsewhere", .address = "http://nothing.example.net/"}));
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  Manager::WindowFront = "Details";
  w.GetCookies();
  EXPECT_EQ(w.StaticText212->text(), "Loading cookies...");
  EXPECT_FALSE(w.ProgressWheel2->isHidden());
  w.GetCookies();  // asked again while it loads: the same load
  // Waits for the rows and for the end of the load, since the texts compared next change when the
  // load is finished.
  ASSERT_TRUE(spinUntil([&] { return w.ListBox1->rowCount() > 0 && !test::pages().CookiesLoading(); }));
  EXPECT_EQ(App::get().AllCookieCount, 3) << "read once";
  EXPECT_EQ(w.StaticText212->text(), "Show cookies");
  EXPECT_TRUE(w.ProgressWheel2->isHidden());
  EXPECT_EQ(w.StaticText68->text(), "Total of ALL Safari Cookies: 3");
  EXPECT_EQ(test::spokenName(w.StaticText68), "Total of ALL Safari Cookies: 3") << "read as shown";
  ASSERT_EQ(w.ListBox1->rowCount(), 2);
  EXPECT_EQ(w.ListBox1->cell(0, 0), "a");
  EXPECT_EQ(w.ListBox1->cell(0, 1), "1");
  EXPECT_EQ(w.ListBox1->cell(1, 0), "b");
  EXPECT_EQ(w.ListBox1->cell(1, 1), "x") << "the content up to the next \"=\"";

  // Copy without a selection: the message, and the clipboard as it was.
  QApplication::clipboard()->setText("before");
  w.CopyCookie();
  EXPECT_EQ(answers.texts().value(0), "Please Select a Cookie to Copy.");
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
  // Both rows are selected, the lower one first. The copy takes the uppermost, "a=1", and neither
  // the latest nor both.
  w.ListBox1->setRowSelected(1, true);
  w.ListBox1->setRowSelected(0, true);
  w.CopyCookie();
  EXPECT_EQ(QApplication::clipboard()->text(), "a=1");

  // The menu: only "Copy" enabled, and it copies.
  EXPECT_EQ(w.CookieMenu->Count(), 4);
  EXPECT_FALSE(w.CookieMenu->Enabled(1));
  EXPECT_TRUE(w.CookieMenu->Enabled(2));
  const NewMenu::PopUp savedPopUp = NewMenu::popUp();
  // Stands in for the menu on the screen, which would wait for a choice: it returns the "Copy"
  // entry as if the user had picked it. The real one is put back right after the click, before
  // other menus can open.
  NewMenu::popUp() = [](QMenu& menu, const QPoint&, QAction*) -> QAction* {
    for (QAction* a : menu.actions()) {
      if (a->text().startsWith("Copy")) return a;
    }
    return nullptr;
  };
  test::input::showTabsOf(w.ListBox1);
  // The right click chooses the row under it before the menu acts. Rows 0 and 1 were both selected
  // and gave "a=1"; now the copy gives "b=x", the second row.
  test::input::click(w.ListBox1->viewport(), w.ListBox1->rowRect(1).center(), Qt::RightButton);
  NewMenu::popUp() = savedPopUp;
  EXPECT_EQ(QApplication::clipboard()->text(), "b=x");

  // A site without cookies; the list empties at each load; "Automatically" refills on a step.
  ASSERT_TRUE(Details::LoadMark(kTable, "h2"));
  EXPECT_EQ(w.ListBox1->rowCount(), 0);
  w.GetCookies();
  // Checked without waiting: the cookies have been read already, so a further GetCookies fills the
  // list at once from what is in memory. A site without cookies gets one row that says so.
  ASSERT_EQ(w.ListBox1->rowCount(), 1);
  EXPECT_EQ(w.ListBox1->cell(0, 0), "no cookies found");
  Main::get().DebriefList();
  // Selects h2, the bookmark shown, so that "Previous" leads to h1. The box is ticked before the
  // step because the load of the next bookmark is what looks at it.
  Main::get().BookmarkList->setListIndex(1);
  w.Checkbox1->setChecked(true);
  test::input::click(w.Toolbar(1));
  EXPECT_EQ(w.Taghand->text(), "h1");
  EXPECT_EQ(w.ListBox1->rowCount(), 2);

  // A window made after the load shows the count.
  Details::destroy();
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  // The old window was destroyed because a hidden one would be used again with its texts. A new
  // window takes the total from the program, here with a small "cookies", while the end of a load
  // writes "Cookies".
  EXPECT_EQ(Details::get().StaticText68->text(), "Total of ALL Safari cookies: 3");
}

TEST_F(DetailsWindow, AMissingOrBrokenCookieFileEndsTheLoad) {
  for (const QByteArray& file : {QByteArray(), QByteArray("<plist><array><dict><string>broken")}) {
    // The program is started again for each of the two files, so that the second pass does a load
    // of its own; the tab and the table are then needed anew. The empty entry stands for no file
    // at all and is not written.
    program.start();
    ASSERT_TRUE(test::loaderDone());
    Tabs::Swap("Bookmarks");
    ASSERT_TRUE(Dataflow::AddTable("Reading", "Bookmarks"));
    if (!file.isEmpty()) {
      ASSERT_TRUE(test::writeCookieFile(program.home().path(), file));
    }
    ASSERT_TRUE(add({"h1", "One"}));
    ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
    Details& w = Details::get();
    Manager::WindowFront = "Details";
    w.GetCookies();
    // A count of 0 means that nothing has been loaded yet. The wait relies on a load that found no
    // cookies leaving some other value there, as otherwise it could not be told from one that
    // never ran.
    ASSERT_TRUE(spinUntil([] { return App::get().AllCookieCount != 0 && !test::pages().CookiesLoading(); }));
    ASSERT_TRUE(spinUntil([&] { return w.ListBox1->rowCount() == 1; }));
    EXPECT_EQ(w.ListBox1->cell(0, 0), "no cookies found");
    EXPECT_EQ(w.StaticText212->text(), "Show cookies");
  }
}

TEST_F(DetailsWindow, TheWindowClosedDuringTheCookieLoadIsLeftAlone) {
  QList<test::BrowserCookie> cookies;
  // Three thousand cookies give the load work to do, so that it goes on after GetCookies has
  // returned and the window can be destroyed in the middle of it.
  for (int i = 0; i < 3000; ++i) cookies.append({"site" + QString::number(i) + ".com", "n", "v"});
  ASSERT_TRUE(test::writeCookieFile(program.home().path(), test::cookieFile(cookies)));
  ASSERT_TRUE(add({"h1", "One"}));
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Manager::WindowFront = "Details";
  Details::get().GetCookies();
  Details::destroy();
  // The condition asks the program and the page engine and not the window, which is gone. The load
  // has to finish without it and still count all 3000.
  ASSERT_TRUE(spinUntil([] { return App::get().AllCookieCount != 0 && !test::pages().CookiesLoading(); }));
  EXPECT_EQ(App::get().AllCookieCount, 3000);
}

// --- icon choice and links -------------------------------------------------------------------

TEST_F(DetailsWindow, TheIconChoiceShowsFaviconGenericOrStruckOutBlank) {
  // A plain red favicon with a black mask: black lets the picture through, so a pixel inside the
  // preview must come out red.
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  QImage mask(16, 16, QImage::Format_ARGB32);
  mask.fill(Qt::black);
  ASSERT_TRUE(add({.handle = "fav", .title = "F", .custom = true, .favicon = PictureBytes::ToBytes(red),
                   .mask = PictureBytes::ToBytes(mask)}));
  ASSERT_TRUE(add({.handle = "gen", .title = "G", .custom = false, .favicon = PictureBytes::ToBytes(red)}));
  ASSERT_TRUE(add({.handle = "none", .title = "N", .custom = true}));
  struct Case {
    const char* handle;
    bool favicon, strike, button;
  };
  // "gen" has a favicon stored as well, yet shows the generic icon, since the choice in the record
  // decides and not the presence of a picture. "fav" comes again after "none" to show that the
  // strike of one bookmark goes away with the next load.
  for (const Case& c : {Case{"fav", true, false, true}, Case{"gen", false, false, false},
                        Case{"none", true, true, true}, Case{"fav", true, false, true}}) {
    ASSERT_TRUE(Details::LoadMark(kTable, c.handle));
    Details& w = Details::get();
    EXPECT_EQ(w.UseFavicon->isChecked(), c.favicon) << c.handle;
    EXPECT_EQ(w.UseGeneric->isChecked(), !c.favicon) << c.handle;
    EXPECT_EQ(w.Iconbox1->Strike()->isVisibleTo(w.Iconbox1), c.strike) << c.handle;
    EXPECT_EQ(w.BevelButton2->isEnabled(), c.button) << c.handle;
    const QImage shown = w.Iconbox2->Backdrop();
    if (QString(c.handle) == "fav") {
      EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::red));
    } else if (QString(c.handle) == "gen") {
      EXPECT_EQ(shown, Additions::DrawMe(Objects::Icon4Links()));
    } else {
      EXPECT_EQ(shown.pixelColor(5, 5).alpha(), 0);
    }
    // The large preview on the tab and the small one in the banner must show the same picture in
    // each case.
    EXPECT_EQ(w.Iconbox1->Icon()->Backdrop(), shown) << c.handle;
  }
  // The small icon in the banner puts the focus in the whole title.
  Details& w = Details::get();
  // A widget has the keyboard focus only in the active window, so the focus check below needs this
  // wait. The load had selected the title already; that is undone first, so that the selection
  // seen afterwards comes from the click.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.BMTitle->deselect();
  test::input::click(w.Iconbox2);
  EXPECT_TRUE(w.BMTitle->hasFocus());
  EXPECT_EQ(w.BMTitle->selectedText(), "F");
}

TEST_F(DetailsWindow, TheLinksOpenCopyAndSplit) {
  ASSERT_TRUE(add({.handle = "h1", .title = "One", .address = "www.example.com/a b",
                   .keywords = "first second, third,  fourth   fifth  "}));
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  QStringList opened;
  platform::urlOpener() = [&](const QString& address) {
    opened << address;
    return true;
  };
  // "Visit Website now" opens the address as the main list's Launch does: a scheme in any
  // letter case is kept, "http://" goes before an address without one.
  QWidget* visit = findControl(&w, "StaticText21");
  ASSERT_NE(visit, nullptr);
  test::input::click(visit);
  for (const char* address : {"https://secure.example.com/", "http://plain.example.com/", "ftp://files.example.com/",
                              "HTTP://UPPER.example/", "", "javascript:alert(1)"}) {
    w.BMAddress->setPlainText(address);
    test::input::click(visit);
  }
  EXPECT_EQ(opened, QStringList({"http://www.example.com/a b", "https://secure.example.com/",
                                 "http://plain.example.com/", "ftp://files.example.com/", "HTTP://UPPER.example/"}))
      << "only http, https and ftp reach the browser";

  test::input::clickShown(&w, "StaticText21211");
  EXPECT_EQ(QApplication::clipboard()->text(), "192.168.1.20");

  // A comma in the text makes the commas the separators, so blanks inside a keyword stay, even
  // three in a row. The link below then splits each row at its blanks, and a second click finds
  // nothing more to split.
  EXPECT_EQ(keywords(), QStringList({"first second", "third", "fourth   fifth"}));
  test::input::clickShown(&w, "PrefsLink2");
  EXPECT_EQ(keywords(), QStringList({"first", "second", "third", "fourth", "fifth"}));
  test::input::clickShown(&w, "PrefsLink2");
  EXPECT_EQ(keywords().size(), 5);

  // "Favicon preferences...": the appearance section on its "Favicons" row.
  test::input::clickShown(&w, "StaticText56");
  EXPECT_TRUE(Settings::get().isVisible());
  EXPECT_EQ(Settings::get().TBItem, "ToolInterface");
  EXPECT_EQ(Settings::get().AppearanceRow, "Favicons");
  Settings::get().hide();
}

TEST_F(DetailsWindow, FaviconPreferencesOpensThePreferencesInFrontAndUsable) {
  three(0);
  Main::get().show();
  // Both windows have to be on the screen, since the test is about which of them is in front and
  // which can be used.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main::get()));
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& w = Details::get();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.TabPanel1->setValue(5);  // "Options"
  QWidget* link = findControl(&w, "StaticText56");
  ASSERT_NE(link, nullptr);
  test::input::click(link, QPoint(5, 5));
  EXPECT_EQ(Settings::get().AppearanceRow, "Favicons");
  // In front, and usable while the details window is up; the details stay.
  EXPECT_TRUE(test::prefsInFrontAndUsable());
  EXPECT_TRUE(w.isVisible());
  // The main window stays blocked while the details window is up.
  EXPECT_TRUE(QApplication::activeModalWidget() == &w);
}

TEST_F(DetailsWindow, TheInfoIconAndReturnOpenARowOfTheList) {
  three(0);
  ListBox* list = Main::get().BookmarkList;
  Main::get().resize(600, 400);
  Main::get().show();
  QWidget* area = list->viewport();
  const int rowY = list->rowRect(1).center().y();
  // The icon's zone is counted from the right edge of the list, but the mouse events go to the
  // list's viewport; the x is therefore mapped from one to the other. The row's height comes from
  // rowRect, which the clicks here use as viewport coordinates.
  const QPoint info(area->mapFrom(list, QPoint(list->width() - 25, 0)).x(), rowY);

  // The press in the info icon's zone waits for the release, which opens the row under it.
  test::input::press(area, info);
  EXPECT_FALSE(Details::exists() && Details::get().isVisible());
  test::input::release(area, info);
  ASSERT_TRUE(Details::exists());
  EXPECT_TRUE(Details::get().isVisible());
  EXPECT_EQ(Details::get().BMTitle->text(), "Two");
  EXPECT_EQ(list->listIndex(), 1);

  // A click elsewhere on a row only selects it; Return opens the current row.
  Details::get().hide();
  // The x of 10 is far from the icon's zone at the right edge, so the click selects row 0 and
  // leaves the window hidden. Return then opens that row.
  test::input::click(area, QPoint(10, list->rowRect(0).center().y()));
  EXPECT_FALSE(Details::get().isVisible());
  EXPECT_EQ(list->listIndex(), 0);
  test::input::key(list, Qt::Key_Return);
  EXPECT_TRUE(Details::get().isVisible());
  EXPECT_EQ(Details::get().BMTitle->text(), "One");
}

// With the details window up, a click anywhere on the main window, which the window manager
// answers by activating the main window, leaves the keyboard with the details window: what is
// typed next goes into its title, and its Cancel answers Escape.
TEST_F(DetailsWindow, AClickOnTheMainWindowLeavesTheKeyboardWithTheDetailsWindow) {
  three(0);
  Main& main = Main::get();
  ListBox* list = main.BookmarkList;
  main.resize(600, 400);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  // The first run's assistant is put away: the toolbar's click would show it again.
  if (Settings::exists()) Settings::get().hide();
  QWidget* settingsTool = main.MainTB1->widgetForAction(main.MainTB1->TBSettings);
  const std::vector<std::pair<const char*, QWidget*>> places = {
      {"Bookmarks", list->viewport()}, {"Categories", main.CategoryList->viewport()}, {"Toolbar", settingsTool}};
  // Each round opens the details from the list again, since the Escape at its end has closed them.
  // The three places are the two lists and a tool whose own action would show the preferences.
  for (const auto& [where, control] : places) {
    SCOPED_TRACE(where);
    test::input::activateAsWindowManager(&main);
    test::input::click(list->viewport(), QPoint(10, list->rowRect(0).center().y()));
    test::input::key(list, Qt::Key_Return);
    ASSERT_TRUE(Details::exists() && Details::get().isVisible());
    Details& details = Details::get();
    ASSERT_TRUE(spinUntil([&] { return QGuiApplication::focusWindow() == details.windowHandle(); }));

    // The click and the activation that a window manager would add to it are sent one after the
    // other. The details window must get the keyboard back after both.
    test::input::click(control, QPoint(8, 8));
    test::input::activateAsWindowManager(&main);
    EXPECT_TRUE(spinUntil([&] { return QGuiApplication::focusWindow() == details.windowHandle(); }, 2000));
    EXPECT_EQ(QApplication::activeWindow(), &details);
    // The comparison is with the whole title: the typed text must have replaced the old one, so
    // the title has to be still selected when the keyboard comes back.
    test::input::typeText("Typed");
    EXPECT_EQ(details.BMTitle->text(), "Typed");
    EXPECT_FALSE(Settings::exists() && Settings::get().isVisible()) << "the toolbar's click went through";
    // Escape acts as Cancel, so the typed title is not stored and the next round meets the same
    // record.
    test::input::keyToFocus(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !Details::exists() || !Details::get().isVisible(); }, 2000));
  }
}

// Every control a user acts on, on every tab, can be told apart by assistive technology.
TEST_F(DetailsWindow, EveryControlAUserActsOnHasAnAccessibleName) {
  ASSERT_TRUE(add({"h1", "One"}));
  ASSERT_TRUE(Details::LoadMark(kTable, "h1"));
  Details& window = Details::get();
  // The search goes through the whole tree of widgets, hidden ones included, so the controls on
  // the tabs behind are checked without bringing them to the front.
  for (QWidget* w : window.findChildren<QWidget*>()) {
    const bool acted = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                       qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                       qobject_cast<QComboBox*>(w) || hasPress(w) || qobject_cast<PrefsLink*>(w);
    // Widgets without an object name, and those whose name begins with "qt_", the prefix Qt gives
    // to the inner parts of its own controls, are passed over: a user meets them as part of a
    // control that is checked itself.
    if (!acted || w->objectName().isEmpty() || w->objectName().startsWith("qt_")) continue;
    EXPECT_FALSE(test::spokenName(w).isEmpty()) << w->metaObject()->className() << " " << w->objectName().toStdString();
  }
}
