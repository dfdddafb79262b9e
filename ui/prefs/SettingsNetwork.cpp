// The Network and Sections sections' handlers, with the Appearance reverts that go with them:
// nothing here reaches the store before Save, but for three Appearance reverts.

#include "ui/chrome/Canvas.h"
#include "ui/chrome/ControlRoutines.h"
#include "ui/chrome/Reentry.h"
#include "ui/chrome/Revertlet.h"
#include "ui/chrome/Swatch.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/UpDownArrows.h"
#include "ui/prefs/CacheBinding.h"
#include "ui/prefs/SettingsPanes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <initializer_list>

namespace zol {


namespace {

// A numeric field with its arrows; its range is its key's.
struct Stepped {
  UpDownArrows* Settings::*arrows;
  QLineEdit* Settings::*field;
  void (Settings::*lostFocus)();
};

}  // namespace

// Names the fields' handlers, which only the window and this table reach.
struct NetworkSteps {
  static constexpr Stepped kStepped[] = {
      {&Settings::UpDownArrows14, &Settings::EditField20, &Settings::EditField20_LostFocus},
      {&Settings::UpDownArrows2, &Settings::EditField2, &Settings::EditField2_LostFocus},
      {&Settings::UpDownArrows15, &Settings::Percentage, &Settings::Percentage_LostFocus},
      {&Settings::UpDownArrows9, &Settings::BConnections, &Settings::BConnections_LostFocus},
      {&Settings::UpDownArrows16, &Settings::textfield, &Settings::textfield_LostFocus},
  };
};

namespace {
constexpr const auto& kStepped = NetworkSteps::kStepped;

void enable(std::initializer_list<QWidget*> controls, bool on) {
  for (QWidget* w : controls) w->setEnabled(on);
}

}  // namespace

Settings::FolderChooser& Settings::folderChooser() {
  static FolderChooser chooser = [](QWidget* parent, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, QString(), start);
  };
  return chooser;
}

void Settings::attachNetwork() {
  const auto toggled = [this](QAbstractButton* button, void (Settings::*handler)()) {
    connect(button, &QAbstractButton::toggled, this, handler);
  };
  toggled(CheckBox72, &Settings::CheckBox72_Action);
  toggled(CheckBox76, &Settings::CheckBox76_Action);
  toggled(CheckBox94, &Settings::CheckBox94_Action);
  toggled(CheckBox17, &Settings::CheckBox17_Action);
  toggled(CheckBox44, &Settings::CheckBox44_Action);
  toggled(RadioButton31, &Settings::RadioButton31_Action);
  toggled(RadioButton32, &Settings::RadioButton32_Action);
  toggled(RadioButton25, &Settings::RadioButton25_Action);
  connect(Switchex1, &Switchex::Switched, this, &Settings::Switchex1_Switched);

  // Every arrows control of these panes opens small; the two of disabled fields do nothing more.
  ControlRoutines::Shrink(UpDownArrows1);
  ControlRoutines::Shrink(UpDownArrows12);
  for (const Stepped& s : kStepped) {
    UpDownArrows* arrows = this->*s.arrows;
    QLineEdit* field = this->*s.field;
    ControlRoutines::Shrink(arrows);
    // A click on the arrows leaves the keyboard with their field, which would otherwise go to
    // a focusable control the arrows lie on (the Percentage arrows lie on their check box) and
    // bring the field into its range before the step.
    arrows->stepField(field);
    connect(arrows, &UpDownArrows::Up, this, [field] { ControlRoutines::Numeric(field, 1, panes::highest(field)); });
    connect(arrows, &UpDownArrows::Down, this, [field] { ControlRoutines::Numeric(field, -1, panes::lowest(field)); });
    panes::onLostFocus(field, [this, handler = s.lostFocus] { (this->*handler)(); });
  }

  const auto clicked = [this](Revertlet* revertlet, void (Settings::*handler)()) {
    connect(revertlet, &Revertlet::Clicked, this, handler);
  };
  clicked(Revertlet10, &Settings::Revertlet10_Clicked);
  clicked(Revertlet15, &Settings::Revertlet15_Clicked);
  clicked(Revertlet16, &Settings::Revertlet16_Clicked);
  clicked(Revertlet18, &Settings::Revertlet18_Clicked);
  clicked(Revertlet25, &Settings::Revertlet25_Clicked);
  clicked(Revertlet27, &Settings::Revertlet27_Clicked);
  clicked(Revertlet2, &Settings::Revertlet2_Clicked);
  clicked(Revertlet24, &Settings::Revertlet24_Clicked);
  clicked(Revertlet26, &Settings::Revertlet26_Clicked);
  clicked(Revertlet3, &Settings::Revertlet3_Clicked);
  connect(BevelButton20, &QPushButton::clicked, this, &Settings::BevelButton20_Action);
}

