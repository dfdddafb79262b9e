// The preferences window: its frame and controls as laid out, the section switch and the
// toolbar, the links, Save and Cancel with a real preferences file, the About page and the
// help balloon.

#include "app/Additions.h"
#include "app/Objects.h"
#include "formats/rtf/RtfEditField.h"
#include "platform/Browser.h"
#include "platform/Restart.h"
#include "platform/WindowSystem.h"
#include "prefs/Cache.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/support/Modal.h"
#include "tests/support/Spin.h"
#include "tests/support/Spoken.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowTour.h"
#include "tests/ui/SettingsControls.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/PagePanel.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/TabPanel.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/chrome/WindowFront.h"
#include "ui/main/Main.h"
#include "ui/prefs/Dontrename.h"
#include "ui/prefs/Help.h"
#include "ui/prefs/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <sys/stat.h>

using namespace zol;
using test::clickOn;
using test::ctrl;
using test::placeOf;
using test::S;

namespace {

// What a user sees: shown with every parent and page, and inside the window.
bool seen(QWidget* w) { return w->isVisibleTo(&S()) && QRect(0, 0, 500, 350).contains(placeOf(w)); }

// The control a control lies on, and its page of a page or tab panel (-1 none).
std::pair<QString, int> holder(QWidget* w) {
  QWidget* p = w->parentWidget();
  // A page is a widget of its own between a control and its panel, so the panel is the control's
  // grandparent. CheckBox54 lies on the first page of TabPanel2 and gives {"TabPanel2", 0}.
  if (auto* panel = qobject_cast<PagePanel*>(p ? p->parentWidget() : nullptr)) {
    for (int i = 0; i < panel->pageCount(); ++i) {
      // A grandparent that is a panel is not enough: the parent must be one of its pages, else the
      // search falls through and the parent is reported by its own name.
      if (panel->page(i) == p) return {panel->objectName(), i};
    }
  }
  // A control straight on the window's content gives the empty name, which the tables below write
  // as "". On a plain container it gives that container's name, so Canvas8 gives {"RowDisplay",
  // -1}.
  return {p == S().content() ? QString() : p->objectName(), -1};
}

// A press or release of the left button at a point of a control, through its window.
void press(QWidget* w, QPoint at, bool down) {
  // The two halves of a click are sent apart so that a test can look at the picture while the
  // button is down, and can let go at a point outside the control.
  if (down) {
    test::input::press(w, at);
  } else {
    test::input::release(w, at);
  }
}

QImage backdrop(const char* name) { return ctrl<Canvas>(name)->Backdrop(); }

// A started program whose preferences window has not been activated yet.
class SettingsWindow : public ::testing::Test {
 protected:
  // The window is built anew for each test but neither shown nor activated, so the tests that need
  // the designed state find it before the stored values are loaded into the controls.
  void SetUp() override {
    // A fatal failure in SetUp skips the test's body, so no test runs against a program that did
    // not start. TearDown still runs.
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(test::loaderDone());
    // A window left from before is dropped first, because get() would otherwise hand back that one
    // with its old state.
    Settings::destroy();
    Settings::get();
  }
  void TearDown() override {
    // The opener is one setting for the whole process. A test that puts its own lambda there
    // captures local variables, which are gone by now, so the former opener goes back before
    // anything else can call it.
    platform::urlOpener() = savedOpener_;
    // The balloon is a window of its own and stays after a test has closed it, so it is destroyed
    // here to keep its place and text out of the next test.
    if (Help::exists()) Help::destroy();
    // No test of this fixture expects a modal dialog. One that came up was answered so that the
    // test could go on, and is reported here with its text.
    EXPECT_EQ(answers_.count(), 0) << answers_.texts().join(" | ").toStdString();
  }
  void activate() { test::bringToFront(); }
  // Reads the preferences file from disk at each call, not the values in memory, so it shows what
  // Save really wrote. An absent key gives "(missing)", which can't be mistaken for a key stored
  // with an empty value.
  QString stored(const QString& key) {
    for (const auto& [k, v] : test::readPairs(test::prefsPath())) {
      if (k == key) return v;
    }
    return "(missing)";
  }

  // Members are made in the order declared and destroyed in reverse, so the answerer is there
  // before the program object is made and outlives it. A dialog at either end finds it in place.
  test::ModalAnswerer answers_;
  // Copied while the fixture is constructed, before a test body can replace the opener.
  platform::UrlOpener savedOpener_ = platform::urlOpener();
  test::PrefsProgram program_;
};

}  // namespace

TEST_F(SettingsWindow, FrameIsFixedHiddenAndTitledGeneral) {
  Settings& s = S();
  EXPECT_FALSE(s.isVisible());
  EXPECT_EQ(s.windowTitle(), "General Settings");
  EXPECT_EQ(s.content()->size(), QSize(500, 350));
  // Equal smallest and largest sizes are what keep the user from resizing the window.
  EXPECT_EQ(s.minimumSize(), s.maximumSize());
  EXPECT_EQ(s.TBItem, "ToolGeneral");
  EXPECT_TRUE(s.BackTo.isEmpty());
  // Both flags are still set because nothing has activated the window. The first activation clears
  // them, as FirstActivationShowsStoredValuesAndBindsTheFaviconOptions checks.
  EXPECT_TRUE(s.Initial);
  EXPECT_TRUE(s.Releasing);
  EXPECT_FALSE(ctrl("BackButton")->isVisibleTo(&s));
  EXPECT_FALSE(ctrl("Note8")->isVisibleTo(&s));
  EXPECT_FALSE(ctrl("Sendkukis")->isVisibleTo(&s));
  EXPECT_TRUE(ctrl<QPushButton>("PushButton1")->isDefault());
}

TEST_F(SettingsWindow, EveryControlIsMadeOnceWithANameAndAnAccessibleName) {
  Settings& s = S();
  // The layout's 371 controls but the thread Finisher and the shell SpeedTest, which are no widgets.
  EXPECT_EQ(s.ControlCount(), 369);
  // The toolbar is found by name like the other controls, and is the same object as the member.
  EXPECT_EQ(s.control("MyToolbar"), s.MyToolbar);
  QSet<QString> names;
  for (int i = 0; i < s.ControlCount(); ++i) {
    QWidget* w = s.Control(i);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->objectName().isEmpty()) << i;
    // A button whose caption the preferences fill in (the typeface) is read by it once it shows one.
    const bool captionToCome = captioned(w) && test::shownCaption(w).isEmpty();
    EXPECT_TRUE(!test::spokenName(w).isEmpty() || captionToCome) << w->objectName().toStdString();
    // The names have to be unique because the tests find a control by its name; with two alike, a
    // test could act on the wrong one.
    EXPECT_FALSE(names.contains(w->objectName())) << w->objectName().toStdString();
    names.insert(w->objectName());
  }
  // The containers come first, in their order; later controls lie over earlier ones.
  EXPECT_EQ(s.Control(0)->objectName(), "PrefPanel");
  EXPECT_EQ(s.Control(1)->objectName(), "Panel2");
  EXPECT_EQ(s.Control(2)->objectName(), "Panel1");
  EXPECT_EQ(s.Control(3)->objectName(), "Panel3");
  // A control's index is its place in the order of making, which the checks below use as the
  // stacking order.
  const auto order = [&](const char* name) {
    for (int i = 0; i < s.ControlCount(); ++i) {
      if (s.Control(i)->objectName() == QLatin1String(name)) return i;
    }
    return -1;
  };
  EXPECT_LT(order("Connections"), order("Sectionpanel"));
  // In the Sections section Booktabs at (16, 41) lies wholly inside the rectangle of Sectionpanel
  // at (5, 36), so it has to come later to be seen and clicked.
  EXPECT_LT(order("Sectionpanel"), order("Booktabs"));
  EXPECT_LT(order("Canvas21"), order("CheckBox17"));
}

// The content is 500 by 350, so a container is put out of sight by its place alone: Panel2 at x
// 1000 is right of the window, and Connections at y 380 is below it.
TEST_F(SettingsWindow, ContainersStartAtTheirDesignedPlaces) {
  const struct {
    const char* name;
    QRect place;
  } cases[] = {
      {"PrefPanel", {0, 0, 500, 310}},      {"Panel1", {0, 0, 500, 310}},     {"Panel2", {1000, 0, 500, 310}},
      {"Panel3", {1500, 0, 500, 310}},      {"Connections", {16, 380, 467, 174}},
      {"Sectionpanel", {5, 660, 480, 270}}, {"Booktabs", {16, 986, 467, 263}}, {"Iconbox2", {642, 1043, 22, 22}},
      {"Canvas12", {546, 929, 16, 16}},     {"Canvas10", {0, 357, 500, 12}},
  };
  // These are the places as built, before a section has been chosen. Sectionpanel stands at y 660
  // here, while the section switch parks it at 570 or 850.
  for (const auto& c : cases) EXPECT_EQ(placeOf(ctrl(c.name)), c.place) << c.name;
  EXPECT_EQ(ctrl<PagePanel>("PrefPanel")->Value(), 0);
  EXPECT_TRUE(Dontrename::pushed(S().MyToolbar->ToolGeneral));
}

