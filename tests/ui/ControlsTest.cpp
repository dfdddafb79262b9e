/*
 * Drives the window's small custom controls with simulated mouse, keyboard and screen reader
 * actions, then checks their state, signals, drawn pixels and accessibility data. Most tests put a
 * control in a plain visible window, after a fixture has reset the application state and set up
 * the preference catalog. Where a control reacts over several turns of the event loop, the test
 * spins until the expected state appears instead of reading it straight after the input. The tab
 * press test needs the real main window and its views, so its fixture starts the whole program.
 */
#include "app/App.h"
#include "platform/Fonts.h"
#include "prefs/Cache.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/ChromeKinds.h"
#include "ui/chrome/Iconbox.h"
#include "ui/chrome/Lock.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/Note.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Revertlet.h"
#include "ui/chrome/Swatch.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Tablet.h"
#include "ui/chrome/Undertab.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zol;
using test::spinUntil;

namespace {

// The built program's own pictures, and the preference catalog with its defaults.
class Controls : public ::testing::Test {
 protected:
  // Order matters: the resource path is set after the reset, on the state the test will use, and
  // the window is shown last, once pictures and preferences are in place.
  void SetUp() override {
    App::reset();
    App::get().Resources = test::builtProgram("Resources");
    Cache::Setup();
    window.resize(400, 200);
    window.show();
  }
  void TearDown() override { App::reset(); }

  // Writes straight into the live catalog entry. The result of the lookup is dereferenced without
  // a check, so the key has to be one the catalog holds. Write before building the control that
  // reads the preference.
  static void setPref(const char* key, const QVariant& value) { (*Cache::Masterprefs()->Find(key))->Value = value; }

  // Owns the controls the tests create with new. It is a fixture member, so it and those children
  // are destroyed after TearDown has already reset the application. Controls declared on a test's
  // stack go first and detach themselves from it.
  QWidget window;
};

// The pictures a control showed, in order, each once.
class Frames : public QObject {
 public:
  // Recording starts at construction and stops when this object is destroyed, since Qt then drops
  // the filter. Build it after the switch has settled, or leftover paints end up in the list. The
  // switch is not owned.
  explicit Frames(Switchex* s) : switch_(s) { s->installEventFilter(this); }
  QStringList seen;

 protected:
  // A filter runs before the switch receives the event, so the frame read here is the one about to
  // be drawn. Only a repeat of the last entry is skipped: paints of 1, 1, 2, 1 are recorded as 1,
  // 2, 1. A step that gets no paint of its own is not recorded.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && (seen.isEmpty() || seen.last() != switch_->shownFrame())) {
      seen << switch_->shownFrame();
    }
    // False passes the event on; returning true would keep the switch from painting.
    return false;
  }

 private:
  Switchex* switch_;
};

// Alpha runs from 0, which gives the under colour, to 255, which gives the over colour. Division
// truncates: 100 under 255 at alpha 51 is (20400 + 13005) / 255 = 131. The result is opaque.
QColor blend(const QColor& under, const QColor& over, int alpha) {
  const auto mix = [alpha](int a, int b) { return (a * (255 - alpha) + b * alpha) / 255; };
  return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
}

}  // namespace

