#include "app/Additions.h"
#include "app/App.h"
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/Objects.h"
#include "app/PictureBytes.h"
#include "app/Progress.h"
#include "downloads/Statistics.h"
#include "prefs/Cache.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/Spoken.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/MainFixture.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/MainTB.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Tablet.h"
#include "ui/chrome/Undertab.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/main/Main.h"
#include "ui/main/ProgressBar.h"
#include "ui/main/Tabs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zol;
using test::resizeContent;

namespace {

class MainWindow : public ::testing::Test {
 protected:
  // The window at its designed size: the preferences' default frame is larger. The view is
  // chosen again, so that the lists stand where the view puts them at that height.
  void SetUp() override {
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
    QCoreApplication::processEvents();
    resizeContent(494, 359);
    Tabs::Swap("Bookmarks");
  }

  static Main& main() { return Main::get(); }
  static QWidget* control(const QString& name, int index = -1) { return findControl(main().content(), name, index); }
  // A control's place in the window's content.
  static QRect placeOf(const QWidget* w) { return QRect(w->mapTo(main().content(), QPoint()), w->size()); }
  static QRect placeOf(const QString& name, int index = -1) { return placeOf(control(name, index)); }
  // Any member of the window by name and index, with a place on screen or not; the timers and
  // favicon look-up slots are the engines' run's.
  static QObject* member(const QString& name, int index = -1) {
    static const QStringList kRunMembers = {"Favsub",     "Totalspeed", "Submitter",  "Resub",      "FavLookup1",
                                            "FavLookup2", "FavLookup3", "FavLookup4", "FavLookup5", "FavLookup6",
                                            "FavLookup7", "FavLookup8", "FavLookup9"};
    QObject* owner = kRunMembers.contains(name) ? static_cast<QObject*>(&EngineRun::get()) : &main();
    for (QObject* o : owner->findChildren<QObject*>(name)) {
      const QVariant i = o->property("controlIndex");
      if (index < 0 ? !i.isValid() : (i.isValid() && i.toInt() == index)) return o;
    }
    return nullptr;
  }
  // The tabs of the strip, the template left out.
  static std::vector<Tablet*> tabs() {
    std::vector<Tablet*> found;
    for (Tablet* t : main().content()->findChildren<Tablet*>("Tabbed")) {
      if (t->property("controlIndex").toInt() != 0) found.push_back(t);
    }
    return found;
  }
  static Tablet* tab(const QString& caption) {
    for (Tablet* t : tabs()) {
      if (t->Text == caption) return t;
    }
    return nullptr;
  }
  // Widens or heightens the content to the size given.