// A sample of every section: where each control stands while its section shows, what it lies
// on, its caption and its designed state.
TEST_F(SettingsWindow, ControlsStandAtTheirPlacesInTheirSections) {
  const struct {
    const char* section;
    const char* name;
    // In the window's coordinates, whatever the control lies on, so a container that moves with
    // the section changes this place. Connections stands at y 380 as built and at 129 in the
    // Network section.
    QRect place;
    const char* parent;
    // Counted from 0, and -1 for a control that does not lie directly on a page of a panel.
    int page;
    // A null text leaves the caption unchecked, as for sliders, panels and pictures.
    const char* text;
    // Qt also reports a control as disabled when a container it lies on is disabled, so a false
    // here may come from the parent.
    bool enabled;
  } cases[] = {
      {"ToolGeneral", "PushButton9", {14, 317, 111, 20}, "", -1, "Restore Defaults", true},
      {"ToolGeneral", "PushButton6", {350, 317, 65, 20}, "", -1, "Cancel", true},
      {"ToolGeneral", "PushButton1", {425, 317, 60, 20}, "", -1, "Save", true},
      {"ToolGeneral", "TabPanel2", {16, 2, 467, 302}, "Panel1", -1, nullptr, true},
      {"ToolGeneral", "CheckBox54", {26, 40, 280, 20}, "TabPanel2", 0, "Closing Main Window Quits Application", false},
      {"ToolGeneral", "StaticText48", {65, 191, 148, 20}, "TabPanel2", 0, "Hold option to reverse ", false},
      {"ToolGeneral", "BevelButton21", {44, 189, 193, 22}, "GroupBox7", -1, "Install Contextual Menu in Safari", false},
      {"ToolGeneral", "EditField12", {447, 62, 22, 20}, "TabPanel2", 2, "\u232B", false},
      {"ToolGeneral", "BevelButton19", {29, 267, 438, 22}, "TabPanel2", 3,
       "Master Reset - This will Restore Default Preferences And Delete All Information", true},
      {"ToolInterface", "ListBox1", {13, 13, 101, 291}, "Panel2", -1, nullptr, true},
      {"ToolInterface", "pPanel1", {128, 20, 354, 284}, "GroupBox1", -1, nullptr, true},
      {"ToolInterface", "EditField16", {214, 25, 210, 19}, "pPanel1", 0, "Zol Tarnquill", true},
      {"ToolInterface", "Transparency", {228, 237, 182, 16}, "pPanel1", 0, nullptr, true},
      {"ToolInterface", "CtrlLiveresize1", {137, 188, 158, 20}, "pPanel1", 0, "Fade Out when Quitting", false},
      {"ToolInterface", "BevelButton4", {168, 115, 186, 20}, "pPanel1", 1, "  Choose Default Generic Icon...", false},
      {"ToolInterface", "PopupMenu23", {294, 49, 157, 20}, "pPanel1", 2, "Show \"Untitled\"", false},
      {"ToolInterface", "RowDisplay", {137, 75, 265, 20}, "pPanel1", 3, "Display      or      Links in Bookmark List",
       true},
      {"ToolInterface", "Canvas8", {231, 78, 16, 16}, "RowDisplay", -1, nullptr, true},
      {"ToolInterface", "Popunder", {184, 162, 228, 20}, "pPanel1", 3, nullptr, true},
      {"ToolInterface", "StaticText251", {137, 275, 127, 20}, "pPanel1", 3, "Listbox click settings...", true},
      {"ToolInterface", "Jumper", {234, 110, 170, 18}, "Tablist", -1, "Sample Text", false},
      {"ToolInterface", "CheckBox28", {135, 276, 234, 20}, "pPanel1", 5, "Show 'Tab Options\u2026' in Main Window", true},
      {"ToolInterface", "CheckBox70", {137, 47, 201, 20}, "pPanel1", 6, "Switching Between Auto && Manual", false},
      {"ToolInterface", "PopupMenu24", {137, 30, 121, 20}, "pPanel1", 7, "Default", true},
      {"ToolNetwork", "CheckBox72", {13, 32, 176, 20}, "PrefPanel", 2, "Send User-Agent String:", true},
      {"ToolNetwork", "EditField20", {207, 98, 24, 19}, "PrefPanel", 2, "10", true},
      {"ToolNetwork", "PopupMenu37", {250, 10, 124, 18}, "PrefPanel", 2, "Percent", false},
      {"ToolNetwork", "Connections", {16, 129, 467, 174}, "", -1, nullptr, true},
      {"ToolNetwork", "Switchex1", {41, 194, 45, 19}, "RoundRectangle1", -1, nullptr, true},
      {"ToolNetwork", "CheckBox17", {127, 157, 330, 40}, "Connections", 0,
       "Start Acceleration ONLY if speed fails to reach            %", true},
      {"ToolNetwork", "Percentage", {396, 168, 22, 19}, "CheckBox17", -1, "85", true},
      {"ToolNetwork", "textfield", {211, 245, 27, 19}, "Canvas21", -1, "8", true},
      {"ToolNetwork", "Slider2", {326, 272, 75, 13}, "Canvas21", -1, nullptr, false},
      {"ToolNetwork", "BConnections", {278, 188, 27, 19}, "RadioButton25", -1, "0", true},
      {"ToolNetwork", "Canvas18", {24, 213, 25, 25}, "Connections", 1, nullptr, true},
      {"ToolNetwork", "BevelButton24", {366, 164, 86, 20}, "Connections", 2, "Customize...", true},
      {"ToolSections", "PopupMenu38", {13, 9, 120, 20}, "Rectangle39", -1, "Bookmarks", true},
      {"ToolSections", "Canvas22", {140, 6, 51, 27}, "Rectangle39", -1, nullptr, true},
      {"ToolSections", "Sectionpanel", {5, 36, 480, 270}, "", -1, nullptr, true},
      {"ToolSections", "Booktabs", {16, 41, 467, 263}, "", -1, nullptr, true},
      {"ToolSections", "EditField23", {85, 53, 309, 20}, "Sectionpanel", 1, nullptr, true},
      {"ToolSections", "Checkbox31", {28, 156, 366, 20}, "Booktabs", 0,
       "Scroll to a Bookmark by Pressing the Corresponding Key (a,b,c)", false},
      {"ToolSections", "CheckBox94", {27, 97, 176, 20}, "Booktabs", 1, "Limit Data Retrieval to:", true},
      {"ToolSections", "CheckBox42", {338, 226, 90, 20}, "GroupBox8", -1, "Whois", false},
      {"ToolAdvanced", "CheckBox45", {13, 20, 241, 20}, "PrefPanel", 4, "Allow URL's without Top Level Domains", false},
      {"ToolAdvanced", "BevelButton16", {13, 262, 165, 22}, "PrefPanel", 4, "Refresh Safari Cookie Cache", false},
      {"ToolInitial", "StaticText15", {19, 10, 184, 33}, "Panel3", -1, "Initial Setup", true},
      {"ToolInitial", "InitialPanel", {21, 50, 453, 231}, "GroupBox5", -1, nullptr, true},
      {"ToolInitial", "Automatic", {36, 75, 223, 20}, "RoundRectangle4", -1, "Automatic Entry (Recommended)", true},
      {"ToolInitial", "BackButton1", {32, 120, 218, 20}, "InitialPanel", 0, "Choose what information to retreive...",
       true},
      {"ToolInitial", "PopupMenu29", {248, 128, 105, 20}, "RoundRectangle5", -1, "Choose City", true},
      {"ToolInitial", "Slider1", {31, 169, 430, 16}, "Canvas17", -1, nullptr, true},
      {"ToolInitial", "StaticText66", {440, 187, 30, 20}, "InitialPanel", 1, "32M >", true},
      {"ToolInitial", "Speed", {30, 232, 124, 22}, "InitialPanel", 1, "28 Kbit/s", true},
      {"ToolInitial", "BevelButton6", {30, 225, 175, 20}, "InitialPanel", 2, "Prepopulate with Bookmarks", true},
      {"ToolAbout", "PopupMenu25", {17, 11, 173, 20}, "PrefPanel", 3, "Future Plans", false},
      {"ToolAbout", "RtfEditField1", {16, 37, 470, 223}, "PrefPanel", 3, nullptr, true},
      {"ToolAbout", "BevelButton1", {412, 271, 73, 31}, "PrefPanel", 3, nullptr, true},
  };
  for (const auto& c : cases) {
    // Chosen anew for each row, since the place of a control on a moving container holds only
    // while its section shows.
    S().Director(c.section);  // the window as built, never shown: not input
    QWidget* w = ctrl(c.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(placeOf(w), c.place) << c.name;
    const auto [parent, page] = holder(w);
    EXPECT_EQ(parent, QString::fromLatin1(c.parent)) << c.name;
    EXPECT_EQ(page, c.page) << c.name;
    EXPECT_EQ(w->isEnabled(), c.enabled) << c.name;
    if (c.text) {
      // At most one of the four casts fits. A control of another kind leaves the text empty, so a
      // row that gives such a control a caption fails.
      QString text;
      if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
      if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
      if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
      if (auto* m = qobject_cast<QComboBox*>(w)) text = m->currentText();
      // A run of blanks holds controls; its length is the installed face's.
      static const QRegularExpression gap(QStringLiteral(" {2,}"));
      // Both sides have their runs of two or more blanks cut to two, so "Display      or
      // Links" compares as "Display  or  Links" whatever the length of the gap. A single blank is
      // not touched, so a lost gap still fails. The rows are read as UTF-8 because some hold
      // characters outside Latin-1.
      EXPECT_EQ(text.replace(gap, "  "), QString::fromUtf8(c.text).replace(gap, "  ")) << c.name;
    }
  }
}

TEST_F(SettingsWindow, EachSectionShowsItsTitlePageAndContainers) {
  const struct {
    const char* section;
    const char* title;
    int page;
    // The panels move sideways and are given by x; the last three move up and down and are given
    // by y. With a content of 500 by 350, an x of 500 or more or a y of 380 or more is out of
    // sight.
    int panel1, panel2, panel3, connections, sectionpanel, booktabs;
    // The index among all toolbar items. No row uses 5, which is the separator.
    int button;
  } cases[] = {
      {"ToolGeneral", "General Settings", 0, 0, 1000, 1500, 380, 570, 986, 0},
      {"ToolNetwork", "Network Options", 2, 500, 1000, 1500, 129, 570, 986, 1},
      {"ToolSections", "Sections", 1, 500, 1000, 1500, 380, 36, 41, 2},
      {"ToolInterface", "Appearance Preferences", 0, 500, 0, 1500, 380, 570, 986, 3},
      {"ToolAdvanced", "Advanced Options", 4, 500, 1000, 1500, 380, 850, 986, 4},
      {"ToolInitial", "Initial Setup", 0, 500, 1000, 0, 380, 570, 986, 6},
      {"ToolAbout", "About Zol Tarnquill", 3, 500, 1000, 1500, 380, 570, 986, 7},
  };
  // The sections are switched one after the other in the same window, so each row also shows that
  // the containers of the row before were parked again. The last row leaves About showing, and the
  // check after the loop relies on that.
  Settings& s = S();
  for (const auto& c : cases) {
    test::showSection(c.section);
    EXPECT_EQ(s.TBItem, c.section);
    EXPECT_EQ(s.windowTitle(), c.title);
    EXPECT_EQ(ctrl<PagePanel>("PrefPanel")->Value(), c.page) << c.section;
    EXPECT_EQ(ctrl("Panel1")->x(), c.panel1) << c.section;
    EXPECT_EQ(ctrl("Panel2")->x(), c.panel2) << c.section;
    EXPECT_EQ(ctrl("Panel3")->x(), c.panel3) << c.section;
    EXPECT_EQ(ctrl("Connections")->y(), c.connections) << c.section;
    EXPECT_EQ(ctrl("Sectionpanel")->y(), c.sectionpanel) << c.section;
    EXPECT_EQ(ctrl("Booktabs")->y(), c.booktabs) << c.section;
    // Goes over all the items, the separator too, so that a button left pushed by the section
    // before is noticed.
    for (int i = 0; i < s.MyToolbar->count(); ++i) {
      EXPECT_EQ(Dontrename::pushed(s.MyToolbar->Item(i)), i == c.button) << c.section << " button " << i;
    }
  }
  // Only the seven names switch: a caption, an empty name or any other word changes nothing.
  for (const char* other : {"", "Network", "toolnetwork ", "ToolItem1"}) {
    s.Director(other);  // names no button: not input
    EXPECT_EQ(s.TBItem, "ToolAbout");
    EXPECT_EQ(s.windowTitle(), "About Zol Tarnquill");
    EXPECT_EQ(ctrl<PagePanel>("PrefPanel")->Value(), 3);
  }
}

TEST_F(SettingsWindow, AControlShowsOnlyWithItsSectionAndPage) {
  Settings& s = S();
  // seen() asks two things, because a container parked outside the window still counts as visible
  // to Qt: the control must be shown with its parents and must also lie inside the window's 500 by
  // 350.
  s.show();
  test::showSection("ToolNetwork");
  EXPECT_TRUE(seen(ctrl("Percentage")));
  EXPECT_TRUE(seen(ctrl("EditField17")));
  EXPECT_FALSE(seen(ctrl("BConnections")));  // on the tab "Connections", not shown
  EXPECT_FALSE(seen(ctrl("CheckBox82")));    // on the parked General canvas
  EXPECT_FALSE(seen(ctrl("CheckBox94")));
  // Turning the page is enough to bring the control into sight, since the panel itself already
  // stands inside the window in this section.
  ctrl<PagePanel>("Connections")->setValue(1);
  EXPECT_TRUE(seen(ctrl("BConnections")));
  test::showSection("ToolAdvanced");
  EXPECT_TRUE(seen(ctrl("CheckBox57")));
  // EditField23 lies on Sectionpanel, which Advanced parks at y 850.
  EXPECT_FALSE(seen(ctrl("EditField23")));
  EXPECT_FALSE(seen(ctrl("Checkbox31")));
  EXPECT_FALSE(seen(ctrl("BConnections")));
  // The controls that no section shows stay out of sight in every section.
  for (const char* section : {"ToolGeneral", "ToolNetwork", "ToolSections", "ToolInterface", "ToolAdvanced",
                              "ToolInitial", "ToolAbout"}) {
    test::showSection(section);
    for (const char* name : {"Iconbox2", "Canvas1", "Canvas10", "CheckBox2", "PopupMenu22", "RadioButton30"}) {
      EXPECT_FALSE(seen(ctrl(name))) << name << " in " << section;
    }
  }
  s.hide();
}

// The keyboard reaches only the section shown: on each tab of General Settings, thirty Tabs
// and a Space on each of the section's controls met, then Save, store nothing that another
// section shows and make no category (the Initial Setup's hidden "Prepopulate with Bookmarks"
// makes sixty bookmarks). The Defaults tab's buttons reset the whole program by design: there
// the Tabs alone.
TEST_F(SettingsWindow, TabAndSpaceInGeneralChangeOnlyWhatGeneralShows) {
  activate();
  test::showInFront();
  test::showSection("ToolGeneral");
  // Save may write values in another form than the file had at first. Saving once before the
  // comparison leaves only the differences that the keys make.
  clickOn("PushButton1");  // the file as Save writes it
  const test::Pairs before = test::readPairs(test::prefsPath());
  ASSERT_FALSE(before.empty());
  const int categories = Main::get().CategoryList->rowCount();
  // A reset that a key might reach restarts nothing here; it is counted.
  struct Restarts {
    // Holds the real functions for the destructor. They are copied before the constructor's body
    // puts the counting ones in their place.
    platform::Restart saved = platform::restart();
    int count = 0;
    Restarts() {
      platform::restart() = {[this] { return ++count, true; }, [this] { ++count; }};
    }
    // A destructor puts the real functions back even when an ASSERT leaves the test early.
    ~Restarts() { platform::restart() = saved; }
  } restarts;
  QWidget* general = ctrl("Panel1");
  QStringList met;
  for (int tab = 0; tab < 4; ++tab) {
    // Brought to the front again for each tab, because keys go to the active window and the Tab
    // walk needs the focus there.
    test::showInFront();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&S()));
    test::showSection("ToolGeneral");
    test::showTab("TabPanel2", tab);
    for (int stop = 0; stop < 30; ++stop) {
      test::input::key(&S(), Qt::Key_Tab);
      QWidget* focus = S().focusWidget();
      ASSERT_NE(focus, nullptr);
      met << test::controlName(focus);
      // Every stop is the section's, the section toolbar's or the bottom row's, whose buttons
      // act on the whole window.
      if (!general->isAncestorOf(focus)) {
        // Focus outside Panel1 may rest only directly on the content or on the toolbar. These
        // stops get no Space, since a button there such as Cancel would end the walk or act on the
        // whole window.
        EXPECT_TRUE(focus->parentWidget() == S().content() || focus->parentWidget() == S().MyToolbar)
            << met.join(", ").toStdString();
        continue;
      }
      if (tab == 3) continue;
      test::input::key(&S(), Qt::Key_Space);
      // Space on a pop-up menu opens its list, which would swallow the following Tabs. Escape goes
      // to the list and is sent only while one is open, since on the window itself Escape is
      // Cancel.
      if (QWidget* popup = QApplication::activePopupWidget()) test::input::key(popup, Qt::Key_Escape);
      // Stops at the first Space that hid the window and names the controls met so far, the last
      // of which is the cause.
      ASSERT_TRUE(S().isVisible()) << met.join(", ").toStdString();
    }
  }
  // A second Save writes whatever the keys changed, so the two files can be compared key by key.
  clickOn("PushButton1");
  ASSERT_TRUE(test::spinUntil([] { return !S().isVisible(); }));
  std::map<QString, QString> after;
  for (const auto& [key, value] : test::readPairs(test::prefsPath())) after[key] = value;
  // A key may change only where General shows its control.
  std::set<QString> shownKeys;
  // Each entry pairs a control's name, its Key, with the preference it is bound to, its At.
  // Preferences of controls on Panel1 are set aside, for Space was meant to change those.
  for (int i = 0; i < Cache::Controls()->Count(); ++i) {
    QWidget* w = S().control(Cache::Controls()->Key(i));
    // Folded to one case here and at the lookup below, so the two spellings of a preference need
    // not agree in their capitals.
    if (w && general->isAncestorOf(w)) shownKeys.insert(Cache::Controls()->At(i).toCaseFolded());
  }
  for (const auto& [key, value] : before) {
    if (shownKeys.count(key.toCaseFolded())) continue;
    EXPECT_EQ(after[key], value) << key.toStdString() << " after " << met.join(", ").toStdString();
  }
  EXPECT_EQ(Main::get().CategoryList->rowCount(), categories);
  EXPECT_EQ(restarts.count, 0);
}