TEST_F(Controls, TabPictureFollowsTheLightnessOfItsColour) {
  QImage square(9, 9, QImage::Format_Grayscale8);
  square.fill(0);  // an icon that covers its whole square
  // The expected lux values fit red + 1.5 * green + blue, truncated: 0x555F70 is 85 + 142.5 + 112
  // = 339.5, so 339. The last four rows straddle the two limits by one step of a single channel:
  // 570 is still level 0 and 571 is level 1, 770 is still level 1 and 771 is level 2. Level 0
  // takes white ink, the others dark grey, and level 2 alone takes the strong gloss.
  struct Case {
    QColor colour;
    bool selected;
    int lux;
    int level;
    QColor ink;
    bool strongGloss;
  } cases[] = {
      {QColor(0x555F70), true, 339, 0, Qt::white, false},  // the default active tab
      {QColor(0xEEEEEE), false, 833, 2, QColor(0x444444), true},  // the default inactive tab
      {QColor(0xFFFFFF), false, 892, 2, QColor(0x444444), true},
      {QColor(100, 200, 170), true, 570, 0, Qt::white, false},
      {QColor(100, 200, 171), true, 571, 1, QColor(0x444444), false},
      {QColor(215, 200, 255), true, 770, 1, QColor(0x444444), false},
      {QColor(216, 200, 255), true, 771, 2, QColor(0x444444), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour.name().toStdString());
    // The key has to match the Selected flag set below, as active and inactive tabs read different
    // preferences. It is written before the tab is assembled, because the picture is composed from
    // the stored colour.
    setPref(c.selected ? "QVActiveTabColor" : "QVInactiveTabColor", Cache::Text(c.colour));
    Tablet tab(&window);
    // Any index but 0 would do for a visible tab; 0 marks the template, whose backdrop stays
    // empty.
    tab.setProperty("controlIndex", 1);
    tab.Text = "DOWNLOADS";
    tab.Icon = square;
    tab.Selected = c.selected;
    tab.Assemble();
    EXPECT_EQ(Tablet::Lux(c.colour), c.lux);
    EXPECT_EQ(tab.Luxlevel, c.level);
    EXPECT_EQ(tab.Ink, c.ink);
    // The measured advance is truncated before the fixed 51 pixels are added, so a caption 80.7
    // wide gives a tab of 131. Measuring here instead of storing a number keeps the test
    // independent of how the installed font is drawn.
    const int caption = int(QFontMetricsF(platform::font("Verdana", 9, true)).horizontalAdvance("DOWNLOADS"));
    EXPECT_EQ(tab.Tabwidth, caption + 51);
    EXPECT_EQ(tab.width(), tab.Tabwidth);
    EXPECT_EQ(tab.Tabix.size(), QSize(tab.Tabwidth, 18));
    // Equal cache keys mean that the backdrop shares the very image held in Tabix, not just a copy
    // with the same pixels.
    EXPECT_EQ(tab.Backdrop().cacheKey(), tab.Tabix.cacheKey());

    const QImage& glossShape = c.strongGloss ? Pictures::tab_glossx2() : Pictures::tab_gloss();
    // The gloss picture is a mask in which darker means more opaque: a grey of 200 gives alpha 55.
    // The mask's corner pixel stands in for the top row, which is compared at column 10 of the
    // tab, clear of the sloped end.
    const int glossAlpha = 255 - qGray(glossShape.pixel(0, 0));
    const QImage& tabix = tab.Tabix;
    EXPECT_EQ(QColor(tabix.pixel(11, 10)).rgb(), c.ink.rgb()) << "the icon in the caption colour";
    const QColor top = QColor(tabix.pixel(10, 0));
    const QColor glossed = blend(c.colour, Qt::white, glossAlpha);
    // Two steps of slack absorb rounding differences between this integer blend and the painted
    // result.
    EXPECT_NEAR(top.red(), glossed.red(), 2);
    EXPECT_NEAR(top.blue(), glossed.blue(), 2);
    EXPECT_EQ(QColor(tabix.pixel(5, 14)).rgb(), c.colour.rgb()) << "below the gloss, the tab colour";
    EXPECT_EQ(QColor(tabix.pixel(0, 12)).rgb(), QColor(Qt::black).rgb()) << "the left border";
    EXPECT_EQ(qAlpha(tabix.pixel(5, 12)), 255) << "inside the shape";
    EXPECT_EQ(qAlpha(tabix.pixel(tab.Tabwidth - 1, 0)), 0) << "the slope of the right end";
  }
}

