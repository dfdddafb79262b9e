// The small windows and sheets: About, Icon Legends, Service Codes, the category sheet, the
// column chooser and the collection picker, as laid out and as they answer.
#include "app/Additions.h"
#include "app/Dataflow.h"
#include "prefs/Cache.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/Spoken.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/MenuHandlers.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/dialogs/Collections.h"
#include "ui/dialogs/Columns.h"
#include "ui/dialogs/Legends.h"
#include "ui/dialogs/Service.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zol;
using test::spinUntil;

namespace {

// Base of the tests below. Sheets hang on the main window and key input goes to the active one, so
// a test body starts only after the program runs, its loader is done and the main window is shown
// and active. GoogleTest builds a new fixture for each test, so windows, database and recorded
// answers are set up anew.
class DialogWindows : public ::testing::Test {
 protected:
  // A fatal assertion here makes GoogleTest skip the test body, so the tests need not check again
  // that the program started or that the main window has the focus.
  void SetUp() override {
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
    Main::get().show();
    Main::get().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main::get()));
  }

  // Joins the name in column 1 and the tag of that cell, which holds the category's table, with a
  // bar: a category Old kept in Table_1 gives "Old|Table_1". Rows keep their list order, so
  // comparing the whole result also checks count and order.
  static QStringList categories() {
    QStringList out;
    ListBox* list = Main::get().CategoryList;
    for (int r = 0; r < list->rowCount(); ++r) out << list->cell(r, 1) + "|" + list->cellTag(r, 1).toString();
    return out;
  }

  // Runs what waits for a window and does `act` to it once it is up.
  template <class W>
  static void whileUp(const std::function<void()>& open, const std::function<void(W&)>& act) {
    // Set before act runs, because act sends input and may process events, and another tick of the
    // timer would then call it a second time. It is declared before the timer, so it outlives the
    // connection that refers to it.
    bool done = false;
    QTimer poll;
    // W::exists() has to be asked first, since W::get() would create the window by itself and the
    // test would then act on one that open() never showed.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (done || !W::exists() || !W::get().isVisible()) return;
      done = true;
      act(W::get());
    });
    // The timer must run before open() is called: open() may return only once the window has
    // closed, and the ticks arrive from the event loop it runs meanwhile. If open() returns
    // without a window having been seen, the expectation after it fails.
    poll.start(5);
    open();
    EXPECT_TRUE(done);
  }

  // Members are built in this order and destroyed in reverse, so the answerer is there before the
  // program exists and remains until the program is gone.
  test::ModalAnswerer answers;
  test::Program program;
};

// The places of a window's named controls.
void expectPlaces(const QWidget* window, const std::vector<std::pair<const char*, QRect>>& places) {
  // Positions are mapped to the window, so a control nested in another widget is still measured
  // from the window's corner. The fatal assertion for a missing control leaves only this helper;
  // the calling test goes on, marked as failed.
  for (const auto& [name, place] : places) {
    QWidget* w = findControl(window, name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_EQ(QRect(w->mapTo(window, QPoint()), w->size()), place) << name;
  }
}

}  // namespace

