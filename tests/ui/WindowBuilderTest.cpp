/*
 * Builds windows from tables of rows and checks the widgets that come out of them: kind, place,
 * stacking, look, spoken name and page. The fixture's tests share one table, built afresh for each
 * test and searched afterwards by name and index; the other builder tests use small tables of
 * their own. Places are compared in the window's coordinates, whatever the control's parent, so
 * they can be held against the numbers in the rows. Expected places after a resize follow from the
 * difference between the designed content size handed to the builder and the new size. The
 * progress wheel is tested alone, without a builder.
 */
#include "platform/Fonts.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Locks.h"
#include "ui/chrome/ProgressWheel.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/TabPanel.h"
#include "ui/chrome/WindowBuilder.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace zol;

namespace {

// Joined with | in a row to name the edges a control keeps its distance from: R alone moves it
// with the right edge, L | R stretches it between both.
constexpr unsigned L = LockLeft, T = LockTop, R = LockRight, B = LockBottom;

// What a screen reader says a control is called.
QString spokenName(QWidget* w) {
  // The interface belongs to Qt's accessibility cache, so it is not deleted here. A null widget,
  // or one without an interface, gives an empty name instead of a crash.
  QAccessibleInterface* spoken = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
  return spoken ? spoken->text(QAccessible::Name) : QString();
}

// A part of the main window's layout, as its table gives it.
std::vector<Row> mainRows() {
  // The order of the rows matters: a later control lies over an earlier one where they overlap,
  // and each parent here stands before its children. Places are in window coordinates even for a
  // child, so StaticText11 at 165, 46 lies 41 right of and 3 below the corner of Interbar at 124,
  // 43. The fields must keep the order in which Row declares them, as designated initialisers
  // require.
  return {
      {.name = "RoundBKG", .kind = "Rectangle", .place = {0, 21, 1200, 22}, .locks = L, .fill = QColor(0x5D5D5D)},
      {.name = "Bookmarks", .kind = "Listbox", .place = {123, 65, 372, 248}, .locks = L | T | R, .count = 2,
       .accessible = "Bookmarks"},
      {.name = "Categories", .kind = "Listbox", .place = {-1, 42, 125, 271}, .locks = L | T, .count = 2,
       .accessible = "Categories"},
      {.name = "Rectangle3", .kind = "Rectangle", .parent = "Bookmarks", .place = {123, 65, 372, 1}, .locks = L | R,
       .fill = QColor(0x7E7E7E)},
      {.name = "BevelButton1", .kind = "BevelButton", .place = {112, 378, 101, 22}, .visible = false,
       .text = "Use small icons"},
      {.name = "TabLink", .kind = "StaticText", .place = {10, 2, 78, 13}, .enabled = false,
       .text = QString::fromUtf8("Tab options\u2026"), .underline = true, .color = QColor(0x0000FF)},
      {.name = "Interbar", .kind = "Canvas", .place = {124, 43, 370, 22}, .locks = L | R,
       .backdrop = "sub_category_bar"},
      {.name = "StaticText11", .kind = "StaticText", .parent = "Interbar", .place = {165, 46, 287, 16},
       .locks = L | T | R, .text = "Sub-categories not implemented in this version", .color = QColor(0x7F7F7F)},
      {.name = "Statusbkg", .kind = "Canvas", .place = {276, 338, 213, 22}, .locks = R | B},
      {.name = "StatusTXT", .kind = "StaticText", .parent = "Statusbkg", .place = {276, 339, 186, 16},
       .text = "Loading", .align = Qt::AlignRight},
      {.name = "ProgressWheel1", .kind = "ProgressWheel", .parent = "Statusbkg", .place = {467, 339, 16, 16},
       .accessible = "Working"},
      {.name = "StaticText12", .kind = "StaticText", .place = {329, 2, 76, 16}, .locks = R, .text = "Auto retrieval",
       .multiline = true},
      {.name = "Favorite", .index = 16, .kind = "StaticText", .parent = "RoundBKG", .place = {485, 21, 59, 20},
       .text = "example", .align = Qt::AlignHCenter},
      {.name = "Favorite", .index = 17, .kind = "StaticText", .parent = "RoundBKG", .place = {485, 24, 59, 16},
       .text = "example", .align = Qt::AlignHCenter},
      {.name = "Favorite", .index = 18, .kind = "StaticText", .parent = "RoundBKG", .place = {4, 22, 20, 20},
       .text = QString::fromUtf8("\u2764"), .size = 12, .bold = true, .accessible = "Favourites"},
  };
}

// Gives each test a fresh, shown window made from mainRows(), so a test may resize it or change
// its controls without touching the next one.
class Builder : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    // The builder lives only until SetUp ends, while the tests resize the window later; what makes
    // the controls follow their locks therefore has to outlive it. The size is the designed
    // content size from which growth is measured.
    WindowBuilder build(window.get(), {494, 359});
    build.add(mainRows());
    window->show();
  }

  // An index of -1 asks for a control that is not a member of an array. The result is null when
  // nothing matches.
  QWidget* control(const QString& name, int index = -1) const { return findControl(window.get(), name, index); }
  // A control's place in the window's content.
  QRect placeOf(const QString& name, int index = -1) const {
    // The control must exist, as it is used unchecked; the place test asserts that first. Mapping
    // through the window takes out the offset of any parent in between.
    QWidget* w = control(name, index);
    return QRect(w->mapTo(window.get(), QPoint()), w->size());
  }

  // Owns the whole tree: deleting the window deletes the controls beneath it, so pointers from
  // control() must not be kept past the test.
  std::unique_ptr<QWidget> window;
};

}  // namespace