TEST_F(SettingsWindow, ToolbarHasEightItemsAndKeepsTheShownSectionPushed) {
  Dontrename* bar = S().MyToolbar;
  ASSERT_EQ(bar->count(), 8);
  const char* names[] = {"ToolGeneral", "ToolNetwork", "ToolSections", "ToolInterface",
                         "ToolAdvanced", "ToolItem1", "ToolInitial", "ToolAbout"};
  const char* captions[] = {"General", "Network", "Sections  ", "Appearance",
                            "Advanced", "Untitled", "Initial Setup", "About  "};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Dontrename::nameOf(bar->Item(i)), names[i]);
    EXPECT_EQ(Dontrename::captionOf(bar->Item(i)), captions[i]);
    EXPECT_TRUE(bar->Item(i)->isEnabled());
    // The sixth item is the separator: it counts as an item with a name and a caption, but has no
    // picture and shows no section.
    EXPECT_EQ(bar->Item(i)->isSeparator(), i == 5);
    EXPECT_EQ(bar->Item(i)->icon().isNull(), i == 5) << names[i];
    EXPECT_EQ(Dontrename::pushed(bar->Item(i)), i == 0);
  }
  // An index one past the end gives null.
  EXPECT_EQ(bar->Item(8), nullptr);
  S().show();
  // Clicks the button that the toolbar made for the item, not the action itself, so the window has
  // to be shown first.
  const auto click = [&](int i) { test::input::click(bar->widgetForAction(bar->Item(i))); };
  click(1);
  EXPECT_EQ(S().TBItem, "ToolNetwork");
  EXPECT_EQ(S().windowTitle(), "Network Options");
  EXPECT_FALSE(Dontrename::pushed(bar->Item(0)));
  click(1);  // the shown section again: it stays pushed and is shown again
  EXPECT_TRUE(Dontrename::pushed(bar->Item(1)));
  EXPECT_EQ(S().TBItem, "ToolNetwork");
  click(7);
  EXPECT_EQ(S().windowTitle(), "About Zol Tarnquill");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Dontrename::pushed(bar->Item(i)), i == 7) << i;
  S().hide();
}