TEST_F(Controls, TheTemplateTabShowsNothing) {
  Tablet tab(&window);
  tab.setProperty("controlIndex", 0);
  tab.Assemble();
  // The template still composes its picture; what index 0 changes is that Backdrop hands out
  // nothing to draw.
  EXPECT_FALSE(tab.Tabix.isNull());
  EXPECT_TRUE(tab.Backdrop().isNull());
}

TEST_F(Controls, SwitchShowsItsFramesInTheDirectionOfTheChange) {
  Switchex* toggle = new Switchex(&window);
  toggle->show();
  EXPECT_EQ(toggle->shownFrame(), "switch_on.png");  // opens on, whatever its value
  EXPECT_FALSE(toggle->Value());
  const QStringList on = {"switch_1.png", "switch_2.png", "switch_3.png", "switch_4.png", "switch_5.png",
                          "switch_on.png"};
  const QStringList off = {"switch_5.png", "switch_4.png", "switch_3.png", "switch_2.png", "switch_1.png",
                           "switch_off.png"};
  // The last two rows show that writing a value raises the signal and plays the whole run of
  // frames. With true written to a switch that is already on, the run still starts again from
  // switch_1.
  struct Case {
    const char* what;
    bool before;
    std::function<void()> act;
    bool raised;
    QStringList frames;
  } cases[] = {
      {"click on an off switch", false, [&] { test::input::click(toggle); }, true, on},
      {"click on an on switch", true, [&] { test::input::click(toggle); }, false, off},
      {"Value true on an on switch", true, [&] { toggle->setValue(true); }, true, on},
      {"Value false on an on switch", true, [&] { toggle->setValue(false); }, false, off},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The starting value is written and pending events are run before the signal and the frame
    // recorder are attached, so the setup's own signal and paints are not counted.
    toggle->setValue(c.before);
    QApplication::processEvents();
    QStringList raised;
    auto link = QObject::connect(toggle, &Switchex::Switched, [&](bool v) {
      // Raised before the switch moves: it still reads its old state.
      raised << QString("%1 while %2").arg(v).arg(toggle->Value());
    });
    Frames frames(toggle);
    c.act();
    // The outcome of the wait is not tested here, because a run that stops short shows up in the
    // comparison of frames below.
    spinUntil([&] { return !frames.seen.isEmpty() && frames.seen.last() == c.frames.last(); });
    // The handler refers to the list of this round, so it has to be gone before the list is. The
    // switch itself lives on into the next round.
    QObject::disconnect(link);
    // A list of one entry also proves that the signal came exactly once. A click on an off switch
    // has to report true while Value still reads false.
    EXPECT_EQ(raised, QStringList{QString("%1 while %2").arg(c.raised).arg(c.before)});
    EXPECT_EQ(frames.seen, c.frames);
    EXPECT_EQ(toggle->Value(), c.raised);
  }
}

// A click flips the switch from the event loop, a frame a turn; a value written meanwhile (the
// preferences' Cancel, a stored value read again) ends that flip, and the written state holds.
TEST_F(Controls, AValueWrittenWhileAClickFlipsTheSwitchHolds) {
  Switchex* toggle = new Switchex(&window);
  toggle->show();
  // Writing false must cancel the flip towards on; writing true must leave the switch on without
  // the remaining steps disturbing it.
  for (const bool written : {false, true}) {
    SCOPED_TRACE(written);
    toggle->setValue(false);
    test::input::click(toggle);  // on its way to on
    // Without this the test would prove nothing: had the click already finished, there would be no
    // flip for the write to interrupt.
    ASSERT_NE(toggle->shownFrame(), "switch_on.png") << "the flip is under way";
    toggle->setValue(written);
    QObject guard;
    bool settled = false;
    // Waits 100 ms so that any step still queued from the click has time to run and spoil the
    // result. The guard object is the timer's context, so the callback cannot touch the local flag
    // once the round is over.
    QTimer::singleShot(100, &guard, [&] { settled = true; });
    test::spinUntil([&] { return settled; });
    EXPECT_EQ(toggle->Value(), written);
    EXPECT_EQ(toggle->shownFrame(), written ? "switch_on.png" : "switch_off.png");
  }
  // Then a click flips it again.
  test::input::click(toggle);
  // The last round wrote true, so the switch is on here and this click has to take it to off.
  EXPECT_TRUE(test::spinUntil([&] { return !toggle->Value() && toggle->shownFrame() == "switch_off.png"; }));
}