  test::ModalAnswerer answers;
  test::Program program{test::builtProgram("Resources")};
};

struct Place {
  const char* name;
  int index;
  QRect designed;
  QRect wide;  // in a content 1200 wide
};

// The designed places of the controls that have one, and where they stand at 1200 wide.
const Place kPlaces[] = {
    {"RoundBKG", -1, {0, 21, 1200, 22}, {0, 21, 1200, 22}},
    {"Bookmarks", -1, {123, 65, 372, 248}, {123, 65, 1078, 248}},
    {"Categories", -1, {-1, 42, 125, 271}, {-1, 42, 125, 271}},
    {"Rectangle3", -1, {123, 65, 372, 1}, {123, 65, 1078, 1}},
    {"BevelButton1", -1, {112, 378, 101, 22}, {112, 378, 101, 22}},
    {"Tabbed", 0, {-112, 3, 100, 18}, {-112, 3, 100, 18}},
    {"Interbar", -1, {124, 43, 370, 22}, {124, 43, 1076, 22}},
    {"StaticText11", -1, {165, 46, 287, 16}, {165, 46, 993, 16}},
    {"Subcatblob2", -1, {128, 45, 34, 19}, {128, 45, 34, 19}},
    {"Rectangle4", -1, {0, 323, 1200, 12}, {0, 323, 1906, 12}},
    {"Rectangle5", -1, {0, 313, 1200, 10}, {0, 313, 1906, 10}},
    {"Rectangle1", -1, {123, 43, 1, 292}, {123, 43, 1, 292}},
    {"Canvas20", -1, {0, 335, 1200, 24}, {0, 335, 1200, 24}},
    {"Canvas13", -1, {112, 319, 8, 11}, {112, 319, 8, 11}},
    {"Speedplay", -1, {6, 339, 170, 16}, {6, 339, 170, 16}},
    {"Statusbkg", -1, {276, 338, 213, 22}, {982, 338, 213, 22}},
    {"StatusTXT", -1, {276, 339, 186, 16}, {982, 339, 186, 16}},
    {"ProgressWheel1", -1, {467, 339, 16, 16}, {1173, 339, 16, 16}},
    {"Canvas19", -1, {125, 314, 437, 20}, {125, 314, 437, 20}},
    {"Abaritem", 0, {127, 316, 19, 16}, {127, 316, 19, 16}},
    {"Dryswitch", -1, {406, 0, 45, 19}, {1112, 0, 45, 19}},
    {"StaticText12", -1, {329, 2, 76, 16}, {1035, 2, 76, 16}},
    {"Canvas21", -1, {450, 3, 45, 18}, {1156, 3, 45, 18}},
    {"Canvas7", -1, {473, 5, 16, 16}, {1179, 5, 16, 16}},
    {"Favorite", 16, {485, 21, 59, 20}, {485, 21, 59, 20}},
    {"Favorite", 17, {485, 24, 59, 16}, {485, 24, 59, 16}},
    {"Favorite", 0, {15, 21, 59, 20}, {15, 21, 59, 20}},
    {"Favorite", 1, {15, 24, 59, 16}, {15, 24, 59, 16}},
    {"Favorite", 2, {62, 21, 59, 20}, {62, 21, 59, 20}},
    {"Favorite", 3, {62, 24, 59, 16}, {62, 24, 59, 16}},
    {"Favorite", 4, {119, 21, 59, 20}, {119, 21, 59, 20}},
    {"Favorite", 5, {119, 24, 59, 16}, {119, 24, 59, 16}},
    {"Favorite", 6, {185, 21, 59, 20}, {185, 21, 59, 20}},
    {"Favorite", 7, {185, 24, 59, 16}, {185, 24, 59, 16}},
    {"Favorite", 8, {238, 21, 59, 20}, {238, 21, 59, 20}},
    {"Favorite", 9, {238, 24, 59, 16}, {238, 24, 59, 16}},
    {"Favorite", 10, {293, 21, 59, 20}, {293, 21, 59, 20}},
    {"Favorite", 11, {293, 24, 59, 16}, {293, 24, 59, 16}},
    {"Favorite", 12, {360, 21, 59, 20}, {360, 21, 59, 20}},
    {"Favorite", 13, {360, 24, 59, 16}, {360, 24, 59, 16}},
    {"Favorite", 14, {423, 21, 59, 20}, {423, 21, 59, 20}},
    {"Favorite", 15, {423, 24, 59, 16}, {423, 24, 59, 16}},
    {"Favorite", 18, {4, 22, 20, 20}, {4, 22, 20, 20}},
    {"Favorite", 19, {4, 25, 20, 16}, {4, 25, 20, 16}},
    {"ExtraLine", -1, {0, 42, 124, 1}, {0, 42, 124, 1}},
    {"Canvas22", -1, {0, 313, 31, 22}, {0, 313, 31, 22}},
    {"Canvas23", -1, {31, 313, 32, 22}, {31, 313, 32, 22}},
};

QColor pixel(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

// A bar whose received part is the whole bar.
Progress::Shown fullBar() {
  Progress::Shown shown;
  shown.Filled = Progress::kBarWidth;
  return shown;
}

}  // namespace

TEST_F(MainWindow, OpensAtItsDesignedSizeWithEveryControlInItsPlaceAndFollowsTheLocksWhenWidened) {
  Main& m = main();
  EXPECT_EQ(m.content()->size(), QSize(494, 359));
  EXPECT_EQ(m.content()->minimumSize(), QSize(465, 238));
  EXPECT_EQ(m.content()->maximumSize(), QSize(1200, 800));
  EXPECT_EQ(m.palette().color(QPalette::Window), QColor(0x9B9B9B));
  for (const Place& p : kPlaces) {
    ASSERT_NE(control(p.name, p.index), nullptr) << p.name << " " << p.index;
    EXPECT_EQ(placeOf(p.name, p.index), p.designed) << p.name << " " << p.index;
  }
  resizeContent(1200, 359);
  ASSERT_EQ(m.content()->width(), 1200);
  for (const Place& p : kPlaces) EXPECT_EQ(placeOf(p.name, p.index), p.wide) << p.name << " " << p.index;
  resizeContent(494, 359);
  for (const Place& p : kPlaces) EXPECT_EQ(placeOf(p.name, p.index), p.designed) << p.name << " " << p.index;
  // Once resized, the lists stretch with the height too; the line between them always does.
  resizeContent(494, 459);
  EXPECT_EQ(placeOf("Bookmarks"), QRect(123, 65, 372, 348));
  EXPECT_EQ(placeOf("Categories"), QRect(-1, 42, 125, 371));
  EXPECT_EQ(placeOf("Rectangle1"), QRect(123, 43, 1, 392));
}

TEST_F(MainWindow, AllMembersExistInTheirOrderWithTheirDesignedStates) {
  // Every member of the window by name and index, in the order they are made.
  const std::pair<const char*, int> members[] = {
      {"Gear", -1}, {"Subcontext", -1}, {"Context", -1}, {"RoundBKG", -1}, {"Bookmarks", -1},
      {"Categories", -1}, {"Rectangle3", -1}, {"Loader", -1}, {"BevelButton1", -1}, {"FavLookup1", -1},
      {"FavLookup2", -1}, {"FavLookup3", -1}, {"FavLookup4", -1}, {"FavLookup5", -1}, {"FavLookup6", -1},
      {"FavLookup7", -1}, {"FavLookup8", -1}, {"FavLookup9", -1}, {"Favsub", -1}, {"MainTB1", -1},
      {"Totalspeed", -1}, {"TabLink", -1}, {"Tabbed", 0}, {"Interbar", -1}, {"StaticText11", -1},
      {"Subcatblob2", -1}, {"Rectangle4", -1}, {"Rectangle5", -1}, {"Rectangle1", -1}, {"Canvas20", -1},
      {"Canvas13", -1}, {"Speedplay", -1}, {"Statusbkg", -1}, {"StatusTXT", -1}, {"ProgressWheel1", -1},
      {"Canvas19", -1}, {"Abaritem", 0}, {"Dryswitch", -1}, {"StaticText12", -1}, {"Canvas21", -1},
      {"Canvas7", -1}, {"Favorite", 16}, {"Favorite", 17}, {"Favorite", 0}, {"Favorite", 1}, {"Favorite", 2},
      {"Favorite", 3}, {"Favorite", 4}, {"Favorite", 5}, {"Favorite", 6}, {"Favorite", 7}, {"Favorite", 8},
      {"Favorite", 9}, {"Favorite", 10}, {"Favorite", 11}, {"Favorite", 12}, {"Favorite", 13}, {"Favorite", 14},
      {"Favorite", 15}, {"Favorite", 18}, {"Favorite", 19}, {"ExtraLine", -1}, {"Canvas22", -1},
      {"Canvas23", -1}, {"Submitter", -1}, {"Resub", -1}};
  ASSERT_EQ(std::size(members), 66u);
  for (const auto& [name, index] : members) EXPECT_NE(member(name, index), nullptr) << name << " " << index;
  // The engines make their download processes and look-ups themselves: the window holds none.
  EXPECT_EQ(member("Curly", 0), nullptr);
  EXPECT_EQ(member("NSLookup", 0), nullptr);

  // Later controls lie over earlier ones.
  QWidget* content = main().content();
  EXPECT_EQ(content->childAt(400, 30), control("Favorite", 13));
  EXPECT_EQ(content->childAt(300, 65), control("Rectangle3"));
  EXPECT_EQ(content->childAt(60, 42), control("ExtraLine"));
  EXPECT_EQ(content->childAt(10, 320), control("Canvas22"));
  EXPECT_EQ(content->childAt(480, 320), control("Canvas19"));

  // Timers made switched off, with their periods.
  const std::pair<const char*, int> timers[] = {{"Favsub", 1}, {"Totalspeed", 1000}, {"Submitter", 100}, {"Resub", 1}};
  for (const auto& [name, period] : timers) {
    auto* timer = qobject_cast<QTimer*>(member(name));
    ASSERT_NE(timer, nullptr) << name;
    EXPECT_FALSE(timer->isActive()) << name;
    EXPECT_EQ(timer->interval(), period) << name;
  }

  // States, texts and looks.
  EXPECT_FALSE(control("BevelButton1")->isVisible());
  EXPECT_FALSE(control("Tabbed", 0)->isVisible());
  EXPECT_FALSE(control("Abaritem", 0)->isVisible());
  EXPECT_FALSE(control("Speedplay")->isVisible());
  EXPECT_EQ(qobject_cast<QLabel*>(control("StatusTXT"))->text(), "Loading");
  EXPECT_EQ(qobject_cast<QLabel*>(control("StaticText11"))->text(), "Sub-categories not implemented in this version");
  EXPECT_EQ(qobject_cast<QLabel*>(control("TabLink"))->text(), QString::fromUtf8("Tab options\u2026"));
  EXPECT_EQ(qobject_cast<QLabel*>(control("Favorite", 18))->text(), QString::fromUtf8("\u2764"));
  EXPECT_EQ(control("Favorite", 18)->font().pixelSize(), 12);
  EXPECT_TRUE(control("Favorite", 18)->font().bold());
  EXPECT_EQ(control("StatusTXT")->font().pixelSize(), 11);
  EXPECT_EQ(control("Canvas7")->toolTip(), "Columns to show");
  EXPECT_EQ(qobject_cast<QLabel*>(control("Favorite", 16))->text(), qobject_cast<QLabel*>(control("Favorite", 17))->text());
  EXPECT_EQ(control("Favorite", 1)->palette().color(QPalette::WindowText), QColor(0xD0D0D0));
  EXPECT_EQ(control("Favorite", 0)->palette().color(QPalette::WindowText), QColor(0x262626));
  EXPECT_EQ(main().BookmarkList->heading(0), "Title");
  EXPECT_EQ(main().BookmarkList->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(main().CategoryList->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(MainWindow, StartUpEndsWithTheLinkAndSettingsEnabledAndLoadingHidden) {
  ASSERT_TRUE(test::loaderDone());
  Main& m = main();
  EXPECT_TRUE(m.TabLink->isEnabled());
  EXPECT_TRUE(m.MainTB1->item(0)->isEnabled());
  EXPECT_FALSE(m.Statusbkg->isVisible());
  // 494 is narrower than 560.
  EXPECT_TRUE(m.Minimized);
  resizeContent(560, 359);
  EXPECT_TRUE(m.Minimized) << "exactly 560 changes nothing";
  resizeContent(561, 359);
  EXPECT_FALSE(m.Minimized);
  resizeContent(560, 359);
  EXPECT_FALSE(m.Minimized);
  resizeContent(559, 359);
  EXPECT_TRUE(m.Minimized);
}

// A change on the status line repaints the line over the status bar, not the window beneath
// the bar, whose picture hides it.
TEST_F(MainWindow, TheStatusLineRepaintsWithoutTheWindowBeneathTheStatusBar) {
  Main& m = main();
  struct Paints : QObject {
    QHash<QObject*, int> n;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++n[o];
      return false;
    }
  } paints;
  qApp->installEventFilter(&paints);
  m.SetStatusShown(true);
  m.SetStatusText("Retrieved 0 of 3");
  ASSERT_TRUE(test::spinUntil([&] { return paints.n.value(m.StatusTXT) > 0; }));
  QTest::qWait(100);
  paints.n.clear();
  for (int i = 1; i <= 3; ++i) {
    m.SetStatusText(QString("Retrieved %1 of 3").arg(i));
    ASSERT_TRUE(test::spinUntil([&] { return paints.n.value(m.StatusTXT) >= i; }));
  }
  qApp->removeEventFilter(&paints);
  EXPECT_EQ(paints.n.value(m.content()), 0);
  EXPECT_EQ(paints.n.value(&m), 0);
  m.SetStatusShown(false);
}

TEST_F(MainWindow, TheTabsSwapTheViewsWithOneSelectedTabInFront) {
  Main& m = main();
  ASSERT_TRUE(Tabs::isBookmarks(Tabs::Active()));
  const auto selectedTabs = [] {
    int n = 0;
    for (Tablet* t : tabs()) n += t->Selected && t->isVisible() ? 1 : 0;
    return n;
  };
  ASSERT_EQ(selectedTabs(), 1);
  Tablet* bookmarks = tab("BOOKMARKS");
  Tablet* downloads = tab("DOWNLOADS");
  ASSERT_TRUE(bookmarks && downloads);
  EXPECT_TRUE(bookmarks->Selected);
  EXPECT_EQ(bookmarks->x(), 10);
  const int w1 = bookmarks->Tabwidth;
  const int w2 = downloads->Tabwidth;
  EXPECT_EQ(downloads->x(), w1);
  EXPECT_EQ(m.TabLink->x(), w1 + w2);
  // The selected tab lies in front where the two overlap.
  EXPECT_EQ(m.content()->childAt(w1 + 5, 10), bookmarks);

  test::input::click(downloads);
  EXPECT_TRUE(Tabs::isDownloads(Tabs::Active()));
  EXPECT_EQ(selectedTabs(), 1);
  ASSERT_NE(tab("DOWNLOADS"), nullptr);
  EXPECT_TRUE(tab("DOWNLOADS")->Selected);
  EXPECT_EQ(m.content()->childAt(w1 + 5, 10), tab("DOWNLOADS"));
  EXPECT_EQ(m.BookmarkList->heading(0), "Filename");
  EXPECT_EQ(m.BookmarkList->heading(1), "Status");
  EXPECT_FALSE(m.Dryswitch->isVisible());
  EXPECT_FALSE(m.StaticText12->isVisible());
  EXPECT_EQ(placeOf("Categories"), QRect(-1, 32, 125, 281));
  EXPECT_EQ(placeOf("Interbar"), QRect(124, 33, 370, 22));
  EXPECT_EQ(placeOf("Rectangle1"), QRect(123, 33, 1, 302));
  EXPECT_EQ(placeOf("Bookmarks"), QRect(123, 55, 372, 258));
  EXPECT_EQ(placeOf("RoundBKG").height(), 12);
  ASSERT_EQ(m.Abarprops.size(), 2u);
  EXPECT_EQ(m.Abarprops[0][0].toString(), "Add Download");
  EXPECT_EQ(m.Abarprops[1][0].toString(), "Delete");
  EXPECT_EQ(m.Abarprops[1][1].toString(), "Delete");
  // Narrow: the switch hides only the first sixteen labels; the heart stays.
  ASSERT_TRUE(m.Minimized);
  EXPECT_FALSE(m.Favorite[0]->isVisibleTo(m.RoundBKG));
  EXPECT_FALSE(m.Favorite[15]->isVisibleTo(m.RoundBKG));
  EXPECT_TRUE(m.Favorite[18]->isVisibleTo(m.RoundBKG));

  // A press on the selected tab does nothing.
  const quint64 fills = m.CategoryList->fills();
  test::input::click(tab("DOWNLOADS"));
  EXPECT_EQ(m.CategoryList->fills(), fills);

  test::input::click(tab("BOOKMARKS"));
  EXPECT_TRUE(Tabs::isBookmarks(Tabs::Active()));
  EXPECT_EQ(m.BookmarkList->heading(0), "Title");
  EXPECT_TRUE(m.Dryswitch->isVisible());
  EXPECT_EQ(placeOf("Bookmarks"), QRect(123, 65, 372, 248));
  EXPECT_EQ(placeOf("RoundBKG").height(), 22);
  ASSERT_EQ(m.Abarprops.size(), 3u);
  EXPECT_EQ(m.Abarprops[0][0].toString(), "Add Bookmark");
  EXPECT_EQ(m.Abarprops[1][1].toString(), "Properties");
  EXPECT_FALSE(m.Abarprops[2][2].value<QImage>().isNull());
  EXPECT_TRUE(m.Favorite[0]->isVisibleTo(m.RoundBKG));
}

TEST_F(MainWindow, TheListsHeightsFollowTheWindowsHeightAtTheSwitch) {
  resizeContent(494, 459);
  struct Case {
    const char* view;
    int categories, line, list;
  };
  for (const Case& c : {Case{"Bookmarks", 371, 392, 348}, Case{"Downloads", 381, 402, 358}}) {
    Tabs::Swap(c.view);
    EXPECT_EQ(placeOf("Categories").height(), c.categories) << c.view;
    EXPECT_EQ(placeOf("Rectangle1").height(), c.line) << c.view;
    EXPECT_EQ(placeOf("Bookmarks").height(), c.list) << c.view;
  }
}

TEST_F(MainWindow, AViewNameThatIsNeitherViewLeavesBothTabsUnselected) {
  Tabs::Swap("Downloads");
  Tabs::Swap("Elsewhere");
  EXPECT_EQ(Tabs::Active(), "Elsewhere");
  ASSERT_EQ(tabs().size(), 2u);
  for (Tablet* t : tabs()) EXPECT_FALSE(t->Selected);
  EXPECT_EQ(main().CategoryList->rowCount(), 0);
  // The settings of the last view stay.
  EXPECT_EQ(main().BookmarkList->heading(0), "Filename");
}

TEST_F(MainWindow, TheChosenViewSurvivesARestart) {
  test::input::click(tab("DOWNLOADS"));
  ASSERT_TRUE(test::loaderDone());
  Cache::Save();
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  EXPECT_TRUE(Tabs::isDownloads(Tabs::Active()));
  ASSERT_NE(tab("DOWNLOADS"), nullptr);
  EXPECT_TRUE(tab("DOWNLOADS")->Selected);
  EXPECT_EQ(main().BookmarkList->heading(0), "Filename");
}

namespace {

// Categories of both views and records with favicons of every kind.
class MainLists : public MainWindow {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    ASSERT_TRUE(Dataflow::AddTable("One", "Bookmarks"));
    ASSERT_TRUE(Dataflow::AddTable("Files", "Downloads"));
    ASSERT_TRUE(Dataflow::AddTable("Two", "Bookmarks"));
    // A category stored with its view in capitals, with a table of its own.
    ASSERT_TRUE(Dataflow::MAXDBTables()->execute(
        "INSERT INTO Categories (Connector, Display, Special) VALUES (12, 'Caps', 'BOOKMARKS')"));
    ASSERT_TRUE(Dataflow::MaxDB()->execute("Create Table Table_12 (" + Dataflow::FieldString() + ")"));
  }

  static void addRecord(const QString& table, const QString& handle, const QVariant& custom,
                        const QByteArray& favicon = {}, const QByteArray& mask = {}) {
    ASSERT_TRUE(
        Dataflow::MaxDB()->execute("INSERT INTO " + table +
                                       " (fTitle, fHostname, fHandle, fCustomIcon, fFavicon, fFavimask)"
                                       " VALUES (?, ?, ?, ?, ?, ?)",
                                   {"Page " + handle, "host" + handle + ".test", handle, custom, favicon, mask}));
  }

  static QImage solid(QColor colour) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
  }

  static bool samePicture(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
           b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
};

}  // namespace

TEST_F(MainLists, CategoriesOfTheActiveViewAppearInTheirOrderWithIconsAndTags) {
  Tabs::Swap("Bookmarks");
  ListBox* list = main().CategoryList;
  ASSERT_EQ(list->rowCount(), 3);
  const char* names[] = {"One", "Two", "Caps"};
  const char* tables[] = {"Table_1", "Table_3", "Table_12"};
  const QImage folder = Additions::DrawPNG("Folder Standard.png");
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(list->cell(r, 0), "") << r;
    EXPECT_EQ(list->cell(r, 1), names[r]) << r;
    EXPECT_EQ(list->cellTag(r, 1).toString(), tables[r]) << r;
    EXPECT_TRUE(samePicture(list->rowPicture(r), folder)) << r;
  }
  EXPECT_EQ(list->listIndex(), 0);
  EXPECT_EQ(Tabs::Active(), "Bookmarks");
  // A refill that selects the row stored in capitals takes that view name.
  main().DisplayTables(2);
  EXPECT_EQ(Tabs::Active(), "BOOKMARKS");

  Tabs::Swap("Downloads");
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(list->cell(0, 1), "Files");
  EXPECT_TRUE(samePicture(list->rowPicture(0), Additions::DrawPNG("Folder Download.png")));
}

TEST_F(MainLists, SelectingACategoryFillsTheListWithItsRecordsAndFavicons) {
  addRecord("Table_3", "31", 1, PictureBytes::ToBytes(solid(Qt::red)), PictureBytes::ToBytes(solid(Qt::black)));
  addRecord("Table_3", "32", 0);
  addRecord("Table_3", "33", QVariant());
  Tabs::Swap("Bookmarks");
  Main& m = main();
  EXPECT_EQ(m.BookmarkList->rowCount(), 0) << "the first category is empty";
  m.CategoryList->setListIndex(1);
  EXPECT_EQ(m.Nowcatz, 1);
  ASSERT_EQ(m.BookmarkList->rowCount(), 3);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(m.BookmarkList->cell(r, 0), QString("Page 3%1").arg(r + 1));
    EXPECT_EQ(m.BookmarkList->cell(r, 1), QString("host3%1.test").arg(r + 1));
    EXPECT_EQ(m.BookmarkList->cellTag(r, 0).toString(), QString("3%1").arg(r + 1));
  }
  EXPECT_EQ(QColor(m.BookmarkList->rowPicture(0).pixel(8, 8)), QColor(Qt::red));
  EXPECT_TRUE(samePicture(m.BookmarkList->rowPicture(1), Objects::Icon4Links()));
  EXPECT_TRUE(samePicture(m.BookmarkList->rowPicture(2), Objects::Icon4Links()));
  EXPECT_TRUE(Dataflow::BrokenHandle().empty());
}