// Opens the window through the menu, then tries the ways out of it: Escape, a click on the
// background and the button that leads to the preferences. After a close the window is fetched
// again with get(), as the old pointer belongs to the closed one.
TEST_F(DialogWindows, AboutShowsNameVersionAndGlobeAndLeadsToThePreferences) {
  MenuHandlers::dispatch("FileAbout");
  MenuHandlers::dispatch("FileAbout");
  ASSERT_TRUE(About::exists());
  About* about = &About::get();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
  EXPECT_EQ(about->size(), QSize(260, 280));
  EXPECT_EQ(about->windowModality(), Qt::ApplicationModal);
  int abouts = 0;
  // The menu command was sent twice, so counting the visible About windows among the top-level
  // widgets shows that the second command reused the first window. The conditional covers the
  // whole && expression, adding 1 only for a visible About.
  for (QWidget* w : QApplication::topLevelWidgets()) abouts += qobject_cast<About*>(w) && w->isVisible() ? 1 : 0;
  EXPECT_EQ(abouts, 1);
  // The picture is centred: 63 + 134 leaves 63 of the 260 pixels on its right. The texts span the
  // full width from x = 0, so a click beside the visible words, at that height, still lands on a
  // label.
  expectPlaces(about, {{"Canvas1", {63, 14, 134, 134}},
                       {"StaticText1", {0, 153, 260, 20}},
                       {"StaticText3", {0, 175, 260, 13}},
                       {"StaticText2", {0, 200, 260, 28}},
                       {"BevelButton1", {94, 240, 73, 22}}});
  EXPECT_EQ(findControl<QLabel>(about, "StaticText1")->text(), "Zol Tarnquill");
  EXPECT_EQ(findControl<QLabel>(about, "StaticText3")->text(), "Version 0.4");
  EXPECT_EQ(about->Canvas1->Backdrop().size(), QSize(134, 134));
  EXPECT_EQ(about->Canvas1->Backdrop(), Additions::DrawMe(Pictures::globe()));
  // Return and Enter do nothing; Escape closes.
  test::input::key(about, Qt::Key_Return);
  test::input::key(about, Qt::Key_Enter);
  EXPECT_TRUE(about->isVisible());
  test::input::key(about, Qt::Key_Escape);
  EXPECT_FALSE(About::exists());

  // A click on the background closes it; one on a text does not.
  about = &About::get();
  about->show();
  test::input::clickControl(about, "StaticText1");
  EXPECT_TRUE(About::exists());
  // This point is free of controls: the button starts at x = 94 and ends at y = 262, and the
  // lowest text ends at y = 228.
  test::input::click(about, QPoint(10, 270));
  EXPECT_FALSE(About::exists());

  // "More Info": the preferences on their About section, from whatever section they showed.
  test::input::clickControl(&Settings::get(), "ToolNetwork");
  // The preferences were just put on their network section, so finding ToolAbout at the end proves
  // that the button switched the section and did not merely show the window.
  about = &About::get();
  about->show();
  test::input::click(about->BevelButton1);
  EXPECT_FALSE(About::exists());
  EXPECT_TRUE(Settings::get().isVisible());
  EXPECT_EQ(Settings::get().windowTitle(), "About Zol Tarnquill");
  EXPECT_EQ(Settings::get().TBItem, "ToolAbout");
}

// Builds the window twice, first without its picture files and then with them. The second part
// depends on the first window being gone, because the pictures have to be looked up again.
TEST_F(DialogWindows, TheLegendsShowTheListsBoosterAndTheirTexts) {
  EXPECT_TRUE(MenuHandlers::dispatch("keys"));
  Legends& legends = Legends::get();
  EXPECT_EQ(legends.windowTitle(), "Icon Legends");
  EXPECT_EQ(legends.size(), QSize(234, 209));
  EXPECT_EQ(legends.windowType(), Qt::Tool);
  EXPECT_EQ(qobject_cast<zol::QWindow*>(&legends), nullptr) << "no dialog base, no Command-Q";
  // The three rows repeat every 27 pixels: icons at y = 15, 42 and 69, texts at 14, 41 and 68. The
  // one-pixel lines at 35 and 62 lie between them.
  expectPlaces(&legends, {{"Canvas1", {12, 15, 16, 16}},
                          {"StaticText1", {29, 14, 173, 16}},
                          {"Rectangle1", {14, 35, 200, 1}},
                          {"Canvas2", {12, 42, 16, 16}},
                          {"StaticText2", {29, 41, 173, 16}},
                          {"Rectangle2", {14, 62, 200, 1}},
                          {"Lock1", {13, 69, 12, 13}},
                          {"StaticText3", {29, 68, 173, 16}}});
  // Only the first element names std::pair. The type of the list is deduced from it, and the plain
  // braces after it are converted to that type.
  for (auto [name, text] : {std::pair{"StaticText1", "Booster On"}, {"StaticText2", "Revert To Default"},
                            {"StaticText3", "Read-only Field"}}) {
    EXPECT_EQ(findControl<QLabel>(&legends, name)->text(), text);
  }
  EXPECT_EQ(findControl(&legends, "Lock1")->toolTip(), "This property is read-only");
  // No such pictures in this test's resources: the placeholder stands in for both.
  EXPECT_EQ(legends.Canvas1->Backdrop(), Additions::Question());
  legends.close();

  // The same picture as the download list's booster, whose file is named in other letters.
  QFile::copy(QStringLiteral(ZOL_BIN_DIR) + "/Resources/Images/Booster.png", program.resources() + "/Images/Booster.png");
  QFile::copy(QStringLiteral(ZOL_BIN_DIR) + "/Resources/Images/reverse.png", program.resources() + "/Images/reverse.png");
  // Delivers pending deferred deletions at once. The test body does not return to the event loop
  // here, so a closed window still waiting for deletion could otherwise be met by the next get().
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Legends& again = Legends::get();
  EXPECT_EQ(again.Canvas1->Backdrop(), Additions::DrawPNG("Booster.png"));
  // Needed beside the comparison above: had the file not been found, both sides could be the
  // placeholder and still be equal.
  EXPECT_NE(again.Canvas1->Backdrop(), Additions::Question());
  EXPECT_EQ(again.Canvas2->Backdrop(), Additions::DrawPNG("reverse.png"));
  again.close();
}