TEST_F(Controls, SwitchTakesTabAndSpaceAndTellsScreenReadersItsState) {
  Switchex* toggle = new Switchex(&window);
  toggle->setAccessibleName("Auto retrieval");
  toggle->show();
  toggle->setValue(false);
  // Qt's accessibility cache owns the interface, so it is not deleted here. It stays valid while
  // the control lives, and state() is asked afresh after each change.
  QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(toggle);
  ASSERT_NE(spoken, nullptr);
  EXPECT_EQ(spoken->role(), QAccessible::CheckBox);
  EXPECT_EQ(spoken->text(QAccessible::Name), "Auto retrieval");
  EXPECT_FALSE(spoken->state().checked);
  spoken->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(test::spinUntil([&] { return toggle->Value(); })) << "flipped as a click flips it";
  EXPECT_TRUE(spoken->state().checked);
  // Tab reaches it, Space flips it as a click does.
  test::input::activateAsWindowManager(toggle);
  // Activating the window may already have given the switch the focus. Pressing Tab in that case
  // would move the focus off it.
  if (toggle->window()->focusWidget() != toggle) test::input::key(toggle, Qt::Key_Tab);
  ASSERT_EQ(toggle->window()->focusWidget(), toggle);
  test::input::key(toggle, Qt::Key_Space);
  EXPECT_TRUE(test::spinUntil([&] { return !toggle->Value(); }));
  // With this policy the switch shows no context menu and does not leave the request to its parent
  // either, as NoContextMenu would.
  EXPECT_EQ(toggle->contextMenuPolicy(), Qt::PreventContextMenu);
}

// A pop-up menu is read by the name its row gives it followed by its choice, with its choice as
// the value; one with no name is read by its choice. A screen reader's press opens and closes it.
TEST_F(Controls, PopUpMenuIsReadByItsNameWithItsChoiceAsTheValue) {
  // Builds the menus from rows, as a window's layout does, because the name a screen reader hears
  // comes from the row's accessible text. The row's value counts from zero, so 1 selects Firefox.
  WindowBuilder build(&window, {400, 200}, chromeKinds());
  auto* named = qobject_cast<QComboBox*>(build.add(Row{.name = "PopupMenu1", .kind = "PopupMenu",
                                                       .place = {10, 10, 124, 20}, .value = 1,
                                                       .items = {"Safari", "Firefox"}, .accessible = "Browser"}));
  auto* unnamed = qobject_cast<QComboBox*>(
      build.add(Row{.name = "PopupMenu2", .kind = "PopupMenu", .place = {10, 40, 124, 20}, .items = {"Macintosh"}}));
  ASSERT_NE(named, nullptr);
  ASSERT_NE(unnamed, nullptr);
  QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(named);
  ASSERT_NE(spoken, nullptr);
  EXPECT_EQ(spoken->role(), QAccessible::ComboBox);
  EXPECT_EQ(spoken->text(QAccessible::Name), "Browser: Firefox");
  EXPECT_EQ(spoken->text(QAccessible::Value), "Firefox");
  test::input::click(named);
  EXPECT_TRUE(test::spinUntil([&] { return named->view()->isVisible(); }));
  // The keys go to the open list, not to the closed box. Up moves from Firefox at index 1 to
  // Safari at index 0, and Return takes it and closes the list.
  test::input::key(named->view(), Qt::Key_Up);
  test::input::key(named->view(), Qt::Key_Return);
  EXPECT_TRUE(test::spinUntil([&] { return !named->view()->isVisible(); }));
  EXPECT_EQ(spoken->text(QAccessible::Value), "Safari") << "the value follows the choice";
  EXPECT_EQ(spoken->text(QAccessible::Name), "Browser: Safari");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(unnamed)->text(QAccessible::Name), "Macintosh");

  ASSERT_TRUE(spoken->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
  // The same action is sent twice: the first opens the list and the second closes it. Each waits
  // for the list to change before the expanded state is read.
  spoken->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
  EXPECT_TRUE(test::spinUntil([&] { return named->view()->isVisible(); }));
  EXPECT_TRUE(spoken->state().expanded);
  spoken->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
  EXPECT_TRUE(test::spinUntil([&] { return !named->view()->isVisible(); }));
  EXPECT_FALSE(spoken->state().expanded);
}