// A long category costs one picture per favicon, not one per row; an undecodable favicon is
// still noted for every record that holds it.
TEST_F(MainLists, RowsWithTheSameFaviconShareOnePicture) {
  const QByteArray red = PictureBytes::ToBytes(solid(Qt::red));
  const QByteArray green = PictureBytes::ToBytes(solid(Qt::green));
  const QByteArray black = PictureBytes::ToBytes(solid(Qt::black));
  addRecord("Table_3", "31", 1, red, black);
  addRecord("Table_3", "32", 1, green, black);
  addRecord("Table_3", "33", 1, red, black);
  addRecord("Table_3", "34", 1, red, black);
  addRecord("Table_3", "35", 1, QByteArray("not a picture"), black);
  addRecord("Table_3", "36", 1, QByteArray("not a picture"), black);
  Tabs::Swap("Bookmarks");
  Main& m = main();
  m.CategoryList->setListIndex(1);
  ASSERT_EQ(m.BookmarkList->rowCount(), 6);
  const auto key = [&](int row) { return m.BookmarkList->rowIcon(row).cacheKey(); };
  EXPECT_EQ(key(0), key(2));
  EXPECT_EQ(key(0), key(3));
  EXPECT_NE(key(0), key(1));
  EXPECT_EQ(QColor(m.BookmarkList->rowPicture(3).pixel(8, 8)), QColor(Qt::red));
  EXPECT_EQ(QColor(m.BookmarkList->rowPicture(1).pixel(8, 8)), QColor(Qt::green));
  ASSERT_EQ(Dataflow::BrokenHandle().size(), 2u);
  EXPECT_EQ(Dataflow::BrokenHandle()[0][0], "35");
  EXPECT_EQ(Dataflow::BrokenHandle()[1][0], "36");
}