TEST_F(Builder, EveryControlStandsAtItsDesignedPlaceAndFollowsItsLocks) {
  struct Place {
    const char* name;
    int index;
    QRect designed;
    QRect wide;  // in a content of 1200 x 800
  };
  // The wide content is 706 wider and 441 taller than 494 x 359. Bookmarks, locked left and right,
  // grows to 372 + 706 = 1078. Statusbkg, locked right and bottom, moves to 276 + 706 = 982 and
  // 338 + 441 = 779. StatusTXT has no locks of its own and rides along with that parent to 982,
  // 780.
  const Place places[] = {
      {"RoundBKG", -1, {0, 21, 1200, 22}, {0, 21, 1200, 22}},
      {"Bookmarks", -1, {123, 65, 372, 248}, {123, 65, 1078, 248}},
      {"Categories", -1, {-1, 42, 125, 271}, {-1, 42, 125, 271}},
      {"Rectangle3", -1, {123, 65, 372, 1}, {123, 65, 1078, 1}},
      {"Interbar", -1, {124, 43, 370, 22}, {124, 43, 1076, 22}},
      {"StaticText11", -1, {165, 46, 287, 16}, {165, 46, 993, 16}},
      {"Statusbkg", -1, {276, 338, 213, 22}, {982, 779, 213, 22}},
      {"StatusTXT", -1, {276, 339, 186, 16}, {982, 780, 186, 16}},
      {"ProgressWheel1", -1, {467, 339, 16, 16}, {1173, 780, 16, 16}},
      {"StaticText12", -1, {329, 2, 76, 16}, {1035, 2, 76, 16}},
      {"Favorite", 16, {485, 21, 59, 20}, {485, 21, 59, 20}},
      {"Favorite", 17, {485, 24, 59, 16}, {485, 24, 59, 16}},
      {"Favorite", 18, {4, 22, 20, 20}, {4, 22, 20, 20}},
  };
  for (const Place& p : places) {
    // Stops the test here if a control is missing, since placeOf() would dereference null.
    ASSERT_NE(control(p.name, p.index), nullptr) << p.name;
    EXPECT_EQ(placeOf(p.name, p.index), p.designed) << p.name << " " << p.index;
  }
  // No event loop runs between the resize and the checks, so the controls have to be moved within
  // the resize itself.
  window->resize(1200, 800);
  for (const Place& p : places) EXPECT_EQ(placeOf(p.name, p.index), p.wide) << p.name << " " << p.index;
  // Going back must give the designed numbers exactly; rounding or offsets that add up from one
  // resize to the next would show here.
  window->resize(494, 359);
  for (const Place& p : places) EXPECT_EQ(placeOf(p.name, p.index), p.designed) << p.name << " " << p.index;
}