TEST_F(SettingsWindow, SectionsPopUpAndStepperChooseBookmarksOrDownloads) {
  auto* menu = ctrl<QComboBox>("PopupMenu38");
  test::showInFront();
  test::showSection("ToolSections");
  test::chooseItem(menu, 1);
  // The second choice, index 1, turns Sectionpanel to its page 1 and parks Booktabs at y 986. The
  // first choice brings Booktabs back to y 41, over Sectionpanel, which stays at 36.
  EXPECT_EQ(ctrl<PagePanel>("Sectionpanel")->Value(), 1);
  EXPECT_EQ(ctrl("Sectionpanel")->y(), 36);
  EXPECT_EQ(ctrl("Booktabs")->y(), 986);
  test::chooseItem(menu, 0);
  EXPECT_EQ(ctrl<PagePanel>("Sectionpanel")->Value(), 0);
  EXPECT_EQ(ctrl("Booktabs")->y(), 41);
  // The stepper flips the pop-up whichever half is pressed, showing the pressed half meanwhile.
  QWidget* stepper = ctrl("Canvas22");
  // The picture at rest is kept to compare with after the release.
  const QImage rest = backdrop("Canvas22");
  // The stepper is 51 wide, so 25 is the last point of its left half and 26 the first of its
  // right. The two presses test both sides of that border.
  press(stepper, {25, 10}, true);
  EXPECT_EQ(backdrop("Canvas22"), Additions::DrawPNG("stepper_left.png"));
  press(stepper, {25, 10}, false);
  EXPECT_EQ(menu->currentIndex(), 1);
  EXPECT_EQ(ctrl("Booktabs")->y(), 986);
  EXPECT_EQ(backdrop("Canvas22"), rest);
  press(stepper, {26, 10}, true);
  EXPECT_EQ(backdrop("Canvas22"), Additions::DrawPNG("stepper_right.png"));
  // The point is far outside the 51 by 27 stepper, and the release still counts: the menu goes
  // from 1 back to 0.
  press(stepper, {90, 90}, false);
  EXPECT_EQ(menu->currentIndex(), 0);
  EXPECT_EQ(ctrl("Booktabs")->y(), 41);
  // Advanced parks both below the window.
  test::showSection("ToolAdvanced");
  EXPECT_EQ(ctrl("Sectionpanel")->y(), 850);
  EXPECT_EQ(ctrl("Booktabs")->y(), 986);
}

TEST_F(SettingsWindow, AppearanceListChoosesItsPages) {
  Settings& s = S();
  auto* list = ctrl<ListBox>("ListBox1");
  EXPECT_EQ(list->listIndex(), -1);
  EXPECT_EQ(s.UIList.size(), 8);
  for (int r = 0; r < list->rowCount(); ++r) EXPECT_FALSE(list->rowPicture(r).isNull()) << r;
  // The rows and the pages are in different orders, so the row's index can't serve as the page:
  // "Tabs" is row 1 but page 5.
  const struct {
    const char* row;
    int index;
    int page;
  } cases[] = {{"Window", 0, 0}, {"Tabs", 1, 5},   {"Listbox", 2, 3}, {"Favicons", 3, 1},
               {"Titles", 4, 2}, {"Sounds", 5, 6}, {"Errors", 6, 4},  {"Themes", 7, 7}};
  for (const auto& c : cases) {
    s.Selection(c.row);
    EXPECT_EQ(list->listIndex(), c.index) << c.row;
    EXPECT_EQ(ctrl<PagePanel>("pPanel1")->Value(), c.page) << c.row;
  }
  // An unknown name clears the choice in the list but does not turn the page, which is still 7
  // from "Themes".
  s.Selection("Nothing");
  EXPECT_EQ(list->listIndex(), -1);
  EXPECT_EQ(ctrl<PagePanel>("pPanel1")->Value(), 7);  // the page stays
}