// Text typed into a field must survive a second menu command while the window is open, but not its
// closing. Escape and Return both close it, and the window made afterwards starts with empty
// fields.
TEST_F(DialogWindows, ServiceCodesKeepNothing) {
  EXPECT_TRUE(MenuHandlers::dispatch("scodes"));
  Service* service = &Service::get();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(service));
  EXPECT_EQ(service->windowTitle(), "Service Codes");
  EXPECT_EQ(service->size(), QSize(509, 352));
  // Two columns of ten. Number 12 gives left = 251 and top = 29 * (11 % 10) = 29, so its field is
  // expected at (290, 45) and its label at (264, 46).
  for (int i = 1; i <= 20; ++i) {
    const int left = i <= 10 ? 0 : 251;
    const int top = 29 * ((i - 1) % 10);
    const QString n = QString::number(i);
    // The pointers from qPrintable refer to temporaries that live until the end of the full
    // expression, which includes this call. Storing the list in a variable first would leave them
    // dangling.
    expectPlaces(service, {{qPrintable("EditField" + n), {39 + left, 16 + top, 200, 22}},
                           {qPrintable("StaticText" + n), {13 + left, 17 + top, 31, 20}}});
    // The number is padded to two digits with zeros: 7 becomes "#07" and 12 becomes "#12".
    EXPECT_EQ(findControl<QLabel>(service, "StaticText" + n)->text(), QString("#%1").arg(i, 2, 10, QChar('0')));
  }
  // Each field comes just before its label, the button last.
  const QObjectList children = service->children();
  // Compares places in the window's list of direct children. Qt adds children in order of
  // creation, which is also its default tab order, so the position tells where a control comes in
  // the sequence.
  const auto at = [&](const QString& name) { return children.indexOf(findControl(service, name)); };
  EXPECT_LT(at("EditField1"), at("StaticText1"));
  EXPECT_LT(at("StaticText1"), at("EditField2"));
  EXPECT_LT(at("StaticText20"), at("PushButton1"));
  test::input::replaceText(findControl<QLineEdit>(service, "EditField7"), "1234");
  EXPECT_TRUE(MenuHandlers::dispatch("scodes"));
  EXPECT_EQ(&Service::get(), service) << "shown again as it is";
  EXPECT_EQ(findControl<QLineEdit>(service, "EditField7")->text(), "1234");
  test::input::key(service, Qt::Key_Escape);
  EXPECT_FALSE(Service::exists());
  service = &Service::get();
  service->show();
  EXPECT_TRUE(findControl<QLineEdit>(service, "EditField7")->text().isEmpty());
  test::input::key(service, Qt::Key_Return);
  EXPECT_FALSE(Service::exists());
}

