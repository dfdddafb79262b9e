// The Appearance section's Window, Listbox and Tabs pages: most options act on the main
// window as they are edited, through the store's live update.

#include "prefs/Cache.h"
#include "ui/chrome/ControlRoutines.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/Revertlet.h"
#include "ui/chrome/Swatch.h"
#include "ui/chrome/UpDownArrows.h"
#include "ui/main/Main.h"
#include "ui/prefs/CacheBinding.h"
#include "ui/prefs/SettingsPanes.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>

namespace zol {


namespace {

// Wires the controls of three preference pages to handlers that pass the edited control itself to
// Cache::Prefsupdate, so the control's current state is what the store has to work from.
// attachAppearance makes the connections and gives the first values to the transparency label, the
// frame fields' enabled state and the tab list headings. Typed numbers are brought into range when
// their field loses focus, before they are handed on, while arrows, swatches, checkboxes and the
// slider act at once. The font button has no value but its caption, which the font menu's action
// writes before storing.
QSize screenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen, 1024 by 768 stands in, so the position limits in frameField still have
  // numbers to work with.
  return screen ? screen->geometry().size() : QSize(1024, 768);
}

}  // namespace

// Needs the controls of all three pages to exist already. Call it once per window: Qt would add
// every connection a second time, and each handler would then run twice for one edit.
void Settings::attachAppearance() {
  // Window page.
  connect(Revertlet19, &Revertlet::Clicked, this, &Settings::Revertlet19_Clicked);
  // toggled is emitted for changes made by code as well as by the user, so a box that is set
  // elsewhere also goes through its handler.
  connect(CtrlLiveresize, &QCheckBox::toggled, this, &Settings::CtrlLiveresize_Action);
  connect(CtrlRemember, &QRadioButton::toggled, this, &Settings::CtrlRemember_Action);
  connect(CtrlForget, &QRadioButton::toggled, this, &Settings::CtrlForget_Action);
  // The frame fields take part exactly while "Always Use this:" is on, from the start.
  frameFieldsFollow(CtrlForget->isChecked());
  panes::onLostFocus(WinTop, [this] { WinTop_LostFocus(); });
  panes::onLostFocus(WinLeft, [this] { WinLeft_LostFocus(); });
  panes::onLostFocus(WinWidth, [this] { WinWidth_LostFocus(); });
  panes::onLostFocus(WinHeight, [this] { WinHeight_LostFocus(); });
  connect(BevelButton12, &QPushButton::clicked, this, &Settings::BevelButton12_Action);
  // The slider emits valueChanged only when its value changes, so without this call the percentage
  // label would stay unset until the first move.
  Transparency_Open();
  panes::hook(Transparency, [this](QEvent* e) {
    if (e->type() != QEvent::MouseButtonPress) return false;
    const auto* mouse = static_cast<QMouseEvent*>(e);
    if (mouse->button() != Qt::LeftButton) return false;
    return Transparency_MouseDown(int(mouse->position().x()), int(mouse->position().y()));
  });
  connect(Transparency, &QSlider::valueChanged, this, &Settings::Transparency_ValueChanged);

  // Listbox page.
  connect(Swatch1, &Swatch::Clicked, this, &Settings::Swatch1_Clicked);
  connect(Swatch2, &Swatch::Clicked, this, &Settings::Swatch2_Clicked);
  connect(Swatch3, &Swatch::Clicked, this, &Settings::Swatch3_Clicked);
  connect(Swatch6, &Swatch::Clicked, this, &Settings::Swatch6_Clicked);
  connect(RowDisplay, &QCheckBox::toggled, this, &Settings::RowDisplay_Action);
  panes::onLostFocus(editfield99, [this] { editfield99_LostFocus(); });
  panes::onLostFocus(BookmarkSize, [this] { BookmarkSize_LostFocus(); });
  ControlRoutines::Shrink(UpDownArrows13);
  connect(UpDownArrows13, &UpDownArrows::Down, this, &Settings::UpDownArrows13_Down);
  connect(UpDownArrows13, &UpDownArrows::Up, this, &Settings::UpDownArrows13_Up);
  ControlRoutines::Shrink(UpDownArrows10);
  connect(UpDownArrows10, &UpDownArrows::Down, this, &Settings::UpDownArrows10_Down);
  connect(UpDownArrows10, &UpDownArrows::Up, this, &Settings::UpDownArrows10_Up);
  // The hook sees the press before the button does, so it has to test for a disabled button
  // itself; otherwise a dimmed button would still open the menu.
  panes::hook(Popunder, [this](QEvent* e) {
    if (e->type() != QEvent::MouseButtonPress || !Popunder->isEnabled()) return false;
    const auto* mouse = static_cast<QMouseEvent*>(e);
    if (mouse->button() != Qt::LeftButton) return false;
    // The handler answers true, which keeps the press from the button. No click follows from the
    // mouse, and the clicked connection below does not open the menu a second time.
    return Popunder_MouseDown(int(mouse->position().x()), int(mouse->position().y()));
  });
  // The keyboard and screen readers press it as a button.
  connect(Popunder, &QPushButton::clicked, this, [this] { Popunder_MouseDown(0, 0); });
  connect(Fonts, &NewMenu::Action, this, &Settings::Fonts_Action);
  connect(Revertlet20, &Revertlet::Clicked, this, &Settings::Revertlet20_Clicked);
  connect(Revertlet23, &Revertlet::Clicked, this, &Settings::Revertlet23_Clicked);

  // Tabs page.
  connect(Swatch4, &Swatch::Clicked, this, &Settings::Swatch4_Clicked);
  connect(Swatch5, &Swatch::Clicked, this, &Settings::Swatch5_Clicked);
  connect(Revertlet21, &Revertlet::Clicked, this, &Settings::Revertlet21_Clicked);
  connect(Revertlet22, &Revertlet::Clicked, this, &Settings::Revertlet22_Clicked);
  connect(CheckBox28, &QCheckBox::toggled, this, &Settings::CheckBox28_Action);
  Tablist_Open();
}