TEST_F(Builder, ALaterControlLiesOverAnEarlierOne) {
  // The shadow and the face of a favourite overlap; the face was made last.
  EXPECT_EQ(window->childAt(490, 30), control("Favorite", 17));
  // The upper favourite begins at y 24 and the lower one at y 21, so at y 22 only the lower one is
  // under the point.
  EXPECT_EQ(window->childAt(490, 22), control("Favorite", 16));
  // The line along the top of the bookmark list lies over the list.
  EXPECT_EQ(window->childAt(300, 65), control("Rectangle3"));
}

TEST_F(Builder, NamesIndexesStatesAndLooks) {
  EXPECT_EQ(control("Favorite", 17)->property("controlIndex").toInt(), 17);
  // Without an index the lookup must not settle for one of the three Favorites, which would hide a
  // forgotten index in the calling code.
  EXPECT_EQ(control("Favorite"), nullptr) << "an array member is no single control";
  // A control outside an array carries no index property at all, so code can tell it from a member
  // with index 0.
  EXPECT_FALSE(control("Bookmarks")->property("controlIndex").isValid());
  // For a list box, the row's count is its number of columns.
  EXPECT_EQ(qobject_cast<ListBox*>(control("Bookmarks"))->columnCount(), 2);

  EXPECT_FALSE(control("BevelButton1")->isVisible());
  EXPECT_TRUE(control("Bookmarks")->isVisible());
  EXPECT_FALSE(control("TabLink")->isEnabled());
  EXPECT_TRUE(control("StatusTXT")->isEnabled());

  auto* link = qobject_cast<QLabel*>(control("TabLink"));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->text(), QString::fromUtf8("Tab options\u2026"));
  EXPECT_TRUE(link->font().underline());
  // The designed colour is the enabled text's; disabled, the text is dimmed as the style dims it.
  EXPECT_EQ(link->palette().color(QPalette::Active, QPalette::WindowText), QColor(0x0000FF));
  // A fresh label supplies the expected colour, so the check holds under whatever style and
  // palette the tests run with.
  EXPECT_EQ(link->palette().color(QPalette::Disabled, QPalette::WindowText),
            QLabel().palette().color(QPalette::Disabled, QPalette::WindowText));
  // The row asks only for AlignRight; the text is also held to the top of its place, not centred
  // vertically as a plain QLabel would do.
  EXPECT_EQ(qobject_cast<QLabel*>(control("StatusTXT"))->alignment(), Qt::AlignRight | Qt::AlignTop);
  EXPECT_TRUE(qobject_cast<QLabel*>(control("StaticText12"))->wordWrap());
  EXPECT_EQ(qobject_cast<Rectangle*>(control("RoundBKG"))->FillColor(), QColor(0x5D5D5D));
  // The row only names the picture; a backdrop that is not null shows that the name led to a real
  // image.
  EXPECT_FALSE(qobject_cast<Canvas*>(control("Interbar"))->Backdrop().isNull());
  EXPECT_NE(qobject_cast<ProgressWheel*>(control("ProgressWheel1")), nullptr);
}

TEST_F(Builder, FontsAreTheirDesignedPixelSizes) {
  struct FontCase {
    const char* name;
    int index;
    int pixels;
    bool bold;
  };
  // The StatusTXT row gives neither size nor weight and so shows the defaults, 11 pixels and not
  // bold; the heart's row sets both.
  for (const FontCase& c : {FontCase{"StatusTXT", -1, 11, false}, FontCase{"Favorite", 18, 12, true}}) {
    const QFont f = control(c.name, c.index)->font();
    EXPECT_EQ(f.pixelSize(), c.pixels) << c.name;
    EXPECT_EQ(f.bold(), c.bold) << c.name;
    EXPECT_EQ(f.family(), "Liberation Sans") << c.name;
  }
}

TEST_F(Builder, EveryControlThatIsReadOrUsedHasAnAccessibleName) {
  struct Spoken {
    const char* name;
    int index;
    const char* spoken;
  };
  // The names come from two places: StatusTXT, StaticText12 and the hidden BevelButton1 are read
  // by their captions, the others by the accessible name in their row. For Favorite 18 that name
  // goes before its caption, which is only a heart sign.
  for (const Spoken& s : {Spoken{"Bookmarks", -1, "Bookmarks"}, Spoken{"Categories", -1, "Categories"},
                          Spoken{"StatusTXT", -1, "Loading"}, Spoken{"StaticText12", -1, "Auto retrieval"},
                          Spoken{"Favorite", 18, "Favourites"}, Spoken{"ProgressWheel1", -1, "Working"},
                          Spoken{"BevelButton1", -1, "Use small icons"}}) {
    EXPECT_EQ(spokenName(control(s.name, s.index)), QString::fromUtf8(s.spoken)) << s.name;
  }
  EXPECT_TRUE(spokenName(control("Rectangle3")).isEmpty()) << "a line says nothing";
}