TEST_F(Controls, LinkClicksOnlyWhenReleasedInsideItsBox) {
  PrefsLink* link = new PrefsLink(&window);
  link->setText("Tab options\u2026");
  link->setGeometry(10, 2, 78, 13);
  link->show();
  // Release points are relative to the link, which is 78 by 13. Both far edges are included, so
  // (78, 13) clicks although Qt's own rectangle test would end at (77, 12), while (79, 5) does
  // not.
  struct Case {
    QPoint release;
    bool clicks;
  } cases[] = {
      {{10, 5}, true}, {{0, 0}, true}, {{78, 13}, true},  // the right and bottom edges count as inside
      {{79, 5}, false}, {{-1, 5}, false}, {{40, 14}, false}, {{40, -2}, false},
  };
  for (const Case& c : cases) {
    int clicked = 0;
    auto connection = QObject::connect(link, &PrefsLink::Clicked, [&] { ++clicked; });
    // Set again in each round, so the check that the colour returns does not lean on the round
    // before. The press turns the text red, and the release has to restore blue whether or not it
    // counted as a click.
    link->setTextColor(QColor(0x0000FF));
    test::input::hover(link, QPoint(5, 5));
    test::input::press(link, QPoint(5, 5));
    EXPECT_EQ(link->textColor(), QColor(0xFF0000));
    test::input::release(link, c.release);
    QObject::disconnect(connection);
    EXPECT_EQ(clicked, c.clicks ? 1 : 0) << c.release.x() << "," << c.release.y();
    EXPECT_EQ(link->textColor(), QColor(0x0000FF)) << "the colour comes back " << c.release.x() << "," << c.release.y();
  }
  // Enabled it shows the pointing hand; disabled, the standard cursor.
  test::input::hover(link, QPoint(5, 5));
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  PrefsLink off(&window);
  off.setEnabled(false);
  off.setGeometry(10, 150, 50, 13);
  off.show();
  test::input::hover(&off, QPoint(5, 5));
  EXPECT_EQ(off.cursor().shape(), Qt::ArrowCursor);
  QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(link);
  EXPECT_EQ(spoken->role(), QAccessible::Link);
  EXPECT_EQ(spoken->text(QAccessible::Name), QString("Tab options\u2026"));
}

TEST_F(Controls, RevertArrowClicksWhereverThePressIsReleased) {
  Revertlet* arrow = new Revertlet(&window);
  arrow->setGeometry(10, 10, 14, 14);
  arrow->show();
  EXPECT_FALSE(arrow->Backdrop().isNull());
  int clicked = 0;
  QObject::connect(arrow, &Revertlet::Clicked, [&] { ++clicked; });
  test::input::press(arrow, QPoint(5, 5));
  // The point lies far outside the 14 by 14 arrow and still counts, unlike the link, which ignores
  // a release outside its box.
  test::input::release(arrow, QPoint(200, 90));
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(arrow)->role(), QAccessible::Button);
  // The test never sets this name, so it comes from the control itself.
  EXPECT_EQ(arrow->accessibleName(), "Revert to Default");
}