TEST_F(SettingsWindow, CrossSectionLinksLeadThereAndReturnLeadsBack) {
  Settings& s = S();
  QWidget* back = ctrl("BackButton");
  // "Listbox click settings..." while the Sections pop-up last chose "Downloads".
  test::showInFront();
  test::showSection("ToolSections");
  // The pop-up is left on "Downloads" on purpose: the link has to bring the section to Bookmarks
  // itself, so page 0 below can't be a mere leftover.
  test::chooseItem(ctrl<QComboBox>("PopupMenu38"), 1);
  test::showSection("ToolInterface");
  // Row 2 is "Listbox", whose page 3 holds the link clicked next.
  test::chooseRow("ListBox1", 2);
  clickOn("StaticText251");
  EXPECT_EQ(s.TBItem, "ToolSections");
  EXPECT_EQ(ctrl<PagePanel>("Sectionpanel")->Value(), 0);
  EXPECT_EQ(ctrl<PagePanel>("Booktabs")->Value(), 0);
  EXPECT_EQ(ctrl("Booktabs")->y(), 41);
  EXPECT_TRUE(back->isVisibleTo(&s));
  EXPECT_EQ(s.BackTo, "ToolInterface");
  test::showSection("ToolAbout");  // a toolbar choice between them keeps "Return..."
  EXPECT_TRUE(back->isVisibleTo(&s));
  clickOn("BackButton");
  EXPECT_EQ(s.TBItem, "ToolInterface");
  // Page 3 is the one the link was on. Going away and coming back has not turned the Appearance
  // pages.
  EXPECT_EQ(ctrl<PagePanel>("pPanel1")->Value(), 3);
  EXPECT_FALSE(back->isVisibleTo(&s));

  // "download speed": the assistant's speed page, counted 2 of 3, both steps possible.
  test::showSection("ToolNetwork");
  test::showTab("Connections", 0);
  clickOn("PrefsLink4");
  EXPECT_EQ(s.TBItem, "ToolInitial");
  EXPECT_EQ(ctrl<PagePanel>("InitialPanel")->Value(), 1);
  // The page is counted from 0 and the label from 1, so page 1 reads "2 of 3". Being in the
  // middle, it leaves both steps enabled.
  EXPECT_EQ(ctrl<QLabel>("Oneof")->text(), "2 of 3");
  EXPECT_TRUE(ctrl("Canvas19")->isEnabled());
  EXPECT_TRUE(ctrl("Canvas20")->isEnabled());
  // "Adjust accelerator settings" replaces where "Return..." leads, and opens the Network
  // section on its first tab whichever tab it showed last.
  test::showSection("ToolNetwork");
  // The third tab is chosen first, so that the 0 below can come only from the link.
  test::showTab("Connections", 2);
  test::showSection("ToolInitial");
  test::showInitialPage(1);
  clickOn("PrefsLink3");
  EXPECT_EQ(s.TBItem, "ToolNetwork");
  EXPECT_EQ(ctrl<PagePanel>("Connections")->Value(), 0);
  EXPECT_EQ(s.BackTo, "ToolInitial");
  clickOn("BackButton");
  EXPECT_EQ(s.TBItem, "ToolInitial");
  EXPECT_EQ(ctrl<PagePanel>("InitialPanel")->Value(), 1);

  // "Choose what information to retreive...": the auto-retrieval tab.
  test::showInitialPage(0);
  clickOn("BackButton1");
  EXPECT_EQ(s.TBItem, "ToolSections");
  EXPECT_EQ(ctrl<PagePanel>("Booktabs")->Value(), 1);
  EXPECT_EQ(ctrl("Booktabs")->y(), 41);
}

TEST_F(SettingsWindow, FirstActivationShowsStoredValuesAndBindsTheFaviconOptions) {
  // The values are changed in memory before the window is first activated, since that activation
  // copies them into the controls. Set later, they would not be shown.
  Cache::Masterprefs()->Find("QVDisplayFavicons")->get()->Value = QString("False");
  Cache::Masterprefs()->Find("QVMainWindowTitle")->get()->Value = QString("Shown Title");
  activate();
  EXPECT_FALSE(S().Initial);
  EXPECT_FALSE(S().Releasing);
  EXPECT_EQ(Manager::WindowFront, "Settings");
  EXPECT_EQ(ctrl<QLineEdit>("EditField16")->text(), "Shown Title");
  for (const char* name : {"FaviDownload", "FaviGeneric", "BevelButton4", "Revertlet1"}) {
    EXPECT_FALSE(ctrl(name)->isEnabled()) << name;
  }
  // The box's change alone enables the four controls, with no Save or new activation between.
  ctrl<QCheckBox>("CheckBox30")->setChecked(true);
  for (const char* name : {"FaviDownload", "FaviGeneric", "BevelButton4", "Revertlet1"}) {
    EXPECT_TRUE(ctrl(name)->isEnabled()) << name;
  }
  // A later activation leaves the controls as they are.
  ctrl<QLineEdit>("EditField16")->setText("Edited");
  activate();
  EXPECT_EQ(ctrl<QLineEdit>("EditField16")->text(), "Edited");
  EXPECT_EQ(ctrl<QRadioButton>("CtrlForget")->isChecked(), !ctrl<QRadioButton>("CtrlRemember")->isChecked());
}

TEST_F(SettingsWindow, SaveCorrectsTheFieldsWritesTheFileAndHides) {
  const struct {
    const char* field;
    const char* typed;
    // The text the field shows after Save; null stands for a height known only when the test runs.
    const char* saved;
    // Only the number of connections beeps when it is corrected. A place or a size is put right in
    // silence, and "abc" in WinTop is left as it is.
    int beeps;
  } cases[] = {
      {"WinTop", "-5", "0", 0},           {"WinTop", "abc", "abc", 0},      {"WinLeft", "-1", "0", 0},
      {"WinLeft", "12", "12", 0},         {"BConnections", "0", "1", 1},    {"BConnections", "", "1", 1},
      {"BConnections", "x", "1", 1},      {"BConnections", "1", "1", 0},    {"WinWidth", "200", "465", 0},
      {"WinWidth", "464.5", "465", 0},    {"WinWidth", "465", "465", 0},    {"WinHeight", "100", nullptr, 0},
      {"WinHeight", "500", "500", 0},
  };
  activate();
  // Save hides the window, so each row shows it again and goes to the field's section. The fields
  // are not reloaded between rows.
  for (const auto& c : cases) {
    test::showInFront();
    // Compared through QByteArray, since == on two char pointers would compare addresses and not
    // the letters.
    if (QByteArray(c.field) == "BConnections") {
      test::showSection("ToolNetwork");
      test::showTab("Connections", 1);
    } else {
      test::showSection("ToolInterface");
      test::chooseRow("ListBox1", 0);
      clickOn("CtrlForget");  // the place fields take input with "Always Use this:"
    }
    // The count runs on for the whole process, so the difference over one Save is what matters.
    const int before = platform::beepCount();
    test::typeInto(c.field, QString::fromLatin1(c.typed));
    clickOn("PushButton1");
    // No saved text: the main window's own minimum height, its bars above the content included.
    const QString saved = c.saved ? QString::fromLatin1(c.saved) : QString::number(Main::get().minimumHeight());
    EXPECT_EQ(ctrl<QLineEdit>(c.field)->text(), saved) << c.field << " " << c.typed;
    EXPECT_EQ(platform::beepCount() - before, c.beeps) << c.field << " " << c.typed;
    EXPECT_FALSE(S().isVisible());
  }
  // The file after the last row. The rows for WinWidth and WinHeight saved after the last
  // connection count, so the corrected 1 has also survived those Saves.
  EXPECT_EQ(stored("QVMaxBookmarkConnections"), "1");
}