// ---- Window page ----

void Settings::Revertlet19_Clicked() { panes::revert({EditField16}, false); }

void Settings::CtrlLiveresize_Action() { Cache::Prefsupdate(CtrlLiveresize); }

void Settings::frameFieldsFollow(bool forget) {
  for (QLineEdit* field : {WinTop, WinLeft, WinWidth, WinHeight}) field->setEnabled(forget);
}

// Choosing one radio button switches its partner off, so both handlers may run for one choice.
// Each works out the same answer from its own button, so their order does not matter.
void Settings::CtrlRemember_Action() { frameFieldsFollow(!CtrlRemember->isChecked()); }

void Settings::CtrlForget_Action() { frameFieldsFollow(CtrlForget->isChecked()); }

// Shared end of editing for the four frame fields: clamps the text, then stores it. While
// CtrlForget is off the fields are disabled, and a late loss of focus changes neither the text nor
// the store.
void Settings::frameField(QLineEdit* field) {
  if (!CtrlForget->isChecked()) return;
  const QSize screen = screenSize();
  if (field == WinTop) {
    panes::clampField(field, {0, "0", double(screen.height()), QString::number(screen.height())});
  } else if (field == WinLeft) {
    // The limit and its replacement differ: on a screen 1440 wide, 1500 becomes 1420, which leaves
    // a 20 pixel strip in view, while 1430 is within the limit and stays.
    panes::clampField(field, {0, "0", double(screen.width()), QString::number(screen.width() - 20)});
  } else if (field == WinWidth) {
    panes::clampField(field, NumberRange::Of(465, 1200));
  } else {
    // Below 200 the window takes its own least height, not 200.
    panes::clampField(field, {200, "238", 800, "800"});
  }
  // Must follow the clamping, since the store is handed the field and not a checked number.
  Cache::Prefsupdate(field);
}

void Settings::WinTop_LostFocus() { frameField(WinTop); }
void Settings::WinLeft_LostFocus() { frameField(WinLeft); }
void Settings::WinWidth_LostFocus() { frameField(WinWidth); }
void Settings::WinHeight_LostFocus() { frameField(WinHeight); }

void Settings::BevelButton12_Action() {
  if (!Main::exists()) return;
  const QRect frame = Main::get().geometry();
  WinTop->setText(QString::number(frame.top()));
  WinLeft->setText(QString::number(frame.left()));
  WinWidth->setText(QString::number(frame.width()));
  WinHeight->setText(QString::number(frame.height()));
}

void Settings::Transparency_Open() { TransValue->setText(QString::number(Transparency->value()) + "%"); }

bool Settings::Transparency_MouseDown(int x, int) {
  // The slider then takes the press as usual.
  panes::snapToEnds(Transparency, x);
  return false;
}