TEST_F(MainLists, AFaviconThatDoesNotDecodeShowsTheLinkIconAndIsRepaired) {
  addRecord("Table_2", "21", 1, QByteArray("not a picture"), QByteArray("nor this"));
  addRecord("Table_2", "22", 1, QByteArray(), QByteArray());
  Tabs::Swap("Downloads");
  Main& m = main();
  ASSERT_EQ(m.BookmarkList->rowCount(), 2);
  // In the downloads view too the broken one shows the link icon, until it is repaired.
  EXPECT_TRUE(samePicture(m.BookmarkList->rowPicture(0), Objects::Icon4Links()));
  EXPECT_TRUE(samePicture(m.BookmarkList->rowPicture(1), Objects::Icon4Links()));
  const auto custom = [](const char* handle) {
    auto rs = Dataflow::MaxDB()->select("SELECT fCustomIcon FROM Table_2 WHERE fHandle = ?", {handle});
    return rs->idxField(0);
  };
  ASSERT_TRUE(test::spinUntil([&] { return custom("21").toInt() == 0 && custom("22").toInt() == 0; }));
  EXPECT_TRUE(test::spinUntil([] { return Dataflow::BrokenHandle().empty(); }));
  m.DebriefList();
  EXPECT_TRUE(samePicture(m.BookmarkList->rowPicture(0), Objects::Icon4Files()));
  EXPECT_EQ(m.BookmarkList->rowCount(), 2) << "nothing is deleted";
}

