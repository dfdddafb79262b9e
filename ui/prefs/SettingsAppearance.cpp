// The Appearance section's Window, Listbox and Tabs pages: most options act on the main
// window as they are edited, through the store or on the window directly.

#include "app/Additions.h"
#include "platform/Fiber.h"
#include "prefs/Cache.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/Revertlet.h"
#include "ui/chrome/Swatch.h"
#include "ui/chrome/UpDownArrows.h"
#include "ui/main/Main.h"
#include "ui/prefs/SettingsPanes.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>

namespace zol {


namespace {

constexpr const char* kFrameFields[] = {"WinTop", "WinLeft", "WinWidth", "WinHeight"};

QSize screenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize(1024, 768);
}

}  // namespace

void Settings::attachAppearance() {
  // Window page.
  if (auto* r = panes::named<Revertlet>(this, "Revertlet19")) connect(r, &Revertlet::Clicked, this, &Settings::Revertlet19_Clicked);
  if (auto* b = panes::named<QCheckBox>(this, "CtrlLiveresize")) {
    connect(b, &QCheckBox::toggled, this, &Settings::CtrlLiveresize_Action);
  }
  auto* remember = panes::named<QRadioButton>(this, "CtrlRemember");
  auto* forget = panes::named<QRadioButton>(this, "CtrlForget");
  if (remember) connect(remember, &QRadioButton::toggled, this, &Settings::CtrlRemember_Action);
  if (forget) connect(forget, &QRadioButton::toggled, this, &Settings::CtrlForget_Action);
  // The frame fields take part exactly while "Always Use this:" is on, from the start.
  frameFieldsFollow(forget && forget->isChecked());
  panes::onLostFocus(control("WinTop"), [this] { WinTop_LostFocus(); });
  panes::onLostFocus(control("WinLeft"), [this] { WinLeft_LostFocus(); });
  panes::onLostFocus(control("WinWidth"), [this] { WinWidth_LostFocus(); });
  panes::onLostFocus(control("WinHeight"), [this] { WinHeight_LostFocus(); });
  if (auto* b = panes::named<QPushButton>(this, "BevelButton12")) connect(b, &QPushButton::clicked, this, &Settings::BevelButton12_Action);
  if (auto* slider = panes::named<QSlider>(this, "Transparency")) {
    Transparency_Open();
    panes::hook(slider, [this](QEvent* e) {
      if (e->type() != QEvent::MouseButtonPress) return false;
      const auto* mouse = static_cast<QMouseEvent*>(e);
      if (mouse->button() != Qt::LeftButton) return false;
      return Transparency_MouseDown(int(mouse->position().x()), int(mouse->position().y()));
    });
    connect(slider, &QSlider::valueChanged, this, &Settings::Transparency_ValueChanged);
  }

  // Listbox page.
  const auto swatch = [this](const char* name, void (Settings::*handler)()) {
    if (auto* s = panes::named<Swatch>(this, name)) connect(s, &Swatch::Clicked, this, handler);
  };
  swatch("Swatch1", &Settings::Swatch1_Clicked);
  swatch("Swatch2", &Settings::Swatch2_Clicked);
  swatch("Swatch3", &Settings::Swatch3_Clicked);
  swatch("Swatch6", &Settings::Swatch6_Clicked);
  if (auto* b = panes::named<QCheckBox>(this, "RowDisplay")) connect(b, &QCheckBox::toggled, this, &Settings::RowDisplay_Action);
  panes::onLostFocus(control("editfield99"), [this] { editfield99_LostFocus(); });
  panes::onLostFocus(control("BookmarkSize"), [this] { BookmarkSize_LostFocus(); });
  if (auto* a = panes::named<UpDownArrows>(this, "UpDownArrows13")) {
    Additions::Shrink(a);
    connect(a, &UpDownArrows::Down, this, &Settings::UpDownArrows13_Down);
    connect(a, &UpDownArrows::Up, this, &Settings::UpDownArrows13_Up);
  }
  if (auto* a = panes::named<UpDownArrows>(this, "UpDownArrows10")) {
    Additions::Shrink(a);
    connect(a, &UpDownArrows::Down, this, &Settings::UpDownArrows10_Down);
    connect(a, &UpDownArrows::Up, this, &Settings::UpDownArrows10_Up);
  }
  if (auto* popunder = panes::named<QPushButton>(this, "Popunder")) {
    panes::hook(popunder, [this, popunder](QEvent* e) {
      if (e->type() != QEvent::MouseButtonPress || !popunder->isEnabled()) return false;
      const auto* mouse = static_cast<QMouseEvent*>(e);
      if (mouse->button() != Qt::LeftButton) return false;
      return Popunder_MouseDown(int(mouse->position().x()), int(mouse->position().y()));
    });
    // The keyboard and screen readers press it as a button.
    connect(popunder, &QPushButton::clicked, this, [this] { Popunder_MouseDown(0, 0); });
  }
  if (auto* fonts = panes::named<NewMenu>(this, "Fonts")) connect(fonts, &NewMenu::Action, this, &Settings::Fonts_Action);
  if (auto* r = panes::named<Revertlet>(this, "Revertlet20")) connect(r, &Revertlet::Clicked, this, &Settings::Revertlet20_Clicked);
  if (auto* r = panes::named<Revertlet>(this, "Revertlet23")) connect(r, &Revertlet::Clicked, this, &Settings::Revertlet23_Clicked);

  // Tabs page.
  swatch("Swatch4", &Settings::Swatch4_Clicked);
  swatch("Swatch5", &Settings::Swatch5_Clicked);
  if (auto* r = panes::named<Revertlet>(this, "Revertlet21")) connect(r, &Revertlet::Clicked, this, &Settings::Revertlet21_Clicked);
  if (auto* r = panes::named<Revertlet>(this, "Revertlet22")) connect(r, &Revertlet::Clicked, this, &Settings::Revertlet22_Clicked);
  if (auto* b = panes::named<QCheckBox>(this, "CheckBox28")) connect(b, &QCheckBox::toggled, this, &Settings::CheckBox28_Action);
  Tablist_Open();
}