TEST_F(Controls, SwatchKeepsItsColourWhenTheChooserIsCancelled) {
  Swatch* swatch = new Swatch(&window);
  swatch->setGeometry(10, 10, 40, 22);
  swatch->show();
  swatch->setHue(QColor(0x336699));
  // Order matters: the cancelled round has to come first, as it expects the colour set above, and
  // the accepted round replaces it.
  struct Case {
    bool accept;
    QColor result;
  } cases[] = {{false, QColor(0x336699)}, {true, QColor(0xCC0000)}};
  for (const Case& c : cases) {
    int clicked = 0;
    auto link = QObject::connect(swatch, &Swatch::Clicked, [&] { ++clicked; });
    QString title;
    // Armed before the click, because the chooser is modal and the click does not return until it
    // closes; the callback runs inside that wait. If no chooser is up, the title stays empty and
    // the check below fails.
    QTimer::singleShot(50, [&] {
      auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      if (!chooser) return;
      title = chooser->windowTitle();
      // The same new colour is picked in both rounds, so the cancelled one shows that a picked
      // colour is discarded.
      chooser->setCurrentColor(QColor(0xCC0000));
      auto* buttons = chooser->findChild<QDialogButtonBox*>();
      test::input::click(buttons->button(c.accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel));
    });
    test::input::click(swatch);
    QObject::disconnect(link);
    EXPECT_EQ(title, "Select a color");
    EXPECT_EQ(swatch->Hue(), c.result);
    // The signal comes once in either round, so a listener cannot take it to mean that the colour
    // changed.
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(swatch->isDown());
    EXPECT_EQ(swatch->icon().pixmap(30, 12).toImage().pixelColor(15, 6), c.result) << "the chip shows the colour";
  }
}

TEST_F(Controls, StripRaisesChangedOnEveryWrite) {
  Undertab strip(&window);
  QList<QColor> changes;
  QObject::connect(&strip, &Undertab::Changed, [&](const QColor& c) { changes << c; });
  // The second write repeats the colour on purpose: equal values are not filtered out, and both
  // writes reach the listener.
  strip.setKolor(QColor(0x555F70));
  strip.setKolor(QColor(0x555F70));
  EXPECT_EQ(changes, (QList<QColor>{QColor(0x555F70), QColor(0x555F70)}));
  EXPECT_EQ(strip.FillColor(), QColor(0x555F70));
}