TEST_F(MainLists, TheRefillKeepsTheScrollPositionAndTheCurrentRowByIndex) {
  for (int i = 0; i < 60; ++i) addRecord("Table_1", QString::number(100 + i), 0);
  Tabs::Swap("Bookmarks");
  Main& m = main();
  ASSERT_EQ(m.BookmarkList->rowCount(), 60);
  m.BookmarkList->verticalScrollBar()->setValue(5);
  m.BookmarkList->setListIndex(8);
  m.DebriefList();
  EXPECT_EQ(m.BookmarkList->verticalScrollBar()->value(), 5);
  EXPECT_EQ(m.BookmarkList->listIndex(), 8);
  // A category of fewer rows: no row is current, and its rows all fit.
  m.CategoryList->setListIndex(1);
  EXPECT_EQ(m.BookmarkList->rowCount(), 0);
  EXPECT_EQ(m.BookmarkList->listIndex(), -1);
  EXPECT_EQ(m.BookmarkList->verticalScrollBar()->value(), 0);
}

TEST_F(MainLists, TheBookmarkListIsPaintedAsDesigned) {
  for (int i = 0; i < 3; ++i) addRecord("Table_1", QString::number(40 + i), 0);
  Tabs::Swap("Bookmarks");
  Main& m = main();
  ListBox* list = m.BookmarkList;
  ASSERT_EQ(list->rowCount(), 3);
  list->setListIndex(2);
  const int h = list->rowHeight();
  const int c0 = list->columnWidth(0);
  const int c1 = list->columnWidth(1);
  ASSERT_EQ(h, 18);

  struct Sample {
    const char* what;
    int x, y;
    QColor expected;
  };
  const auto check = [&](bool focus, std::initializer_list<Sample> samples) {
    m.BookmarkFocus = focus;
    const QImage image = list->viewport()->grab().toImage();
    for (const Sample& s : samples) EXPECT_EQ(pixel(image, s.x, s.y), s.expected) << s.what << " focus " << focus;
  };
  const QColor base = list->palette().color(QPalette::Base);
  check(true, {
                  {"even row", c0 - 10, 4, QColor(0xF1F5FA)},
                  {"odd row left to the list", c0 - 10, h + 4, base},
                  {"column edge", c0 - 1, 4, QColor(0xD9D9D9)},
                  {"edge of the last column", c0 + c1 - 1, h + 4, QColor(0xD9D9D9)},
                  {"selected bottom line", c0 - 10, 3 * h - 1, QColor(0x7DAAEA)},
                  {"selected right line", c0 - 1, 2 * h + 4, QColor(0x3B6DBE)},
                  {"empty row below", c0 - 10, 3 * h + 4, base},
                  {"edge of an empty row", c0 - 1, 3 * h + 4, QColor(0xD9D9D9)},
                  {"edge of a lower empty row", c0 - 1, 6 * h + 4, QColor(0xD9D9D9)},
              });
  check(false, {
                   {"selected bottom line", c0 - 10, 3 * h - 1, QColor(0xE0E0E0)},
                   {"selected right line", c0 - 1, 2 * h + 4, QColor(0xACACAC)},
               });
  // The info button in the last column, 18 pixels left of its end, pressed once.
  const QImage info = Additions::DrawMe(Pictures::List_Info());
  const QImage pressed = Additions::DrawMe(Pictures::List_Info_hover());
  QPoint opaque(-1, -1);
  for (int y = 0; y < info.height() && opaque.x() < 0; ++y) {
    for (int x = 0; x < info.width(); ++x) {
      if (qAlpha(info.pixel(x, y)) == 255 && qAlpha(pressed.pixel(x, y)) == 255 &&
          info.pixel(x, y) != pressed.pixel(x, y)) {
        opaque = {x, y};
        break;
      }
    }
  }
  ASSERT_GE(opaque.x(), 0) << "the info button has a pixel that the pressed one changes";
  const QPoint at(c0 + c1 - 18 + opaque.x(), 2 + opaque.y());
  m.Hotzone = -1;
  EXPECT_EQ(pixel(list->viewport()->grab().toImage(), at.x(), at.y()), QColor(info.pixel(opaque)));
  m.Hotzone = 0;
  EXPECT_EQ(pixel(list->viewport()->grab().toImage(), at.x(), at.y()), QColor(pressed.pixel(opaque)));
  EXPECT_EQ(m.Hotzone, -1);

  // A text colour of the preferences applies to the rows that are not selected.
  Cache::ListTextColor()->Value = QColor(0xFF0000);
  list->setCell(0, 1, QString(40, QChar(0x2588)));
  const QImage image = list->viewport()->grab().toImage();
  bool red = false;
  for (int x = c0; x < c0 + c1 && !red; ++x) red = pixel(image, x, h / 2) == QColor(0xFF0000);
  EXPECT_TRUE(red);
  Cache::ListTextColor()->Value = QVariant();
}