// ---- Window page ----

void Settings::Revertlet19_Clicked() { panes::revert(*this, {"EditField16"}, false); }

void Settings::CtrlLiveresize_Action() {
  auto* box = panes::named<QCheckBox>(this, "CtrlLiveresize");
  if (box && Main::exists()) Main::get().setProperty("LiveResize", box->isChecked());
}

void Settings::frameFieldsFollow(bool forget) {
  for (const char* name : kFrameFields) {
    if (QWidget* field = control(QString::fromLatin1(name))) field->setEnabled(forget);
  }
}

void Settings::CtrlRemember_Action() {
  if (auto* remember = panes::named<QRadioButton>(this, "CtrlRemember")) frameFieldsFollow(!remember->isChecked());
}

void Settings::CtrlForget_Action() {
  if (auto* forget = panes::named<QRadioButton>(this, "CtrlForget")) frameFieldsFollow(forget->isChecked());
}

void Settings::frameField(const char* name) {
  auto* forget = panes::named<QRadioButton>(this, "CtrlForget");
  auto* field = panes::named<QLineEdit>(this, name);
  if (!forget || !forget->isChecked() || !field) return;
  const QSize screen = screenSize();
  const QString which = QString::fromLatin1(name);
  if (which == "WinTop") {
    panes::clampField(field, 0, "0", screen.height(), QString::number(screen.height()));
  } else if (which == "WinLeft") {
    panes::clampField(field, 0, "0", screen.width(), QString::number(screen.width() - 20));
  } else if (which == "WinWidth") {
    panes::clampField(field, 465, 1200);
  } else {
    // Below 200 the window takes its own least height, not 200.
    panes::clampField(field, 200, "238", 800, "800");
  }
  if (!Main::exists()) return;
  const int value = static_cast<int>(Additions::Val(field->text()));
  Main& main = Main::get();
  QRect frame = main.geometry();
  if (which == "WinTop") {
    frame.moveTop(value);
  } else if (which == "WinLeft") {
    frame.moveLeft(value);
  } else if (which == "WinWidth") {
    frame.setWidth(value);
  } else {
    frame.setHeight(value);
  }
  main.setGeometry(frame);
}

void Settings::WinTop_LostFocus() { frameField("WinTop"); }
void Settings::WinLeft_LostFocus() { frameField("WinLeft"); }
void Settings::WinWidth_LostFocus() { frameField("WinWidth"); }
void Settings::WinHeight_LostFocus() { frameField("WinHeight"); }

void Settings::BevelButton12_Action() {
  if (!Main::exists()) return;
  const QRect frame = Main::get().geometry();
  const int values[] = {frame.top(), frame.left(), frame.width(), frame.height()};
  for (int i = 0; i < 4; ++i) {
    if (auto* field = panes::named<QLineEdit>(this, kFrameFields[i])) field->setText(QString::number(values[i]));
  }
}

void Settings::Transparency_Open() {
  auto* slider = panes::named<QSlider>(this, "Transparency");
  auto* shown = panes::named<QLabel>(this, "TransValue");
  if (slider && shown) shown->setText(QString::number(slider->value()) + "%");
}

bool Settings::Transparency_MouseDown(int x, int) {
  auto* slider = panes::named<QSlider>(this, "Transparency");
  if (!slider) return false;
  // The slider then takes the press as usual.
  panes::snapToEnds(slider, x);
  return false;
}