// Follows a category from creation to renaming. The table code decides which it is: "Blank" asks
// for a new category with a table of its own, while an existing name such as Table_2 changes the
// category that has that table.
TEST_F(DialogWindows, TheCategorySheetAddsRenamesAndRefusesAnEmptyName) {
  Tabs::Swap("Bookmarks");
  // Add through the menu item: the sheet waits until it has closed.
  whileUp<Catwindow>([] { MenuHandlers::dispatch("BookmarksNewCategory"); },
                     [](Catwindow& sheet) {
                       EXPECT_EQ(sheet.sheetParent(), &Main::get());
                       EXPECT_EQ(sheet.size(), QSize(260, 156));
                       EXPECT_EQ(sheet.StaticText1->text(), "Enter new category name:");
                       EXPECT_EQ(sheet.PushButton1->text(), "Add");
                       EXPECT_EQ(sheet.TableCode, "Blank");
                       EXPECT_EQ(sheet.EditField1->text(), "Untitled");
                       // The proposed name comes up selected, so the first key typed replaces it.
                       EXPECT_EQ(sheet.EditField1->selectedText(), "Untitled");
                       EXPECT_EQ(sheet.Canvas1->Backdrop(), Additions::DrawPNG("Folder Standard.png"));
                       EXPECT_FALSE(sheet.BevelButton1->isEnabled());
                       expectPlaces(&sheet, {{"EditField1", {21, 82, 219, 22}},
                                             {"PushButton1", {180, 115, 64, 20}},
                                             {"PushButton2", {108, 115, 62, 20}},
                                             {"StaticText1", {21, 65, 220, 14}},
                                             {"Rectangle1", {21, 33, 22, 22}},
                                             {"Canvas1", {24, 36, 16, 16}},
                                             {"StaticText2", {21, 15, 110, 14}},
                                             {"BevelButton1", {50, 33, 122, 20}}});
                       // Empty: nothing happens, the sheet stays as it was.
                       test::input::replaceText(sheet.EditField1, "");
                       test::input::key(&sheet, Qt::Key_Return);
                       EXPECT_TRUE(sheet.isVisible());
                       EXPECT_EQ(sheet.StaticText1->text(), "Enter new category name:");
                       // Quotes, blanks and 300 characters are stored as typed.
                       test::input::typeText("  It's \"mine\"; DROP TABLE Categories ");
                       // The field was left empty and focused by the refused Return, so the text
                       // typed into it is the whole name. Its leading and trailing blanks must
                       // arrive untrimmed.
                       test::input::key(&sheet, Qt::Key_Return);
                     });
  const QString odd = "  It's \"mine\"; DROP TABLE Categories ";
  EXPECT_EQ(categories(), QStringList{odd + "|Table_1"});
  EXPECT_EQ(Main::get().CategoryList->listIndex(), 0);

  const QString longName(300, 'n');
  for (const QString& name : {longName, odd}) {  // the second a name another category has
    // The window manager gives the keyboard back to the main window once its sheet has gone.
    test::input::activateAsWindowManager(&Main::get());
    whileUp<Catwindow>([] { MenuHandlers::dispatch("BookmarksNewCategory"); },
                       [&](Catwindow& sheet) {
                         test::input::replaceText(sheet.EditField1, name);
                         test::input::click(sheet.PushButton1);
                       });
  }
  // Names may repeat because the table, not the name, tells categories apart: the same odd name
  // stands in rows 0 and 2 with Table_1 and Table_3.
  EXPECT_EQ(categories(), (QStringList{odd + "|Table_1", longName + "|Table_2", odd + "|Table_3"}));
  EXPECT_EQ(Main::get().CategoryList->listIndex(), 2) << "the new category is selected";

  // Rename the selected one; Escape cancels, Return confirms.
  Main::get().CategoryList->setListIndex(1);
  // ShowAnd is called directly with the table of row 1, the row just selected. The call goes
  // through whileUp because it waits for the sheet, just as the menu command does.
  whileUp<Catwindow>(
      [] {
        Catwindow::get().ShowAnd("Rename category:", "Rename", "Table_2", Main::get().CategoryList->cell(1, 1),
                                 QImage());
      },
      [](Catwindow& sheet) { test::input::key(&sheet, Qt::Key_Escape); });
  // value(1) gives an empty string when the list is too short, so a lost row shows up as a failed
  // comparison instead of an out-of-range access.
  EXPECT_EQ(categories().value(1), longName + "|Table_2");
  whileUp<Catwindow>(
      [] { Catwindow::get().ShowAnd("Rename category:", "Rename", "Table_2", "x", QImage()); },
      [](Catwindow& sheet) {
        EXPECT_EQ(sheet.StaticText1->text(), "Rename category:") << "a fresh sheet with the new texts";
        EXPECT_EQ(sheet.PushButton1->text(), "Rename");
        test::input::replaceText(sheet.EditField1, "Renamed");
        test::input::key(&sheet, Qt::Key_Return);
      });
  EXPECT_EQ(categories().value(1), "Renamed|Table_2");
  EXPECT_EQ(Main::get().CategoryList->listIndex(), 1) << "the same row stays selected";
  // No message box may have come up on the way, neither for the empty name nor for the repeated
  // one.
  EXPECT_TRUE(answers.texts().isEmpty());
}