TEST_F(MainLists, DownloadRowsShowTheirProgressBarsAndTheBooster) {
  addRecord("Table_2", "51", 0);
  addRecord("Table_2", "52", 0);
  Tabs::Swap("Downloads");
  Main& m = main();
  ListBox* list = m.BookmarkList;
  ASSERT_EQ(list->rowCount(), 2);
  EngineRun::get().Shown().ShowBar("52", fullBar());
  // The filled part's colour at mid-height, the same along the bar.
  const QColor filled = ProgressBar::Picture(Progress::Bar().value("52")).pixelColor(Progress::kBarWidth / 2, 7);
  EngineRun::get().Shown().SetBoostrow("51");
  m.Boosticon = QImage(10, 10, QImage::Format_RGB32);
  m.Boosticon.fill(QColor(0x0000CC));
  const int h = list->rowHeight();
  const int c0 = list->columnWidth(0);
  const int c1 = list->columnWidth(1);
  const QPoint barAt(c0 + c1 - 10, h + 1 + 7);
  const QPoint boostAt(c0 - 15 + 5, 3 + 5);
  // No download process: neither is drawn.
  QImage image = list->viewport()->grab().toImage();
  EXPECT_NE(pixel(image, barAt.x(), barAt.y()), filled);
  EXPECT_NE(pixel(image, boostAt.x(), boostAt.y()), QColor(0x0000CC));
  EngineRun::get().Shown().SetHoldsDownloads(true);  // a download process in the run
  image = list->viewport()->grab().toImage();
  EXPECT_EQ(pixel(image, barAt.x(), barAt.y()), filled);
  EXPECT_EQ(pixel(image, boostAt.x(), boostAt.y()), QColor(0x0000CC));
  EXPECT_NE(pixel(image, barAt.x(), 1 + 7), filled) << "the row without a bar";
  // The list's own booster icon is the picture "Booster.png".
  const QImage booster(App::get().Resources + "/Images/Booster.png");
  ASSERT_EQ(booster.pixelColor(8, 7).alpha(), 255);
  m.Boosticon = QImage();
  image = list->viewport()->grab().toImage();
  EXPECT_EQ(pixel(image, c0 - 15 + 8, 3 + 7), booster.pixelColor(8, 7));
  EngineRun::get().Shown().SetHoldsDownloads(false);
}

// A screen reader reads a running download's Status cell as its bar shows it; once no bar is
// drawn, the cell's own text.
TEST_F(MainLists, AScreenReaderReadsADownloadsStatusAsItsBarShowsIt) {
  QAccessible::setActive(true);
  addRecord("Table_2", "52", 0);
  Tabs::Swap("Downloads");
  Main& m = main();
  ListBox* list = m.BookmarkList;
  ASSERT_EQ(list->rowCount(), 1);
  list->setCell(0, 1, QString());
  Statistics stats;
  stats.Received = "336K";
  stats.Total = "19.0M";
  stats.Speed = "58K";
  stats.Remaining = "4 min(s) remaining";
  EngineRun::get().Shown().ShowBar("52", stats.DrawProgress(40));
  const auto status = [list] {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface* cell = table && table->tableInterface() ? table->tableInterface()->cellAt(0, 1) : nullptr;
    return cell ? cell->text(QAccessible::Name) : QStringLiteral("(no cell)");
  };
  EngineRun::get().Shown().SetHoldsDownloads(true);  // a download process in the run
  EXPECT_EQ(status(), QString::fromUtf8("336K of 19.0M (58K/sec) \u2014 4 min(s) remaining"));
  EngineRun::get().Shown().SetHoldsDownloads(false);
  list->setCell(0, 1, "Download complete");
  EXPECT_EQ(status(), "Download complete");
}