TEST_F(Controls, EveryKindComesFromTheLayoutTable) {
  WindowBuilder build(&window, {400, 200}, chromeKinds());
  build.add({
      {.name = "Gear", .kind = "NewMenu"},
      {.name = "Tabbed", .index = 1, .kind = "Tablet", .place = {10, 3, 100, 18}},
      {.name = "Revertlet1", .kind = "Revertlet", .place = {10, 30, 14, 14}, .tip = "Revert to Default"},
      {.name = "Lock1", .kind = "Lock", .place = {30, 30, 12, 13}, .tip = "This property is read-only"},
      {.name = "Note1", .kind = "Note", .place = {50, 30, 18, 18}},
      {.name = "Swatch4", .kind = "Swatch", .place = {70, 30, 40, 22}, .accessible = "Active tab colour"},
      {.name = "TabLink", .kind = "PrefsLink", .place = {10, 60, 78, 13}, .text = "Tab options\u2026",
       .underline = true, .color = QColor(0x0000FF)},
      {.name = "Iconbox1", .kind = "Iconbox", .place = {120, 30, 22, 22}},
      {.name = "Dryswitch", .kind = "Switchex", .place = {150, 30, 45, 19}, .accessible = "Auto retrieval"},
      {.name = "RoundBKG", .kind = "Undertab", .place = {0, 80, 400, 22}, .fill = QColor(0x5D5D5D)},
  });
  EXPECT_NE(build.control<NewMenu>("Gear"), nullptr);
  EXPECT_FALSE(build.control("Gear")->isVisible());
  EXPECT_NE(build.control<Tablet>("Tabbed", 1), nullptr);
  EXPECT_NE(build.control<Revertlet>("Revertlet1"), nullptr);
  EXPECT_FALSE(build.control<Lock>("Lock1")->Backdrop().isNull());
  // This row gives a tip but no accessible text, and the tip becomes the spoken name. The swatch
  // below has accessible text, and that is used.
  EXPECT_EQ(build.control("Lock1")->accessibleName(), "This property is read-only");
  EXPECT_FALSE(build.control<Note>("Note1")->Backdrop().isNull());
  EXPECT_EQ(build.control("Swatch4")->accessibleName(), "Active tab colour");
  EXPECT_EQ(build.control<PrefsLink>("TabLink")->textColor(), QColor(0x0000FF));
  EXPECT_NE(build.control<Switchex>("Dryswitch"), nullptr);
  EXPECT_EQ(build.control<Undertab>("RoundBKG")->FillColor(), QColor(0x5D5D5D));

  auto* box = build.control<Iconbox>("Iconbox1");
  ASSERT_NE(box, nullptr);
  // Places are relative to the box. The strike starts hidden over the icon: it covers 1 to 20 on
  // both axes, around the icon's 3 to 18.
  struct Inner {
    const char* name;
    QRect place;
    bool visible;
  } inner[] = {{"Rectangle1", {0, 0, 22, 22}, true}, {"Icon", {3, 3, 16, 16}, true}, {"Strike", {1, 1, 20, 20}, false}};
  for (const Inner& i : inner) {
    QWidget* w = findControl(box, i.name);
    ASSERT_NE(w, nullptr) << i.name;
    EXPECT_EQ(QRect(w->mapTo(box, QPoint()), w->size()), i.place) << i.name;
    // Asks whether the part would show if the box did, so the answer does not depend on whether
    // the box or its window is visible at this moment.
    EXPECT_EQ(w->isVisibleTo(box), i.visible) << i.name;
  }
  EXPECT_EQ(box->Icon(), findControl(box, "Icon"));
  EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
}

namespace {
class TabPress : public ::testing::Test {
 protected:
  // If the program fails to start, the fatal check ends the setup and the test body is not run.
  // Bookmarks is made the active view so that a switch to the downloads can be seen.
  void SetUp() override {
    ASSERT_TRUE(program.start());
    Tabs::Swap("Bookmarks");
  }
  test::Program program;
};
}  // namespace

TEST_F(TabPress, APressOnAnotherViewsTabSwitchesToIt) {
  // Of the three presses only the first may switch. A tab already marked selected leaves the view
  // alone, and so does the template at index 0, although it carries the same caption.
  struct Case {
    int index;
    bool selected;
    const char* active;
  } cases[] = {{1, false, "DOWNLOADS"}, {1, true, "Bookmarks"}, {0, false, "Bookmarks"}};
  for (const Case& c : cases) {
    // Repeated in each round, since the first one leaves the downloads view active.
    Tabs::Swap("Bookmarks");
    Tablet tab(&Main::get());
    tab.setProperty("controlIndex", c.index);
    tab.Text = "DOWNLOADS";
    tab.Selected = c.selected;
    tab.Assemble();
    tab.show();
    test::input::press(&tab, QPoint(5, 5));
    test::input::release(&tab, QPoint(5, 5));
    EXPECT_EQ(Tabs::Active(), c.active) << c.index << " " << c.selected;
  }
  Tabs::Swap("Bookmarks");
  Tablet tab(&Main::get());
  tab.setProperty("controlIndex", 2);
  tab.Text = "DOWNLOADS";
  tab.Assemble();
  QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&tab);
  EXPECT_EQ(spoken->role(), QAccessible::PageTab);
  // The spoken name is in ordinary case although the caption is set in capitals.
  EXPECT_EQ(spoken->text(QAccessible::Name), "Downloads");
  EXPECT_FALSE(spoken->state().selected);
  // A screen reader's press has to switch the view just as a mouse press does, with no pointer
  // event involved.
  spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(Tabs::isDownloads(Tabs::Active()));
}