// Provokes a clash of tables, not of category names: Table_1 is created by hand, so the table for
// the first new category is already taken when the sheet is confirmed.
TEST_F(DialogWindows, ATableThatExistsIsReportedAndTheSheetThatAskedCloses) {
  Tabs::Swap("Bookmarks");
  ASSERT_TRUE(Dataflow::MaxDB()->execute("Create Table Table_1 (" + Dataflow::FieldString() + ")"));
  whileUp<Catwindow>([] { Catwindow::get().ShowAnd("Enter new category name:", "Add", "Blank", "Old", QImage()); },
                     [](Catwindow& sheet) { test::input::click(sheet.PushButton1); });
  EXPECT_EQ(answers.texts(), QStringList{"This category name already exists."});
  // Lets the sheet finish closing before its existence is checked.
  QCoreApplication::processEvents();
  EXPECT_FALSE(Catwindow::exists());
  // The message does not undo the entry: the category is listed with the table that was already
  // there.
  EXPECT_EQ(categories(), QStringList{"Old|Table_1"});
}

TEST_F(DialogWindows, TheColumnChooserShowsSeventeenFixedBoxes) {
  Tabs::Swap("Bookmarks");
  ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
  // The first two headings are joined before the chooser opens and compared again at the end, to
  // show that using the sheet leaves the list's columns as they were.
  const QString headings = Main::get().BookmarkList->heading(0) + Main::get().BookmarkList->heading(1);
  // Expected boxes in index order: nine in the column at x = 15, from y = 40 to 200 in steps of
  // 20, then eight at x = 141. Box 0 of the sheet is a model, so entry i - 1 here describes box i;
  // box 10, "Status", is entry 9.
  struct Box {
    const char* caption;
    int left;
    int top;
    bool ticked;
  } boxes[] = {
      {"Title", 15, 40, true},           {"Hostname", 15, 60, true},       {"Domain", 15, 80, false},
      {"Address", 15, 100, false},       {"Visits", 15, 120, false},       {"Description", 15, 140, false},
      {"Keywords", 15, 160, false},      {"Notes", 15, 180, false},        {"Server Location", 15, 200, false},
      {"Status", 141, 40, false},        {"Rating", 141, 60, false},       {"Last Visit", 141, 80, false},
      {"Date Created", 141, 100, false}, {"Date Modified", 141, 120, false}, {"Category", 141, 140, false},
      {"Last Update", 141, 160, false},  {"Username", 141, 180, false},
  };
  // The sheet is closed with Return in the first round and with Escape in the second. The second
  // round also shows that a newly opened sheet has the same number of boxes and the same ticks.
  for (int round = 0; round < 2; ++round) {
    test::input::activateAsWindowManager(&Main::get());
    MenuHandlers::dispatch("ViewOptions");
    MenuHandlers::dispatch("ViewOptions");  // asked twice: the same sheet, no more boxes
    Columns& sheet = Columns::get();
    ASSERT_TRUE(spinUntil([&] { return sheet.isVisible(); }));
    EXPECT_EQ(sheet.sheetParent(), &Main::get());
    EXPECT_EQ(sheet.size(), QSize(264, 314));
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_EQ(findControl<QLabel>(&sheet, "StaticText1")->text(), "Show Columns:");
    // The 17 boxes listed above plus the model at index 0, which carries the same object name.
    EXPECT_EQ(sheet.findChildren<QCheckBox*>("Checkses").size(), 18);
    QCheckBox* model = sheet.Checkses(0);
    EXPECT_EQ(model->text(), "Parent");
    EXPECT_EQ(model->geometry(), QRect(16, 391, 100, 20));
    EXPECT_GT(model->y(), sheet.height()) << "below the sheet's lower edge";
    for (int i = 1; i <= 17; ++i) {
      const Box& b = boxes[i - 1];
      QCheckBox* box = sheet.Checkses(i);
      ASSERT_NE(box, nullptr) << i;
      EXPECT_EQ(box->text(), b.caption);
      EXPECT_EQ(box->geometry(), QRect(b.left, b.top, 100, 20)) << b.caption;
      EXPECT_EQ(box->isChecked(), b.ticked) << b.caption;
      EXPECT_FALSE(box->isEnabled()) << b.caption;
      EXPECT_EQ(test::spokenName(box), b.caption);
    }
    // Clicking a box changes nothing.
    test::input::click(sheet.Checkses(1));
    // Box 1 starts ticked and box 3 unticked, so the two clicks test that neither state can be
    // changed.
    test::input::click(sheet.Checkses(3));
    EXPECT_TRUE(sheet.Checkses(1)->isChecked());
    EXPECT_FALSE(sheet.Checkses(3)->isChecked());
    test::input::key(&sheet, round == 0 ? Qt::Key_Return : Qt::Key_Escape);
    EXPECT_FALSE(Columns::exists());
  }
  EXPECT_EQ(Main::get().BookmarkList->heading(0) + Main::get().BookmarkList->heading(1), headings);
}