// A control with a caption is read by the caption it shows, also after code changes it; a
// control without one by the name or help tag its row gives it.
TEST(BuilderNames, CaptionsAreReadAsTheyAreShownAfterEveryChange) {
  QWidget window;
  // Declared after the window, so it is destroyed first and never outlives the widgets it looks
  // up.
  WindowBuilder build(&window, {300, 200});
  build.add({
      {.name = "MainText", .kind = "StaticText", .place = {10, 10, 200, 20}, .text = "What?", .tip = "Heading"},
      {.name = "Link", .kind = "PushButton", .place = {10, 40, 100, 20}, .text = "Test Speed"},
      {.name = "GroupBox1", .kind = "GroupBox", .place = {10, 70, 200, 60}, .text = "Elements"},
      {.name = "Counter", .kind = "StaticText", .place = {10, 140, 100, 20}, .tip = "Page of the assistant"},
      {.name = "Play", .kind = "Canvas", .place = {120, 140, 16, 16}, .tip = "Play sound"},
  });
  // This row has both a caption and a help tag; the caption wins, so "Heading" is not what is
  // read.
  EXPECT_EQ(spokenName(build.control("MainText")), "What?");
  // The captions are changed through the plain Qt setters, with no call to the builder. A name
  // fixed when the row was built would now be out of date.
  build.control<QLabel>("MainText")->setText("Overwrite the file?");
  build.control<QPushButton>("Link")->setText("Abort");
  build.control<QGroupBox>("GroupBox1")->setTitle("Elements to Auto-Retrieve");
  EXPECT_EQ(spokenName(build.control("MainText")), "Overwrite the file?");
  EXPECT_EQ(spokenName(build.control("Link")), "Abort");
  EXPECT_EQ(spokenName(build.control("GroupBox1")), "Elements to Auto-Retrieve");
  // Captioned later: read by that caption; the help tag is its description.
  build.control<QLabel>("Counter")->setText("2 of 3");
  EXPECT_EQ(spokenName(build.control("Counter")), "2 of 3");
  // A painted control without a caption is named by its help tag.
  EXPECT_EQ(spokenName(build.control("Play")), "Play sound");
}