TEST_F(SettingsWindow, SaveStoresEveryBoundControlAndTheMainWindowFollows) {
  activate();
  Main& main = Main::get();
  test::showInFront();
  test::showSection("ToolInterface");
  test::chooseRow("ListBox1", 0);
  test::typeInto("EditField16", "Saved Title");
  clickOn("CtrlForget");
  test::chooseRow("ListBox1", 1);
  clickOn("CheckBox28");
  test::showSection("ToolNetwork");
  clickOn("CheckBox72");
  test::typeInto("EditField20", "7");
  test::showSection("ToolInitial");
  test::showInitialPage(1);
  test::chooseItem(ctrl<QComboBox>("PopupMenu29"), 3);
  ctrl<QSlider>("Slider1")->setValue(300);
  // The controls are checked before Save, so that input that did not arrive is told apart from a
  // value that was not stored.
  EXPECT_EQ(ctrl<QLineEdit>("EditField16")->text(), "Saved Title");
  EXPECT_EQ(ctrl<QLineEdit>("EditField20")->text(), "7");
  EXPECT_FALSE(ctrl<QCheckBox>("CheckBox72")->isChecked());
  EXPECT_FALSE(ctrl<QCheckBox>("CheckBox28")->isChecked());
  EXPECT_TRUE(ctrl<QRadioButton>("CtrlForget")->isChecked());
  // Save is to clear the mark of the front window when it names this one, so it is set here for
  // certain and found empty after the Save.
  Manager::WindowFront = "Settings";
  // Kept from before the Save to show that the stored position did not change.
  const QString framed = Cache::Masterprefs()->Find("QVMainWindowPosition")->get()->Value.toString();
  clickOn("PushButton1");
  test::showInFront();
  // A window saved again without a change has to give a file that still reads as whole.
  clickOn("PushButton1");  // twice: the same file again
  bool ok = false;
  test::readPairs(test::prefsPath(), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(stored("QVMainWindowTitle"), "Saved Title");
  EXPECT_EQ(stored("QVSendUserAgentString"), "False");
  EXPECT_EQ(stored("QVMaximumRedirects"), "7");
  // A pop-up menu is stored as the index of its choice, so choosing item 3 stores "3".
  EXPECT_EQ(stored("QVSpeedTestCity"), "3");
  EXPECT_EQ(stored("QVMaximumDownloadSpeed"), "300");
  EXPECT_EQ(stored("QVShowTabLink"), "False");
  EXPECT_EQ(stored("QVRememberWindowPosition"), "False");
  EXPECT_EQ(stored("QVMainWindowPosition"), framed);  // "Always Use this:" leaves it alone
  EXPECT_EQ(main.windowTitle(), "Saved Title");
  EXPECT_TRUE(main.TabLink->isHidden());
  EXPECT_TRUE(Manager::WindowFront.isEmpty());
  EXPECT_FALSE(S().isVisible());
  // Shown again, the controls are not reloaded.
  activate();
  EXPECT_EQ(ctrl<QLineEdit>("EditField16")->text(), "Saved Title");
}

TEST_F(SettingsWindow, CancelShowsTheStoredValuesAgain) {
  activate();
  // Kept as bytes, since Cancel must not write the file at all, not even with equal values in
  // another order.
  const QByteArray before = test::readBytes(test::prefsPath());
  S().show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&S()));
  test::showSection("ToolInterface");
  test::chooseRow("ListBox1", 0);
  test::typeInto("EditField16", "Never Saved");
  test::showSection("ToolNetwork");
  clickOn("CheckBox76");
  test::showSection("ToolInitial");
  test::showInitialPage(1);
  // One control of each kind is changed, a text field, a check box and a pop-up menu, in three
  // sections, so Cancel has to restore more than the page on view.
  test::chooseItem(ctrl<QComboBox>("PopupMenu32"), 2);
  EXPECT_EQ(ctrl<QLineEdit>("EditField16")->text(), "Never Saved");
  EXPECT_FALSE(ctrl<QCheckBox>("CheckBox76")->isChecked());
  // Cancel leaves the mark alone when it names another window. This is the counterpart to the Save
  // test, where the mark names this window and is cleared.
  Manager::WindowFront = "Main";
  clickOn("PushButton6");
  EXPECT_FALSE(S().isVisible());
  // Cancel sets the flag that the first activation had cleared.
  EXPECT_TRUE(S().Releasing);
  EXPECT_EQ(Manager::WindowFront, "Main");  // another window's mark stays
  EXPECT_EQ(ctrl<QLineEdit>("EditField16")->text(), "Zol Tarnquill");
  EXPECT_TRUE(ctrl<QCheckBox>("CheckBox76")->isChecked());
  EXPECT_EQ(ctrl<QComboBox>("PopupMenu32")->currentIndex(), 0);
  EXPECT_EQ(Main::get().windowTitle(), "Zol Tarnquill");
  EXPECT_EQ(test::readBytes(test::prefsPath()), before);
  // Escape is the cancel button.
  S().show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&S()));
  test::showSection("ToolInterface");
  test::chooseRow("ListBox1", 0);
  test::typeInto("EditField16", "Escaped");
  EXPECT_EQ(ctrl<QLineEdit>("EditField16")->text(), "Escaped");
  test::input::key(&S(), Qt::Key_Escape);
  EXPECT_FALSE(S().isVisible());
  EXPECT_EQ(ctrl<QLineEdit>("EditField16")->text(), "Zol Tarnquill");
}

TEST_F(SettingsWindow, AboutPageShowsTheDocumentFromItsTop) {
  QTemporaryDir dir;
  const QString rtf = dir.filePath("About.rtf");
  QByteArray doc = "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\fs24 {\\b Zol Tarnquill}\\par ";
  // Eighty lines are far more than the field's height of 223 can hold, so a field scrolled to its
  // end would show a scroll value above 0.
  for (int i = 0; i < 80; ++i) doc += "A line of the about text.\\par ";
  doc += "}";
  test::writeBytes(rtf, doc);
  // The path is set before the old window is dropped, because the document is read while a new
  // window is built. The next use of ctrl() builds it.
  Objects::SetAboutrtf(rtf);
  Settings::destroy();
  auto* field = ctrl<RtfEditField>("RtfEditField1");
  EXPECT_TRUE(field->toPlainText().startsWith("Zol Tarnquill\n"));
  QTextCursor cursor(field->document());
  // Qt gives the format of the character before the cursor, so position 2 asks about the second
  // letter of the bold name.
  cursor.setPosition(2);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  EXPECT_TRUE(field->isReadOnly());
  EXPECT_EQ(field->verticalScrollBar()->value(), 0);
  EXPECT_EQ(placeOf(field), QRect(16, 37, 470, 223));

  // Missing, broken or not given: an empty page and no harm.
  for (const QString& path : {dir.filePath("gone.rtf"), QString(), rtf}) {
    // Spoilt only in its own turn: groups left open, bytes that are no text, and a \bin that
    // announces 999999 bytes where the file ends.
    if (path == rtf) test::writeBytes(rtf, QByteArray("{\\rtf1 {{{\\b\\x\xff\xfe }}} \\bin999999 "));
    Objects::SetAboutrtf(path);
    Settings::destroy();
    // For a broken document it is enough that the window was built and the field exists. The check
    // of the text below is for the missing file.
    ASSERT_NE(ctrl<RtfEditField>("RtfEditField1"), nullptr);
    if (!path.isEmpty() && path != rtf) {
      EXPECT_TRUE(ctrl<RtfEditField>("RtfEditField1")->toPlainText().isEmpty());
    }
  }
}

// The About document is the program's own small file: a FIFO or a device in its place, or a
// document of a million paragraphs, never holds the window for long.
TEST_F(SettingsWindow, AnOddAboutDocumentNeverHoldsTheWindow) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo.rtf");
  // Opening a FIFO to read waits until someone opens it to write, and nobody does here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = dir.filePath("zero.rtf");
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  const QString huge = dir.filePath("huge.rtf");
  {
    QByteArray doc = "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\fs24 First.\\par ";
    // A million times the six bytes of "x\par " is 6 million, so 8 million spares the text from
    // being moved as it grows.
    doc.reserve(8 * 1000 * 1000);
    for (int i = 0; i < 1000000; ++i) doc += "x\\par ";
    test::writeBytes(huge, doc + "}");
  }
  for (const QString& path : {fifo, zero, huge}) {
    SCOPED_TRACE(path.toStdString());
    Objects::SetAboutrtf(path);
    Settings::destroy();
    auto* field = ctrl<RtfEditField>("RtfEditField1");
    ASSERT_NE(field, nullptr);
    // Read unguarded, the FIFO would wait for a writer and the device would never end.
    EXPECT_LT(field->document()->blockCount(), 100000);
    if (path == huge) {
      // Cut short does not mean left out: the beginning is still shown.
      EXPECT_TRUE(field->toPlainText().startsWith("First.\n"));
    }
  }
}

TEST_F(SettingsWindow, DonationButtonOpensTheDonationFormOnce) {
  QList<QUrl> opened;
  // Takes the place of the browser: the address is recorded and true reports it as opened, so the
  // test opens nothing outside. TearDown puts the former opener back.
  platform::urlOpener() = [&](const QString& address) {
    // In strict mode an address with a bad escape gives an invalid URL, and the check of the
    // scheme below then fails.
    opened << QUrl(address, QUrl::StrictMode);
    return true;
  };
  test::showInFront();
  test::showSection("ToolAbout");
  clickOn("BevelButton1");
  ASSERT_EQ(opened.size(), 1);
  const QUrl url = opened.first();
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.path(), "/cgi-bin/webscr");
  QStringList keys;
  for (const auto& [k, v] : QUrlQuery(url).queryItems()) keys << k;
  // Compared as a list, so the order of the fields counts as well as their names.
  EXPECT_EQ(keys, QStringList({"cmd", "business", "item_name", "no_shipping", "no_note", "tax", "currency_code", "lc",
                               "bn", "charset"}));
  EXPECT_EQ(QUrlQuery(url).queryItemValue("item_name", QUrl::FullyDecoded), "Zol Tarnquill Development fund");
  EXPECT_EQ(QUrlQuery(url).queryItemValue("business", QUrl::FullyDecoded), "donations@zolvane.com");
  EXPECT_EQ(url, QUrl(Settings::donationAddress()));
  // The value was compared above after decoding. Here the text itself is checked, with "@" and "."
  // in their escaped form and the "&" that ends the field.
  EXPECT_TRUE(Settings::donationAddress().contains("business=donations%40zolvane%2ecom&"));
  EXPECT_EQ(S().TBItem, "ToolAbout");  // the section stays
}