// Hands three made-up collections to the preferences, tries the tick boxes and the toggle, then
// imports. ListCollections returns while the picker is still open, so the test waits for it with
// spinUntil and works on it directly, without whileUp.
TEST_F(DialogWindows, TheCollectionPickerTogglesBeepsAndImportsIntoSafari) {
  Main::get().Dryswitch->setValue(false);  // stored at once, without going to the network
  Settings& settings = Settings::get();
  settings.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
  std::vector<Settings::BrowserCollection> found{
      {"Bar", true, {"http://one.example/", "feed://news.example/rss", "", "http://two.example/"}},
      {"Menu", true, {"http://three.example/"}},
      {"Empty", false, {}},
  };
  settings.ListCollections(found);
  Collections* picker = &Collections::get();
  ASSERT_TRUE(spinUntil([&] { return picker->isVisible(); }));
  EXPECT_EQ(picker->sheetParent(), &settings);
  EXPECT_EQ(picker->size(), QSize(300, 337));
  EXPECT_EQ(picker->minimumSize(), QSize(300, 64));
  EXPECT_EQ(picker->maximumSize(), QSize(300, 800));
  expectPlaces(picker, {{"Collist", {15, 44, 272, 253}},
                        {"StaticText1", {15, 8, 273, 28}},
                        {"pImport", {222, 306, 65, 20}},
                        {"pCancel", {150, 306, 65, 20}},
                        {"CheckBox1", {18, 306, 120, 20}}});
  ListBox* list = picker->Collist;
  ASSERT_EQ(list->rowCount(), 3);
  // Writes the tick states as one string, row 0 first: "x--" would mean that only the first
  // collection is ticked.
  const auto ticks = [&] {
    QString t;
    for (int i = 0; i < list->rowCount(); ++i) t += list->cellCheck(i, 0) ? 'x' : '-';
    return t;
  };
  EXPECT_EQ(list->cell(0, 0), "Bar");
  EXPECT_EQ(ticks(), "xxx");
  EXPECT_TRUE(picker->CheckBox1->isChecked());
  EXPECT_EQ(list->accessibleName(), "Collections");

  // Even rows not selected lie on the alternate colour; a selected one is left to the list.
  list->setListIndex(2);
  QCoreApplication::processEvents();
  const QImage shot = list->viewport()->grab().toImage();
  const int rowHeight = list->rowRect(0).height();
  EXPECT_EQ(rowHeight, 18);
  // Rows are 18 pixels high, so y = 9, 27 and 45 are the middles of rows 0, 1 and 2. Row 0 is even
  // and unselected and shows the colour; row 1 is odd, and row 2 is even but selected. These
  // coordinates hold for a device pixel ratio of 1.
  EXPECT_EQ(QColor(shot.pixel(shot.width() - 5, 9)), Cache::OddColor);
  EXPECT_NE(QColor(shot.pixel(shot.width() - 5, 18 + 9)), Cache::OddColor);
  EXPECT_NE(QColor(shot.pixel(shot.width() - 5, 36 + 9)), Cache::OddColor);

  // Toggle: all off, all on; hand-set ticks are overwritten.
  test::input::click(picker->CheckBox1);
  EXPECT_EQ(ticks(), "---");
  // Makes the ticks "-x-", so that the next click has a mixed state to overwrite. That click turns
  // the toggle on and gives "xxx"; the one after it clears the rows again.
  list->setCellCheck(1, 0, true);
  test::input::click(picker->CheckBox1);
  EXPECT_EQ(ticks(), "xxx");
  test::input::click(picker->CheckBox1);
  test::input::key(picker, Qt::Key_Return);  // none ticked: a beep, the sheet stays
  // Existence is asked first, because the pointer must not be used if Return had closed the sheet.
  EXPECT_TRUE(Collections::exists() && picker->isVisible());
  EXPECT_EQ(Main::get().CategoryList->rowCount(), 0);

  // Ticks rows 0 and 2 and leaves row 1 out, so the import meets a collection with addresses, one
  // without and one that it has to skip.
  list->setCellCheck(0, 0, true);
  list->setCellCheck(2, 0, true);
  test::input::click(picker->pImport);
  EXPECT_FALSE(Collections::exists());
  EXPECT_TRUE(Tabs::isBookmarks(Tabs::Active()));
  EXPECT_EQ(categories(), QStringList{"Safari|Table_1"});
  // The ticked collections' addresses, feeds and empty ones left out: "Bar" only, as "Menu" is
  // not ticked and "Empty" has no children.
  QStringList stored;
  // The addresses may reach the table after the sheet has closed, so the query is repeated until
  // two rows are there. The list is cleared on each try, or rows from earlier tries would be
  // counted again. On a failure the message lists what was found last.
  ASSERT_TRUE(spinUntil([&] {
    stored.clear();
    auto rs = Dataflow::MaxDB()->select("SELECT fAddress FROM Table_1");
    for (; rs && !rs->eof(); rs->moveNext()) stored << rs->idxField(0).toString();
    return stored.size() == 2;
  })) << stored.join(", ").toStdString();
  EXPECT_EQ(stored, (QStringList{"http://one.example/", "http://two.example/"}));
  EXPECT_TRUE(answers.texts().isEmpty());
}

// The picker also opens for an empty list. Return then has nothing to import and leaves it open,
// and Escape closes it without a category being made.
TEST_F(DialogWindows, CancellingThePickerImportsNothing) {
  Settings::get().show();
  Settings::get().ListCollections({});
  // The check for existence comes first so that get() does not create a picker of its own while
  // the test is waiting for the one from ListCollections.
  ASSERT_TRUE(spinUntil([] { return Collections::exists() && Collections::get().isVisible(); }));
  test::input::key(&Collections::get(), Qt::Key_Return);  // an empty list: a beep
  EXPECT_TRUE(Collections::exists());
  test::input::key(&Collections::get(), Qt::Key_Escape);
  EXPECT_FALSE(Collections::exists());
  EXPECT_EQ(Main::get().CategoryList->rowCount(), 0);
}