// The details window's tab panel: controls on pages, at window coordinates, growing with it.
TEST(BuilderPages, ControlsOnAPageShowWithItAndFollowThePanelsEdges) {
  QWidget window;
  WindowBuilder build(&window, {470, 355});
  // A page number counts from 0 in the order of the items, so page 2 is "Domain". The panel starts
  // at -14 and is 492 wide, reaching past both sides of the 470 wide window, yet the controls on
  // its pages are still given in window coordinates.
  build.add({
      {.name = "TabPanel1", .kind = "TabPanel", .place = {-14, 43, 492, 263}, .locks = L | T | B,
       .items = {"General", "Website", "Domain"}},
      {.name = "BMAddress", .kind = "EditField", .parent = "TabPanel1", .page = 0, .place = {15, 100, 438, 45},
       .locks = L | T | B, .multiline = true, .accessible = "Full Address"},
      {.name = "StaticText3", .kind = "StaticText", .parent = "TabPanel1", .page = 0, .place = {15, 152, 103, 20},
       .locks = B, .enabled = false, .text = "Tags:"},
      {.name = "Registered", .kind = "EditField", .parent = "TabPanel1", .page = 2, .place = {15, 100, 274, 20},
       .accessible = "Registered Domain Name"},
      {.name = "EditField4", .kind = "EditField", .parent = "TabPanel1", .page = 2, .place = {15, 152, 438, 138},
       .locks = L | T | B, .multiline = true, .font = "Monaco", .size = 10},
  });
  window.show();
  auto* panel = build.control<TabPanel>("TabPanel1");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->tabs(), QStringList({"General", "Website", "Domain"}));
  EXPECT_EQ(panel->Value(), 0);
  auto* address = build.control<QPlainTextEdit>("BMAddress");
  auto* whois = build.control<QPlainTextEdit>("EditField4");
  ASSERT_TRUE(address && whois);
  // The same kind gives a single-line QLineEdit here and a QPlainTextEdit for the rows marked
  // multiline, so code must ask for the matching class or get null.
  EXPECT_NE(build.control<QLineEdit>("Registered"), nullptr);
  // The row asks for "Monaco"; the builder puts another fixed-width family in its place but keeps
  // the size given.
  EXPECT_EQ(whois->font().family(), "DejaVu Sans Mono");
  EXPECT_EQ(whois->font().pixelSize(), 10);

  // Works for controls on a hidden page too, because mapping uses the geometry and not whether the
  // widget is showing.
  const auto place = [&](const char* name) {
    QWidget* w = build.control(name);
    return QRect(w->mapTo(&window, QPoint()), w->size());
  };
  EXPECT_EQ(place("BMAddress"), QRect(15, 100, 438, 45));
  // Registered is on a page that has not been in front yet; its place must be right before it is
  // first shown.
  EXPECT_EQ(place("Registered"), QRect(15, 100, 274, 20));
  EXPECT_TRUE(address->isVisible());
  EXPECT_FALSE(whois->isVisible());

  test::input::clickTab(panel, 2);
  EXPECT_EQ(panel->Value(), 2);
  EXPECT_FALSE(address->isVisible());
  EXPECT_TRUE(whois->isVisible());
  EXPECT_TRUE(whois->isVisibleTo(&window));

  // BMAddress is locked top and bottom and grows, 45 + 145 = 190, though its page is hidden by
  // now. StaticText3 is locked to the bottom only and moves, 152 + 145 = 297. EditField4 grows to
  // 138 + 145 = 283, and Registered, without locks, stays.
  window.resize(470, 500);  // 145 taller
  EXPECT_EQ(place("BMAddress"), QRect(15, 100, 438, 190));
  EXPECT_EQ(place("StaticText3"), QRect(15, 297, 103, 20));
  EXPECT_EQ(place("EditField4"), QRect(15, 152, 438, 283));
  EXPECT_EQ(place("Registered"), QRect(15, 100, 274, 20));
}

TEST(BuilderPages, APagePanelShowsOnePageAtATime) {
  QWidget window;
  WindowBuilder build(&window, {500, 350});
  // For a page panel the count is its number of pages, here 0 to 4. Header names no page and is
  // visible while the check box on page 4 is still hidden.
  build.add({
      {.name = "PrefPanel", .kind = "PagePanel", .place = {0, 0, 500, 310}, .count = 5},
      {.name = "CheckBox1", .kind = "CheckBox", .parent = "PrefPanel", .page = 4, .place = {20, 40, 200, 20},
       .value = true, .text = "On the last page"},
      {.name = "Header", .kind = "StaticText", .parent = "PrefPanel", .place = {20, 10, 200, 20}, .text = "Always"},
  });
  window.show();
  auto* panel = build.control<PagePanel>("PrefPanel");
  auto* box = build.control<QCheckBox>("CheckBox1");
  ASSERT_TRUE(panel && box);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(spokenName(box), "On the last page");
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(build.control("Header")->isVisible());
  panel->setValue(4);
  EXPECT_TRUE(box->isVisible());
  // A page out of range is ignored, neither clamped nor wrapped: the panel stays on 4.
  panel->setValue(9);  // no such page
  EXPECT_EQ(panel->Value(), 4);
  EXPECT_EQ(QRect(box->mapTo(&window, QPoint()), box->size()), QRect(20, 40, 200, 20));
}

namespace {
// Has no Q_OBJECT of its own, so qobject_cast cannot tell it from a QPushButton; the test finds it
// with dynamic_cast.
class Switch : public QPushButton {
 public:
  using QPushButton::QPushButton;
};
}  // namespace

