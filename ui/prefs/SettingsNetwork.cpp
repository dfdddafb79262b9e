// The Network and Sections sections' handlers, with the Appearance reverts that go with them:
// nothing here reaches the store before Save, but for three Appearance reverts.

#include "app/Additions.h"
#include "ui/chrome/Reentry.h"
#include "ui/chrome/Revertlet.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/UpDownArrows.h"
#include "ui/prefs/SettingsPanes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace zol {


namespace {

// A numeric field with its arrows and its range.
struct Stepped {
  const char* arrows;
  const char* field;
  int low;
  int high;
  void (Settings::*lostFocus)();
};
constexpr Stepped kStepped[] = {
    {"UpDownArrows14", "EditField20", 1, 25, &Settings::EditField20_LostFocus},
    {"UpDownArrows2", "EditField2", 1, 1024, &Settings::EditField2_LostFocus},
    {"UpDownArrows15", "Percentage", 10, 95, &Settings::Percentage_LostFocus},
    {"UpDownArrows9", "BConnections", 1, 50, &Settings::BConnections_LostFocus},
    {"UpDownArrows16", "textfield", 1, 15, &Settings::textfield_LostFocus},
};

const Stepped& stepped(const char* field) {
  for (const Stepped& s : kStepped) {
    if (qstrcmp(s.field, field) == 0) return s;
  }
  return kStepped[0];
}

}  // namespace

Settings::FolderChooser& Settings::folderChooser() {
  static FolderChooser chooser = [](QWidget* parent, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, QString(), start);
  };
  return chooser;
}

void Settings::attachNetwork() {
  const auto toggled = [this](const char* name, void (Settings::*handler)()) {
    if (auto* b = panes::named<QAbstractButton>(this, name)) connect(b, &QAbstractButton::toggled, this, handler);
  };
  toggled("CheckBox72", &Settings::CheckBox72_Action);
  toggled("CheckBox76", &Settings::CheckBox76_Action);
  toggled("CheckBox94", &Settings::CheckBox94_Action);
  toggled("CheckBox17", &Settings::CheckBox17_Action);
  toggled("CheckBox44", &Settings::CheckBox44_Action);
  toggled("RadioButton31", &Settings::RadioButton31_Action);
  toggled("RadioButton32", &Settings::RadioButton32_Action);
  toggled("RadioButton25", &Settings::RadioButton25_Action);
  if (auto* s = panes::named<Switchex>(this, "Switchex1")) connect(s, &Switchex::Switched, this, &Settings::Switchex1_Switched);

  // Every arrows control of these panes opens small; the two of disabled fields do nothing more.
  for (const char* name : {"UpDownArrows1", "UpDownArrows12"}) Additions::Shrink(control(QString::fromLatin1(name)));
  for (const Stepped& s : kStepped) {
    auto* arrows = panes::named<UpDownArrows>(this, s.arrows);
    auto* field = panes::named<QLineEdit>(this, s.field);
    if (!arrows || !field) continue;
    Additions::Shrink(arrows);
    // A click on the arrows leaves the keyboard with their field, which would otherwise go to
    // a focusable control the arrows lie on (the Percentage arrows lie on their check box) and
    // bring the field into its range before the step.
    arrows->setFocusProxy(field);
    connect(arrows, &UpDownArrows::Up, this, [field, high = s.high] { Additions::Numeric(field, 1, high); });
    connect(arrows, &UpDownArrows::Down, this, [field, low = s.low] { Additions::Numeric(field, -1, low); });
    panes::onLostFocus(field, [this, handler = s.lostFocus] { (this->*handler)(); });
  }

  const auto clicked = [this](const char* name, void (Settings::*handler)()) {
    if (auto* r = panes::named<Revertlet>(this, name)) connect(r, &Revertlet::Clicked, this, handler);
  };
  clicked("Revertlet10", &Settings::Revertlet10_Clicked);
  clicked("Revertlet15", &Settings::Revertlet15_Clicked);
  clicked("Revertlet16", &Settings::Revertlet16_Clicked);
  clicked("Revertlet18", &Settings::Revertlet18_Clicked);
  clicked("Revertlet25", &Settings::Revertlet25_Clicked);
  clicked("Revertlet27", &Settings::Revertlet27_Clicked);
  clicked("Revertlet2", &Settings::Revertlet2_Clicked);
  clicked("Revertlet24", &Settings::Revertlet24_Clicked);
  clicked("Revertlet26", &Settings::Revertlet26_Clicked);
  clicked("Revertlet3", &Settings::Revertlet3_Clicked);
  if (auto* b = panes::named<QPushButton>(this, "BevelButton20")) connect(b, &QPushButton::clicked, this, &Settings::BevelButton20_Action);
}