// The bar is as wide as its Status cell leaves room for, up to its own 245 pixels.
TEST_F(MainLists, TheProgressBarFitsItsStatusCellAtEveryWidth) {
  addRecord("Table_2", "52", 0);
  Tabs::Swap("Downloads");
  Main& m = main();
  ListBox* list = m.BookmarkList;
  ASSERT_EQ(list->rowCount(), 1);
  list->setCell(0, 1, QString());  // a running download's status is its bar
  EngineRun::get().Shown().ShowBar("52", fullBar());
  EngineRun::get().Shown().SetHoldsDownloads(true);  // a download process in the run
  for (const int width : {494, 700, 1200}) {
    SCOPED_TRACE(width);
    resizeContent(width, 359);
    QCoreApplication::processEvents();
    const int c0 = list->columnWidth(0);
    const int c1 = list->columnWidth(1);
    const int wide = std::min(245, c1 - 8);
    const QImage image = list->viewport()->grab().toImage();
    const int y = 1 + 7;
    const QColor row = pixel(image, c0 + c1 - 2, y);  // left of the cell's edge line
    EXPECT_NE(pixel(image, c0 + 4, y), row);
    EXPECT_NE(pixel(image, c0 + 4 + wide - 1, y), row);
    EXPECT_EQ(pixel(image, c0 + 4 + wide, y), row) << "column " << c1;
  }
  EngineRun::get().Shown().SetHoldsDownloads(false);
}

// A download's own bar: as wide as the Status cell leaves room for, up to its 245 pixels, its
// track and filled part in proportion, and its text at its own size, not squeezed with it.
TEST_F(MainLists, ADownloadsBarTakesItsCellsWidthAndItsTextKeepsItsSize) {
  addRecord("Table_2", "52", 0);
  Tabs::Swap("Downloads");
  Main& m = main();
  ListBox* list = m.BookmarkList;
  ASSERT_EQ(list->rowCount(), 1);
  list->setCell(0, 1, QString());
  Statistics stats;
  stats.Received = "12.4 MB";
  stats.Total = "24.8 MB";
  stats.Speed = "1.2 MB";
  stats.Remaining = "10 seconds";
  EngineRun::get().Shown().ShowBar("52", stats.DrawProgress(122));
  const QImage bar = ProgressBar::Picture(stats.DrawProgress(122)).convertToFormat(QImage::Format_ARGB32);
  EngineRun::get().Shown().SetHoldsDownloads(true);  // a download process in the run
  // Alike to the eye: the same picture drawn in another place may differ in its last bits.
  const auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
  };
  const auto inked = [](QColor c) { return qGray(c.rgb()) < 0x90; };
  for (const int width : {494, 560, 1200}) {
    SCOPED_TRACE(width);
    resizeContent(width, 359);
    QCoreApplication::processEvents();
    const int c0 = list->columnWidth(0);
    const int room = std::min(245, list->columnWidth(1) - 8);
    if (width == 494) {
      ASSERT_LT(room, 245) << "the designed width leaves the bar less than its own";
    }
    const QImage image = list->viewport()->grab().toImage();
    const QColor background = pixel(image, c0 + 4 + room + 2, 8);
    // The bar ends where the room ends.
    EXPECT_FALSE(near(pixel(image, c0 + 4 + room - 1, 8), background));
    EXPECT_TRUE(near(pixel(image, c0 + 4 + room + 1, 8), background));
    // Half filled, as the picture is.
    EXPECT_TRUE(near(pixel(image, c0 + 4 + room / 4, 3), bar.pixelColor(245 / 4, 3)));
    EXPECT_TRUE(near(pixel(image, c0 + 4 + room * 3 / 4, 3), bar.pixelColor(245 * 3 / 4, 3)));
    // The text's first letters stand where the picture has them, ink for ink.
    int differing = 0;
    int ink = 0;
    for (int y = 2; y < 13; ++y) {
      for (int x = 3; x < 45; ++x) {
        const QColor drawn = pixel(image, c0 + 4 + x, 1 + y);
        ink += inked(bar.pixelColor(x, y));
        differing += inked(drawn) != inked(bar.pixelColor(x, y));
      }
    }
    EXPECT_GT(ink, 40);
    EXPECT_LE(differing, 4) << "the text is squeezed or moved";
  }
  EngineRun::get().Shown().SetHoldsDownloads(false);
}

TEST_F(MainLists, TheCategoryListIsPaintedAsDesigned) {
  Tabs::Swap("Bookmarks");
  Main& m = main();
  ListBox* list = m.CategoryList;
  ASSERT_EQ(list->listIndex(), 0);
  const int x = list->viewport()->width() - 5;
  const auto grab = [&](bool focus) {
    m.CategoryFocus = focus;
    return list->viewport()->grab().toImage();
  };
  QImage image = grab(true);
  EXPECT_EQ(pixel(image, x, 0), QColor(0x3D7BDA));
  EXPECT_EQ(pixel(image, x, 1), QColor(0x5899E5));
  EXPECT_EQ(pixel(image, x, 19), QColor(0x1B57CE));
  EXPECT_EQ(pixel(image, 1, 0), QColor(0x3D7BDA)) << "the icon column too";
  EXPECT_EQ(pixel(image, x, 25), QColor(0xD1D7E2)) << "an unselected row";
  EXPECT_EQ(pixel(image, x, 5 * 20 + 5), QColor(0xD1D7E2)) << "an empty row below";
  image = grab(false);
  EXPECT_EQ(pixel(image, x, 10), QColor(0xA2B2CA));
  // The name of the selected row turns white without the focus.
  bool white = false;
  for (int px = 20; px < x && !white; ++px) {
    for (int y = 2; y < 18 && !white; ++y) white = qGray(pixel(image, px, y).rgb()) >= 0xF0;
  }
  EXPECT_TRUE(white);
  // The preference's background colour, read at every paint.
  Cache::CategoriesBKG()->Value = QColor(0x123456);
  EXPECT_EQ(pixel(grab(false), x, 25), QColor(0x123456));
  Cache::CategoriesBKG()->Value = QVariant();
}

TEST(MainColorize, ShowsTheColourWhereTheSourceIsBlack) {
  QImage source(8, 4, QImage::Format_RGB32);
  source.fill(Qt::white);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) source.setPixel(x, y, qRgb(0, 0, 0));
  }
  const QImage tinted = Main::Colorize(source, QColor(0x3366CC));
  ASSERT_EQ(tinted.size(), source.size());
  EXPECT_EQ(tinted.pixel(1, 1), qRgba(0x33, 0x66, 0xCC, 255));
  EXPECT_EQ(qAlpha(tinted.pixel(6, 1)), 0);
}