void Settings::Transparency_ValueChanged() {
  Cache::Prefsupdate(Transparency);
  Transparency_Open();
}

// ---- Listbox page ----

void Settings::Swatch1_Clicked() { Cache::Prefsupdate(Swatch1); }
void Settings::Swatch2_Clicked() { Cache::Prefsupdate(Swatch2); }
void Settings::Swatch3_Clicked() { Cache::Prefsupdate(Swatch3); }
void Settings::Swatch6_Clicked() { Cache::Prefsupdate(Swatch6); }
void Settings::RowDisplay_Action() { Cache::Prefsupdate(RowDisplay); }

void Settings::editfield99_LostFocus() {
  // Typed text is unchecked until here, so this has to come before the store is given the field.
  Cache::BringIntoRange(editfield99);
  Cache::Prefsupdate(editfield99);
}

// A step passes only the bound it moves towards, the lowest here and the highest in the Up
// handler. It stores the result itself because changing the text by code causes no loss of focus.
void Settings::UpDownArrows13_Down() {
  ControlRoutines::Numeric(editfield99, -1, panes::lowest(editfield99));
  Cache::Prefsupdate(editfield99);
}

void Settings::UpDownArrows13_Up() {
  ControlRoutines::Numeric(editfield99, 1, panes::highest(editfield99));
  Cache::Prefsupdate(editfield99);
}

void Settings::BookmarkSize_LostFocus() {
  Cache::BringIntoRange(BookmarkSize);
  Cache::Prefsupdate(BookmarkSize);
}

void Settings::UpDownArrows10_Down() {
  ControlRoutines::Numeric(BookmarkSize, -1, panes::lowest(BookmarkSize));
  Cache::Prefsupdate(BookmarkSize);
}

void Settings::UpDownArrows10_Up() {
  ControlRoutines::Numeric(BookmarkSize, 1, panes::highest(BookmarkSize));
  Cache::Prefsupdate(BookmarkSize);
}

bool Settings::Popunder_MouseDown(int, int) {
  NewMenu* fonts = Fonts;
  fonts->setTextSize(11);
  // Each installed font once, however often the menu was opened before: a few hundred items
  // at most, made in one go.
  while (fonts->Count() > 0) fonts->Remove(1);
  for (const QString& family : QFontDatabase::families()) fonts->Append(family);
  // Item 1 at the button's left edge, far above the window: the menu system keeps it on the screen.
  QWidget* at = fonts->parentWidget() ? fonts->parentWidget() : content();
  // Both points start in content() coordinates and are shifted into those of the menu's parent.
  // With the button's left edge at 120 and the parent at (20, 30), the menu is shown at (100,
  // -930). mapTo and mapFrom need content() to be an ancestor of the button and of that parent, or
  // the parent itself.
  fonts->Show(at->mapFrom(content(), QPoint(Popunder->mapTo(content(), QPoint()).x(), -900)).x(),
              at->mapFrom(content(), QPoint(0, -900)).y());
  return true;
}

void Settings::Fonts_Action(NewMenu* menu, int item) {
  if (!menu) return;
  const QString name = menu->Text(item);
  // The caption carries the chosen family to the store, so it must be set before Prefsupdate is
  // given the button.
  Popunder->setText(name);
  Cache::Prefsupdate(Popunder);
}

// Only the controls listed here are reverted; Swatch6 has its own Revertlet23, and a control added
// to this group must be added to the list.
void Settings::Revertlet20_Clicked() { panes::revert({BookmarkSize, Popunder, Swatch3}, true); }
void Settings::Revertlet23_Clicked() { panes::revert({Swatch6}, true); }

// ---- Tabs page ----

void Settings::Swatch4_Clicked() { Cache::Prefsupdate(Swatch4); }

void Settings::Swatch5_Clicked() { Cache::Prefsupdate(Swatch5); }

void Settings::Revertlet21_Clicked() { panes::revert({Swatch4}, true); }

// Swatch4 and Swatch5 have separate reverts, so resetting one colour leaves the other as chosen.
void Settings::Revertlet22_Clicked() { panes::revert({Swatch5}, true); }

void Settings::CheckBox28_Action() { Cache::Prefsupdate(CheckBox28); }

void Settings::Tablist_Open() {
  // Headings are given from index 1; index 0 gets none here.
  Tablist->setHeading(1, "Display Name");
  Tablist->setHeading(2, "Color");
}

}  // namespace zol