TEST(BuilderKinds, OwnClassesComeFromAFactoryOrAReadyWidget) {
  QWidget window;
  // The factory is entered in lower case while the row says "Switchex", so the kind has to be
  // matched without regard to capitals.
  WindowBuilder build(&window, {300, 200}, {{"switchex", make<Switch>()}});
  auto* ready = new QLabel("ready");
  build.add({.name = "Dryswitch", .kind = "Switchex", .place = {10, 10, 45, 19}, .accessible = "Auto retrieval"});
  // A row's own make function goes before its kind: the result is a check box, although the kind
  // says Canvas.
  build.add({.name = "Own", .kind = "Canvas", .place = {10, 40, 30, 30},
             .make = [](QWidget* parent) -> QWidget* { return new QCheckBox(parent); }});
  // A ready widget is treated like a made one: it gets the row's place and its text, so "ready"
  // becomes "Given". It also gets the window as its parent, which from then on deletes it.
  build.add({.name = "Ready", .kind = "StaticText", .place = {10, 80, 100, 20}, .text = "Given"}, ready);
  build.add({.name = "Odd", .kind = "NoSuchKind", .place = {10, 110, 10, 10}});
  // For a menu the value is the index of the chosen item, counted from 0, so 1 selects "Other".
  build.add({.name = "Menu", .kind = "PopupMenu", .place = {10, 130, 120, 20}, .value = 1,
             .items = {"Current Category", "Other"}, .accessible = "Saves in"});

  EXPECT_NE(dynamic_cast<Switch*>(build.control("Dryswitch")), nullptr);
  EXPECT_NE(build.control<QCheckBox>("Own"), nullptr);
  EXPECT_EQ(build.control("Ready"), ready);
  EXPECT_EQ(ready->parentWidget(), &window);
  EXPECT_EQ(ready->text(), "Given");
  EXPECT_EQ(ready->geometry(), QRect(10, 80, 100, 20));
  EXPECT_NE(build.control("Odd"), nullptr) << "an unknown kind still holds its place";
  auto* menu = build.control<QComboBox>("Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->currentText(), "Other");
  EXPECT_EQ(menu->accessibleName(), "Saves in");
}

TEST(ProgressWheelTurns, OnlyWhileShown) {
  QWidget window;
  auto* wheel = new ProgressWheel(&window);
  wheel->setGeometry(0, 0, 16, 16);
  window.show();
  const int first = wheel->step();
  // Waiting runs the event loop, without which the wheel's step could not advance. It returns at
  // the first change, so the long limit costs time only on failure.
  EXPECT_TRUE(QTest::qWaitFor([&] { return wheel->step() != first; }, test::kHangMs));
  EXPECT_TRUE(wheel->turning());
  wheel->hide();
  // Checked straight after hide(), with no events processed in between: the wheel has to stop in
  // the hiding itself.
  EXPECT_FALSE(wheel->turning());
  const int stopped = wheel->step();
  // Two ticks' time: a wheel that kept turning would have moved.
  EXPECT_FALSE(QTest::qWaitFor([&] { return wheel->step() != stopped; }, 200));
}

// A name or title from a file or the network is laid out as its characters, as a plain label
// lays it out, not as the markup it may hold; later texts too.
TEST(BuilderKinds, AStaticTextShowsMarkupAsItsCharacters) {
  QWidget window;
  WindowBuilder build(&window, {300, 100});
  // add() returns the control it made, so no lookup by name is needed.
  auto* label = static_cast<QLabel*>(
      build.add({.name = "Name", .kind = "StaticText", .place = {10, 10, 280, 20}, .text = "<b>x</b>"}));
  // The first text repeats the row's own; the others arrive after building, when a label left on
  // automatic format would take them for markup.
  for (const QString text :
       {"<b>x</b>", R"(<img src="/nonexistent.png" width="200">)", R"(<a href="http://x.example/">y</a>)"}) {
    label->setText(text);
    // Two reference labels share the tested label's font and alignment, so the text format is the
    // only thing left that can make their sizes differ.
    QLabel plain(text);
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(label->font());
    plain.setAlignment(label->alignment());
    QLabel markup(text);
    markup.setTextFormat(Qt::RichText);
    markup.setFont(label->font());
    markup.setAlignment(label->alignment());
    // Guards the next check: if both formats gave the same size, a match with the plain label
    // would prove nothing.
    ASSERT_NE(plain.sizeHint(), markup.sizeHint()) << text.toStdString();
    EXPECT_EQ(label->sizeHint(), plain.sizeHint()) << text.toStdString();
  }
}