TEST_F(SettingsWindow, HelpButtonsOpenTheBalloonWithTheirTexts) {
  const struct {
    const char* button;
    QString title;
    QString first;
  } cases[] = {
      {"Canvas18", "Maximum Concurrent Downloads",
       "Controls how many files can be downloaded at once.  In automatic mode, the next file"},
      {"Canvas23", "Automatic Retrieval", "Will automatically retrieve data for a given URL.\n\nOnce a URL"},
      {"Canvas24", "Automatic Retrieval", "Will automatically retrieve data for a given URL."},
  };
  const QImage rest = Additions::DrawPNG("helpbutton.png");
  QPoint place;
  test::showInFront();
  for (const auto& c : cases) {
    QWidget* button = ctrl(c.button);
    // Each help button lies on another section or page, which must be on view before a press can
    // reach it.
    if (QByteArray(c.button) == "Canvas18") {
      test::showSection("ToolNetwork");
      test::showTab("Connections", 1);
    } else if (QByteArray(c.button) == "Canvas23") {
      test::showSection("ToolInitial");
      test::showInitialPage(0);
    } else {
      test::showSection("ToolSections");
      test::chooseItem(ctrl<QComboBox>("PopupMenu38"), 0);
      test::showTab("Booktabs", 1);
    }
    EXPECT_EQ(backdrop(c.button), rest);
    press(button, {3, 3}, true);
    EXPECT_EQ(backdrop(c.button), Additions::DrawPNG("helpbuttonpushed.png"));
    press(button, {400, 400}, false);  // released outside: the balloon all the same
    EXPECT_EQ(backdrop(c.button), rest);
    ASSERT_TRUE(Help::exists());
    Help& help = Help::get();
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.StaticText2->text(), c.title);
    EXPECT_TRUE(help.StaticText1->text().startsWith(c.first)) << help.StaticText1->text().toStdString();
    // Null until the first text has been shown. The balloon is then moved by (30, 20) away from
    // its first place, so that a later text that put it back there would be noticed.
    if (place.isNull()) {
      place = help.pos();
      help.move(place + QPoint(30, 20));
      // Read again after the move, since the window system may not put it exactly where asked.
      place = help.pos();
    }
    EXPECT_EQ(help.pos(), place);  // a new text keeps the balloon where it was
  }
  Help& help = Help::get();
  // The last row, Canvas24, has shown the whole retrieval text, which the row itself checks only
  // at its start.
  EXPECT_EQ(help.StaticText1->text(), Help::retrievalBody());
  // From the keyboard: Tab to the assistant's help button and Space opens the balloon too.
  test::input::click(help.BevelButton1);
  ASSERT_FALSE(help.isVisible());
  Help::Explain("Heading", "Body");  // another text, so that the key's own text shows
  test::input::click(help.BevelButton1);
  test::showSection("ToolInitial");
  test::showInitialPage(0);
  test::showInFront();
  // The walk is bounded, so a help button that Tab can't reach fails at the ASSERT below and does
  // not loop for ever.
  for (int step = 0; step < 60 && S().focusWidget() != ctrl("Canvas23"); ++step) test::input::key(&S(), Qt::Key_Tab);
  ASSERT_EQ(S().focusWidget(), ctrl("Canvas23"));
  test::input::key(&S(), Qt::Key_Space);
  EXPECT_TRUE(help.isVisible());
  EXPECT_EQ(help.StaticText1->text(), Help::retrievalBody());
  // Breaks between paragraphs are counted, so two stand for three paragraphs and one for two.
  EXPECT_EQ(Help::retrievalBody().count("\n\n"), 2);
  EXPECT_EQ(Help::concurrentBody().count("\n\n"), 1);
  EXPECT_TRUE(Help::concurrentBody().endsWith("bandwidth notwithstanding."));
  test::input::click(help.BevelButton1);
  EXPECT_FALSE(help.isVisible());
  Help::Explain("Heading", "Body");
  EXPECT_TRUE(help.isVisible());
  help.activateWindow();
  // The shortcut is tried only if the balloon becomes the active window, since the key would not
  // reach it otherwise.
  if (QTest::qWaitForWindowActive(&help)) {
    test::input::key(&help, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(help.isVisible());
  }
  // Closing hides the balloon and keeps the object, which is why the reference taken earlier can
  // still be used below.
  EXPECT_TRUE(Help::exists());
  // "<" and ">" change nothing.
  Help::Explain("Heading", "Body");
  test::input::click(help.BevelButton2);
  test::input::click(help.BevelButton3);
  EXPECT_TRUE(help.isVisible());
  EXPECT_EQ(help.StaticText2->text(), "Heading");
}

TEST_F(SettingsWindow, HelpBalloonIsTranslucentLavenderAndGrowsItsBody) {
  Help::Explain("Heading", "Body");
  Help& help = Help::get();
  EXPECT_EQ(help.size(), QSize(300, 300));
  EXPECT_EQ(help.minimumSize(), QSize(300, 300));
  EXPECT_EQ(help.maximumSize(), QSize(1000, 1000));
  // The point (5, 5) is above and left of the texts and buttons, so it shows the bare background.
  const QColor pixel = help.grab().toImage().pixelColor(5, 5);
  // The small allowances take up the rounding of colours in a translucent picture.
  EXPECT_NEAR(pixel.alpha(), 235, 2);
  EXPECT_NEAR(pixel.red(), 236, 3);
  EXPECT_NEAR(pixel.green(), 217, 3);
  EXPECT_NEAR(pixel.blue(), 242, 3);
  // From the smallest size to the largest at once, so the places below show the whole growth.
  help.resize(1000, 1000);
  QCoreApplication::processEvents();
  // The body grows both ways with a margin of 20 at each side: 20 + 960 + 20 is 1000. It ends at
  // 51 + 910 = 961, just above the button at 962.
  EXPECT_EQ(help.StaticText1->geometry(), QRect(20, 51, 960, 910));
  EXPECT_EQ(help.BevelButton1->geometry(), QRect(120, 962, 760, 22));
  // The title and the small buttons keep their size and place, as only the body and the lower
  // button stretch.
  EXPECT_EQ(help.StaticText2->geometry(), QRect(19, 30, 249, 20));
  EXPECT_EQ(help.BevelButton2->geometry(), QRect(20, 10, 20, 16));
}

// Outside the fixture, because the file has to hold the wrong values before the program starts,
// and the fixture's SetUp starts it at once.
TEST(SettingsFile, AFileOfWrongValuesShowsSaneControlsAndSavesAValidFile) {
  test::ModalAnswerer answers;
  test::PrefsProgram again;
  const auto stored = [](const QString& key) {
    for (const auto& [k, v] : test::readPairs(test::prefsPath())) {
      if (k == key) return v;
    }
    return QString("(missing)");
  };
  test::writeBytes(test::prefsPath(), test::plist({
                                          {"QVMaxBookmarkConnections", "lots"},
                                          {"QVTransperancyPosition", "999"},
                                          {"QVMaximumDownloadSpeed", "fast"},
                                          {"QVSpeedTestCity", "42"},
                                          {"QVDisplayFavicons", "perhaps"},
                                          {"QVMainListBackground", "blue"},
                                      }));
  ASSERT_TRUE(again.start());
  ASSERT_TRUE(test::loaderDone());
  Settings::destroy();
  test::showInFront();
  // The position 999 is brought to the slider's upper end, 100.
  EXPECT_EQ(ctrl<QSlider>("Transparency")->value(), 100);
  // "fast" is no number, so the test asks only that the slider stands within its range, 28 to
  // 1179.
  EXPECT_GE(ctrl<QSlider>("Slider1")->value(), 28);
  EXPECT_LE(ctrl<QSlider>("Slider1")->value(), 1179);
  // Item 42 does not exist, so having no choice, -1, is accepted too.
  EXPECT_GE(ctrl<QComboBox>("PopupMenu29")->currentIndex(), -1);
  const int beeps = platform::beepCount();
  test::showInFront();
  clickOn("PushButton1");
  // The one beep is for "lots" as the number of connections, which Save turns into 1 as it does
  // "x" in the table of field corrections. The other wrong values are put right without a sound.
  EXPECT_EQ(platform::beepCount() - beeps, 1);
  bool ok = false;
  const test::Pairs pairs = test::readPairs(test::prefsPath(), &ok);
  EXPECT_TRUE(ok);
  // Save writes the whole set, so a file that began with six values now has at least as many pairs
  // as the defaults.
  EXPECT_GE(pairs.size(), test::defaultPairs().size());
  EXPECT_EQ(stored("QVMaxBookmarkConnections"), "1");
  EXPECT_EQ(answers.count(), 0) << answers.texts().join(" | ").toStdString();
}