void Settings::Transparency_ValueChanged() {
  auto* slider = panes::named<QSlider>(this, "Transparency");
  if (!slider) return;
  if (Main::exists()) Main::get().setWindowOpacity(static_cast<float>(slider->value()) / 100.0f);
  Transparency_Open();
}

// ---- Listbox page ----

void Settings::Swatch1_Clicked() { Cache::Prefsupdate(control("Swatch1")); }
void Settings::Swatch2_Clicked() { Cache::Prefsupdate(control("Swatch2")); }
void Settings::Swatch3_Clicked() { Cache::Prefsupdate(control("Swatch3")); }
void Settings::Swatch6_Clicked() { Cache::Prefsupdate(control("Swatch6")); }
void Settings::RowDisplay_Action() { Cache::Prefsupdate(control("RowDisplay")); }

void Settings::editfield99_LostFocus() {
  panes::clampField(panes::named<QLineEdit>(this, "editfield99"), 9, 32);
  Cache::Prefsupdate(control("editfield99"));
}

void Settings::UpDownArrows13_Down() {
  Additions::Numeric(panes::named<QLineEdit>(this, "editfield99"), -1, 9);
  Cache::Prefsupdate(control("editfield99"));
}

void Settings::UpDownArrows13_Up() {
  Additions::Numeric(panes::named<QLineEdit>(this, "editfield99"), 1, 32);
  Cache::Prefsupdate(control("editfield99"));
}

void Settings::BookmarkSize_LostFocus() {
  panes::clampField(panes::named<QLineEdit>(this, "BookmarkSize"), 9, 32);
  Cache::Prefsupdate(control("BookmarkSize"));
}

void Settings::UpDownArrows10_Down() {
  Additions::Numeric(panes::named<QLineEdit>(this, "BookmarkSize"), -1, 9);
  Cache::Prefsupdate(control("BookmarkSize"));
}

void Settings::UpDownArrows10_Up() {
  Additions::Numeric(panes::named<QLineEdit>(this, "BookmarkSize"), 1, 32);
  Cache::Prefsupdate(control("BookmarkSize"));
}

bool Settings::Popunder_MouseDown(int, int) {
  auto* fonts = panes::named<NewMenu>(this, "Fonts");
  auto* popunder = panes::named<QPushButton>(this, "Popunder");
  // A press while the list is still being made (it yields) does not start another.
  if (!fonts || !popunder || fillingFonts_) return true;
  fillingFonts_ = true;
  QPointer<Settings> self = this;
  QPointer<NewMenu> menu = fonts;
  fonts->setTextSize(11);
  // Each installed font once, however often the menu was opened before.
  while (fonts->Count() > 0) fonts->Remove(1);
  for (const QString& family : QFontDatabase::families()) {
    fonts->Append(family);
    Fiber::yield();
    if (!self || !menu) return true;
  }
  fillingFonts_ = false;
  // Item 1 at the button's left edge, far above the window: the menu system keeps it on the screen.
  QWidget* at = fonts->parentWidget() ? fonts->parentWidget() : content();
  fonts->Show(at->mapFrom(content(), QPoint(popunder->mapTo(content(), QPoint()).x(), -900)).x(),
              at->mapFrom(content(), QPoint(0, -900)).y());
  return true;
}

void Settings::Fonts_Action(NewMenu* menu, int item) {
  if (!menu) return;
  const QString name = menu->Text(item);
  if (auto* popunder = panes::named<QPushButton>(this, "Popunder")) popunder->setText(name);
  if (Main::exists() && Main::get().Bookmarks) Main::get().Bookmarks->setTextFont(name);
}

void Settings::Revertlet20_Clicked() { panes::revert(*this, {"BookmarkSize", "Popunder", "Swatch3"}, true); }
void Settings::Revertlet23_Clicked() { panes::revert(*this, {"Swatch6"}, true); }

// ---- Tabs page ----

void Settings::Swatch4_Clicked() { Cache::Prefsupdate(control("Swatch4")); }

void Settings::Swatch5_Clicked() {
  // The inactive colour has no live target: the tabs are rebuilt from the store.
  QPointer<Settings> self = this;
  Cache::Prefsupdate(control("Swatch5"));
  if (self && Main::exists()) Main::get().Createtabs();
}

void Settings::Revertlet21_Clicked() { panes::revert(*this, {"Swatch4"}, true); }

void Settings::Revertlet22_Clicked() {
  panes::revert(*this, {"Swatch5"}, true);
  if (Main::exists()) Main::get().Createtabs();
}

void Settings::CheckBox28_Action() { Cache::Prefsupdate(control("CheckBox28")); }

void Settings::Tablist_Open() {
  if (auto* list = panes::named<ListBox>(this, "Tablist")) {
    list->setHeading(1, "Display Name");
    list->setHeading(2, "Color");
  }
}

}  // namespace zol