// ---- Options that follow their switches ----

void Settings::CheckBox72_Action() { enable({EditField17}, CheckBox72->isChecked()); }
// The arrows stay as they are: they still step the field.
void Settings::CheckBox76_Action() { enable({EditField20}, CheckBox76->isChecked()); }
void Settings::CheckBox94_Action() { enable({EditField2, StaticText85, UpDownArrows2}, CheckBox94->isChecked()); }
void Settings::CheckBox17_Action() { enable({Percentage, UpDownArrows15}, CheckBox17->isChecked()); }
void Settings::CheckBox44_Action() { enable({BevelButton24}, CheckBox44->isChecked()); }
void Settings::Switchex1_Switched(bool on) { enable({Canvas21, CheckBox17}, on); }

void Settings::RadioButton31_Action() {
  const bool automatic = RadioButton31->isChecked();
  enable({StaticText82, Slider2, StaticText83}, automatic);
  enable({textfield, UpDownArrows16}, !automatic);
}

void Settings::RadioButton32_Action() {
  const bool fixed = RadioButton32->isChecked();
  enable({textfield, UpDownArrows16}, fixed);
  enable({StaticText82, Slider2, StaticText83}, !fixed);
}

void Settings::RadioButton25_Action() { enable({UpDownArrows9, BConnections}, true); }

// ---- Range clamps on leaving a field ----

void Settings::EditField20_LostFocus() { Cache::BringIntoRange(EditField20); }
void Settings::EditField2_LostFocus() { Cache::BringIntoRange(EditField2); }
void Settings::Percentage_LostFocus() { Cache::BringIntoRange(Percentage); }
void Settings::BConnections_LostFocus() { Cache::BringIntoRange(BConnections); }
void Settings::textfield_LostFocus() { Cache::BringIntoRange(textfield); }

// ---- Reverts ----

void Settings::Revertlet10_Clicked() { panes::revert({EditField17, CheckBox72}, false); }
void Settings::Revertlet15_Clicked() { panes::revert({EditField20, CheckBox76}, false); }
void Settings::Revertlet16_Clicked() { panes::revert({CheckBox94, EditField2}, false); }
void Settings::Revertlet18_Clicked() { panes::revert({Percentage, CheckBox17}, false); }
void Settings::Revertlet25_Clicked() { panes::revert({BConnections}, false); }
void Settings::Revertlet27_Clicked() { panes::revert({textfield}, false); }
void Settings::Revertlet2_Clicked() { panes::revert({Swatch1}, true); }
void Settings::Revertlet24_Clicked() { panes::revert({Swatch2}, true); }
void Settings::Revertlet26_Clicked() { panes::revert({editfield99}, true); }

void Settings::Revertlet3_Clicked() {
  // Fully opaque; the slider's change shows it and applies it to the main window.
  Transparency->setValue(100);
}

// ---- The download folder ----

void Settings::BevelButton20_Action() {
  const Reentry once(this, "Choose folder");
  if (!once) return;
  QPointer<QLineEdit> shown = EditField23;
  const QString chosen = folderChooser()(this, EditField23->text());
  if (chosen.isEmpty() || !shown) return;
  // A plain path, as the default is: the download engine appends "/" and the file name.
  shown->setText(QDir::cleanPath(chosen));
}

}  // namespace zol