// A stored transparency outside the slider's range must never leave the window invisible.
TEST(SettingsFile, AStoredTransparencyIsKeptInsideTheSlidersRange) {
  const struct {
    const char* stored;
    // The opacity expected of the main window, kept between 0.5 and 1.0: "0.2" is raised to 0.5,
    // "7" lowered to 1.0, and "nan", which compares with nothing, has to end at full opacity.
    double shown;
  } cases[] = {{"0", 0.5}, {"-3", 0.5}, {"0.2", 0.5}, {"0.75", 0.75}, {"7", 1.0}, {"nan", 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    test::ModalAnswerer answers;
    // A program for each row, since the value is taken up at the start. It ends with the row,
    // before the next file is written.
    test::PrefsProgram again;
    test::writeBytes(test::prefsPath(), test::plist({{"QVTransperancyValue", c.stored}}));
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(test::loaderDone());
    // Qt keeps the opacity in steps of 1/255, so 0.5 may read back as about 0.498.
    EXPECT_NEAR(Main::get().windowOpacity(), c.shown, 0.01);
  }
}

// To the keyboard the section toolbar is a tab strip: Tab reaches the pushed section, the arrow
// keys show the next or previous one, Space on the focused one shows it.
TEST_F(SettingsWindow, TheSectionToolbarIsATabStripToTheKeyboard) {
  activate();
  test::showInFront();
  test::showSection("ToolGeneral");
  Dontrename* bar = S().MyToolbar;
  const auto button = [bar](const char* name) { return bar->findChild<QToolButton*>(QString::fromLatin1(name)); };
  // The window is read from its toolbar down to Save, and Tab goes round from Save to the toolbar.
  for (int i = 0; i < 100 && S().focusWidget() != ctrl("PushButton1"); ++i) test::input::key(&S(), Qt::Key_Tab);
  ASSERT_EQ(S().focusWidget(), ctrl("PushButton1"));
  test::input::key(&S(), Qt::Key_Tab);
  ASSERT_EQ(S().focusWidget(), button("ToolGeneral"));
  // The list passes from Advanced to Initial Setup without a stop at the separator, and from About
  // round to General. It ends on Network, where the steps below go on.
  for (const char* name : {"ToolNetwork", "ToolSections", "ToolInterface", "ToolAdvanced", "ToolInitial", "ToolAbout",
                           "ToolGeneral", "ToolNetwork"}) {
    test::input::key(&S(), Qt::Key_Right);
    EXPECT_EQ(S().TBItem, name);
    EXPECT_EQ(S().focusWidget(), button(name));
  }
  test::input::key(&S(), Qt::Key_Left);
  EXPECT_EQ(S().TBItem, "ToolGeneral");
  test::input::key(&S(), Qt::Key_Right);
  // A click elsewhere leaves the keyboard on Network; Space there shows Network again.
  test::input::click(button("ToolAbout"));
  ASSERT_EQ(S().TBItem, "ToolAbout");
  // The click showed another section without taking the focus, so the section shown and the
  // focused button now differ.
  ASSERT_EQ(S().focusWidget(), button("ToolNetwork"));
  test::input::key(&S(), Qt::Key_Space);
  EXPECT_EQ(S().TBItem, "ToolNetwork");
  EXPECT_EQ(S().windowTitle(), "Network Options");
  EXPECT_TRUE(Dontrename::pushed(bar->ToolNetwork));
  // The strip is one Tab stop: Tab leaves it, Shift+Tab comes back to the section shown.
  test::input::key(&S(), Qt::Key_Tab);
  // Tab goes past the remaining seven items at once and does not visit the next button of the
  // strip.
  EXPECT_NE(S().focusWidget()->parentWidget(), bar);
  test::input::key(&S(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(S().focusWidget(), button("ToolNetwork"));
}

// Return is Save only from a control that is no button: on Next or Cancel it presses that button,
// as Space does, and saves nothing.
TEST_F(SettingsWindow, ReturnOnNextOrCancelPressesItAndDoesNotSave) {
  activate();
  test::showInFront();
  test::showSection("ToolGeneral");
  clickOn("PushButton1");  // the file as Save writes it
  ASSERT_TRUE(test::spinUntil([] { return !S().isVisible(); }));
  const test::Pairs saved = test::readPairs(test::prefsPath());
  struct Case {
    const char* section;
    const char* button;
    // Tells that the button has done its own work: for Next the assistant stands on page 1, for
    // Cancel the window is hidden.
    std::function<bool()> pressed;
  };
  const Case cases[] = {
      {"ToolInitial", "Canvas20",
       [] { return S().isVisible() && qobject_cast<PagePanel*>(S().control("InitialPanel"))->Value() == 1; }},
      {"ToolNetwork", "PushButton6", [] { return !S().isVisible(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    test::bringToFront();
    test::showSection("ToolNetwork");
    test::showTab("Connections", 1);
    // An unsaved change, so that a Save by mistake would alter the file. Without it a wrong Save
    // could write the same pairs and pass unseen.
    test::typeInto("BConnections", "7");
    test::showSection(c.section);
    QWidget* target = ctrl(c.button);
    for (int i = 0; i < 100 && S().focusWidget() != target; ++i) test::input::key(&S(), Qt::Key_Tab);
    ASSERT_EQ(S().focusWidget(), target);
    test::input::key(&S(), Qt::Key_Return);
    // Waited for before the file is compared, so the comparison can't come too early to catch a
    // Save.
    EXPECT_TRUE(test::spinUntil(c.pressed));
    EXPECT_EQ(test::readPairs(test::prefsPath()), saved);
    // After Next the window is still open with the typed 7, and Cancel drops it. In the other row
    // the key has already closed the window.
    if (S().isVisible()) clickOn("PushButton6");
    ASSERT_TRUE(test::spinUntil([] { return !S().isVisible(); }));
  }
}

// A check box, its number field and the field's arrows are left by Tab and Shift+Tab alike:
// neither key loops between the box and the field.
TEST_F(SettingsWindow, TabAndShiftTabLeaveTheNumberFieldsAndTheirBoxes) {
  activate();
  test::showInFront();
  struct Case {
    int tab;  // of the Network section's tab panel
    const char* box;
    const char* field;
  };
  // One pair is a check box with its field and the other a radio button with its field, on
  // different tabs of the panel.
  for (const Case& c : {Case{2, "CheckBox76", "EditField20"}, Case{1, "RadioButton25", "BConnections"}}) {
    SCOPED_TRACE(c.field);
    test::showSection("ToolNetwork");
    test::showTab("Connections", c.tab);
    QWidget* box = ctrl(c.box);
    QWidget* field = ctrl(c.field);
    for (int i = 0; i < 100 && S().focusWidget() != box; ++i) test::input::key(&S(), Qt::Key_Tab);
    ASSERT_EQ(S().focusWidget(), box);
    // The line's revert arrow may stand between the box and its field.
    for (int i = 0; i < 2 && S().focusWidget() != field; ++i) test::input::key(&S(), Qt::Key_Tab);
    EXPECT_EQ(S().focusWidget(), field);
    test::input::key(&S(), Qt::Key_Tab);
    QWidget* after = S().focusWidget();
    // One Tab must lead out of the pair. Back on the box, the keyboard would go round between the
    // two for ever.
    EXPECT_NE(after, field);
    EXPECT_NE(after, box);
    // One step back has to land on the field again, so the order backwards mirrors the order
    // forwards.
    test::input::key(&S(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(S().focusWidget(), field);
    for (int i = 0; i < 2 && S().focusWidget() != box; ++i) test::input::key(&S(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(S().focusWidget(), box);
    // Going backwards from the box must also lead out of the pair and not into the field again.
    test::input::key(&S(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_NE(S().focusWidget(), field);
    EXPECT_NE(S().focusWidget(), box);
  }
}