TEST_F(MainLists, TablesMissingColumnsListWhatTheyCanAndDeleteNothing) {
  // A category table without the favicon columns: its rows show, with the link icon.
  ASSERT_TRUE(Dataflow::MAXDBTables()->execute(
      "INSERT INTO Categories (Connector, Display, Special) VALUES (20, 'Narrow', 'Bookmarks')"));
  ASSERT_TRUE(
      Dataflow::MaxDB()->execute("Create Table Table_20 (fTitle VarChar, fHandle VarChar, fCustomIcon Boolean)"));
  ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO Table_20 VALUES ('Bare', '2001', 1)"));
  Tabs::Swap("Bookmarks");
  Main& m = main();
  ASSERT_EQ(m.CategoryList->cell(3, 1), "Narrow");
  m.CategoryList->setListIndex(3);
  ASSERT_EQ(m.BookmarkList->rowCount(), 1);
  EXPECT_EQ(m.BookmarkList->cell(0, 0), "Bare");
  EXPECT_EQ(m.BookmarkList->cell(0, 1), "");
  EXPECT_TRUE(samePicture(m.BookmarkList->rowPicture(0), Objects::Icon4Links()));
  EXPECT_TRUE(test::spinUntil([] { return Dataflow::BrokenHandle().empty(); }));
  auto rows = Dataflow::MaxDB()->select("SELECT count(*) FROM Table_20");
  EXPECT_EQ(rows->idxField(0).toInt(), 1);

  // A category table without its view column lists no category at all.
  ASSERT_TRUE(Dataflow::MAXDBTables()->execute("ALTER TABLE Categories RENAME TO Kept"));
  ASSERT_TRUE(
      Dataflow::MAXDBTables()->execute("CREATE TABLE Categories (Connector Integer, Display VarChar, Icon Blob)"));
  ASSERT_TRUE(Dataflow::MAXDBTables()->execute("INSERT INTO Categories SELECT Connector, Display, Icon FROM Kept"));
  Tabs::Swap("Bookmarks");
  EXPECT_EQ(m.CategoryList->rowCount(), 0);
  EXPECT_EQ(m.BookmarkList->rowCount(), 0);
  EXPECT_TRUE(Dataflow::MaxDB()->tables().contains("Table_20"));
}

// The stored frame is put on the window while it is still hidden; the view switch of the open
// routine must size the lists from that frame's height, not the designed one.
TEST(MainWindowOpening, TheListsReachDownToTheBarsOfTheStoredFrame) {
  test::Program program;
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  Main& main = Main::get();
  const int height = main.content()->height();
  EXPECT_GT(height, 359);  // the default frame is taller than the designed window
  for (QWidget* list : {static_cast<QWidget*>(main.BookmarkList), static_cast<QWidget*>(main.CategoryList)}) {
    const QRect place(list->mapTo(main.content(), QPoint()), list->size());
    EXPECT_EQ(place.bottom() + 1, height - 46) << list->objectName().toStdString();
  }
}

namespace {

// Resizes the main window as the window system does: its platform window takes the size and the
// widgets hear of it afterwards.
bool resizeWindow(QSize size) {
  Main& main = Main::get();
  main.windowHandle()->resize(size);
  return test::spinUntil([&] { return main.size() == size; });
}

// The list's columns split its visible width half and half and fill it.
void expectColumnsSplitTheList() {
  ListBox* list = Main::get().BookmarkList;
  const int visible = list->viewport()->width();
  EXPECT_EQ(list->columnWidth(0), visible / 2);
  EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1), visible);
  EXPECT_EQ(list->header()->length(), visible);
}

}  // namespace

// From the first show on, with the stored frame of a first start, every resize of the window
// moves the lists' bottom edges by what the window grew, and the columns follow at once.
TEST(MainWindowResizing, TheListsFollowEveryResizeFromTheFirstOnAndTheColumnsSplitTheirWidth) {
  test::Program program;
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  Main& main = Main::get();
  ASSERT_TRUE(main.isVisible());
  QCoreApplication::processEvents();
  for (const char* view : {"Bookmarks", "Downloads"}) {
    SCOPED_TRACE(view);
    Tabs::Swap(view);
    QCoreApplication::processEvents();
    expectColumnsSplitTheList();
    for (const QSize size : {QSize(900, 650), QSize(1200, 820), QSize(700, 480), QSize(560, 420), QSize(1000, 700)}) {
      SCOPED_TRACE(QString("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
      const QSize window = main.size();
      const QSize bookmarks = main.BookmarkList->size();
      const int categories = main.CategoryList->height();
      ASSERT_TRUE(resizeWindow(size));
      const QSize grown = main.size() - window;
      EXPECT_EQ(main.BookmarkList->size() - bookmarks, grown);
      EXPECT_EQ(main.CategoryList->height() - categories, grown.height());
      // Down to the bars below them.
      const QRect list(main.BookmarkList->mapTo(main.content(), QPoint()), main.BookmarkList->size());
      EXPECT_EQ(list.bottom() + 1, main.content()->height() - 46);
      expectColumnsSplitTheList();
    }
  }
  // The window manager learns the largest size from the window, bounded as its content is, so a
  // maximised window leaves no empty band beside or below the content.
  const QSize chrome = main.size() - main.content()->size();
  EXPECT_EQ(main.windowHandle()->maximumSize(), QSize(1200, 800) + chrome);
  ASSERT_TRUE(resizeWindow(QSize(1200, 800) + chrome));
  EXPECT_EQ(main.content()->size(), QSize(1200, 800));
  expectColumnsSplitTheList();
}

// Every control a user acts on in either view can be told apart by assistive technology.
TEST_F(MainWindow, EveryControlAUserActsOnHasAnAccessibleName) {
  for (const char* view : {"Bookmarks", "Downloads"}) {
    Tabs::Swap(view);
    for (QWidget* w : main().findChildren<QWidget*>()) {
      const bool acted = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                         qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QAbstractSlider*>(w) || qobject_cast<Tablet*>(w);
      if (!acted || !w->isVisibleTo(&main()) || w->objectName().startsWith("qt_") || qobject_cast<QHeaderView*>(w)) continue;
      if (qobject_cast<QScrollBar*>(w)) continue;  // a list's own, read with the list
      EXPECT_FALSE(test::spokenName(w).isEmpty())
          << view << ": " << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
  }
}