// ---- Options that follow their switches ----

namespace {
void enable(const Settings* window, std::initializer_list<const char*> names, bool on) {
  for (const char* name : names) {
    if (QWidget* w = window->control(QString::fromLatin1(name))) w->setEnabled(on);
  }
}
bool ticked(const Settings* window, const char* name) {
  const auto* b = panes::named<QAbstractButton>(window, name);
  return b && b->isChecked();
}
}  // namespace

void Settings::CheckBox72_Action() { enable(this, {"EditField17"}, ticked(this, "CheckBox72")); }
// The arrows stay as they are: they still step the field.
void Settings::CheckBox76_Action() { enable(this, {"EditField20"}, ticked(this, "CheckBox76")); }
void Settings::CheckBox94_Action() { enable(this, {"EditField2", "StaticText85", "UpDownArrows2"}, ticked(this, "CheckBox94")); }
void Settings::CheckBox17_Action() { enable(this, {"Percentage", "UpDownArrows15"}, ticked(this, "CheckBox17")); }
void Settings::CheckBox44_Action() { enable(this, {"BevelButton24"}, ticked(this, "CheckBox44")); }
void Settings::Switchex1_Switched(bool on) { enable(this, {"Canvas21", "CheckBox17"}, on); }

void Settings::RadioButton31_Action() {
  const bool automatic = ticked(this, "RadioButton31");
  enable(this, {"StaticText82", "Slider2", "StaticText83"}, automatic);
  enable(this, {"textfield", "UpDownArrows16"}, !automatic);
}

void Settings::RadioButton32_Action() {
  const bool fixed = ticked(this, "RadioButton32");
  enable(this, {"textfield", "UpDownArrows16"}, fixed);
  enable(this, {"StaticText82", "Slider2", "StaticText83"}, !fixed);
}

void Settings::RadioButton25_Action() { enable(this, {"UpDownArrows9", "BConnections"}, true); }

// ---- Range clamps on leaving a field ----

namespace {
void clampStepped(const Settings* window, const char* name) {
  const Stepped& s = stepped(name);
  panes::clampField(panes::named<QLineEdit>(window, s.field), s.low, s.high);
}
}  // namespace

void Settings::EditField20_LostFocus() { clampStepped(this, "EditField20"); }
void Settings::EditField2_LostFocus() { clampStepped(this, "EditField2"); }
void Settings::Percentage_LostFocus() { clampStepped(this, "Percentage"); }
void Settings::BConnections_LostFocus() { clampStepped(this, "BConnections"); }
void Settings::textfield_LostFocus() { clampStepped(this, "textfield"); }

// ---- Reverts ----

void Settings::Revertlet10_Clicked() { panes::revert(*this, {"EditField17", "CheckBox72"}, false); }
void Settings::Revertlet15_Clicked() { panes::revert(*this, {"EditField20", "CheckBox76"}, false); }
void Settings::Revertlet16_Clicked() { panes::revert(*this, {"CheckBox94", "EditField2"}, false); }
void Settings::Revertlet18_Clicked() { panes::revert(*this, {"Percentage", "CheckBox17"}, false); }
void Settings::Revertlet25_Clicked() { panes::revert(*this, {"BConnections"}, false); }
void Settings::Revertlet27_Clicked() { panes::revert(*this, {"textfield"}, false); }
void Settings::Revertlet2_Clicked() { panes::revert(*this, {"Swatch1"}, true); }
void Settings::Revertlet24_Clicked() { panes::revert(*this, {"Swatch2"}, true); }
void Settings::Revertlet26_Clicked() { panes::revert(*this, {"editfield99"}, true); }

void Settings::Revertlet3_Clicked() {
  // Fully opaque; the slider's change shows it and applies it to the main window.
  if (auto* slider = panes::named<QSlider>(this, "Transparency")) slider->setValue(100);
}

// ---- The download folder ----

void Settings::BevelButton20_Action() {
  const Reentry once(this, "Choose folder");
  if (!once) return;
  auto* field = panes::named<QLineEdit>(this, "EditField23");
  if (!field) return;
  QPointer<QLineEdit> shown = field;
  const QString chosen = folderChooser()(this, field->text());
  if (chosen.isEmpty() || !shown) return;
  // A plain path, as the default is: the download engine appends "/" and the file name.
  shown->setText(QDir::cleanPath(chosen));
}

}  // namespace zol
