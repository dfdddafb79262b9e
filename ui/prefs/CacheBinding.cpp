// The binding modes between the binding records, the main window's controls that follow
// them and the preferences window's controls, through the accessors of Cache.Types.

#include "ui/prefs/CacheBinding.h"

#include "app/Additions.h"
#include "app/MainView.h"
#include "platform/WindowFrame.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Swatch.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Undertab.h"
#include "ui/prefs/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <vector>

namespace zol::Cache {

namespace Types {

QString Type;
QVariant Value;
QPointer<ListBox> VListbox;
QPointer<QLineEdit> VEditField;
Holder VObjective;
QPointer<Switchex> VSwitch;
QPointer<QCheckBox> VCheckbox;
QPointer<QWidget> VWindow;
QPointer<QRadioButton> VRadio;
QPointer<QPushButton> VBevel;
QPointer<Undertab> VRectangle;
QPointer<QLabel> VStatic;
QPointer<QComboBox> VPopup;
QPointer<QSlider> VSlider;
QPointer<QLabel> VStaticText;

void Reset() {
  Type.clear();
  Value = QVariant();
  VObjective.reset();
  VListbox = nullptr;
  VEditField = nullptr;
  VSwitch = nullptr;
  VCheckbox = nullptr;
  VWindow = nullptr;
  VRadio = nullptr;
  VBevel = nullptr;
  VRectangle = nullptr;
  VStatic = nullptr;
  VPopup = nullptr;
  VSlider = nullptr;
  VStaticText = nullptr;
}

namespace {
bool is(const QString& word, const char* name) { return word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }
bool modifying(const QString& mode) { return is(mode, "Modify"); }

// The value being written in the property's type; a text that holds no such value (a
// hand-edited file) gives the record's default instead.
int integerValue(const Options& r) { return ToInteger(Value, ToInteger(r.Default)); }
bool booleanValue(const Options& r) { return ToBoolean(Value, ToBoolean(r.Default)); }
QColor colourValue(const Options& r) { return ToColor(Value, ToColor(r.Default)); }
QString textValue() { return Text(Value); }
}  // namespace

void Upsetter(const Options& record, const QString& mode) {
  if (is(mode, "Read") || is(mode, "Update")) {
    Type = record.Modify;
    Value = record.Value;
  } else if (is(mode, "Show")) {
    Type = record.Through;
    Value = record.Value;
  } else if (is(mode, "Modify")) {
    Type = record.Through;
  } else if (is(mode, "Revert")) {
    Type = record.Through;
    Value = record.Default;
  }
}

QVariant FListbox(const Options& record, const QString& mode) {
  Upsetter(record, mode);
  ListBox* o = VListbox;
  if (!o) return {};
  if (is(Type, "DefaultRowHeight")) {
    if (modifying(mode)) return o->DefaultRowHeight();
    o->setDefaultRowHeight(integerValue(record));
  } else if (is(Type, "TextSize")) {
    if (modifying(mode)) return o->TextSize();
    o->setTextSize(integerValue(record));
  } else if (is(Type, "TextFont")) {
    if (modifying(mode)) return o->TextFont();
    o->setTextFont(textValue());
  }
  return {};
}

QVariant FEditField(const Options& record, const QString& mode) {
  Upsetter(record, mode);
  QLineEdit* o = VEditField;
  if (!o) return {};
  if (is(Type, "Text")) {
    if (modifying(mode)) return o->text();
    o->setText(textValue());
  }
  return {};
}

QVariant FSwitch(const Options& record, const QString& mode) {
  Upsetter(record, mode);
  Switchex* o = VSwitch;
  if (!o) return {};
  if (is(Type, "Value")) {
    if (modifying(mode)) return o->Value();
    o->setValue(booleanValue(record));
  }
  return {};
}

QVariant FCheckbox(const Options& record, const QString& mode) {
  Upsetter(record, mode);
  QCheckBox* o = VCheckbox;
  if (!o) return {};
  if (is(Type, "Value")) {
    if (modifying(mode)) return o->isChecked();
    o->setChecked(booleanValue(record));
  }
  return {};
}

QVariant FWindow(const Options& record, const QString& mode) {
  Upsetter(record, mode);
  QWidget* o = VWindow;
  if (!o) return {};
  if (is(Type, "Title")) {
    if (modifying(mode)) return o->windowTitle();
    o->setWindowTitle(textValue());
  } else if (is(Type, "LiveResize")) {
    // Live resizing has no switch on this platform; the window keeps the setting as its
    // property "LiveResize" for whoever draws it.
    if (modifying(mode)) return o->property("LiveResize").toBool();
    o->setProperty("LiveResize", booleanValue(record));
  } else if (is(Type, "Transparency")) {
    // The slider's position in percent; a stored number outside its range (a hand-edited
    // file) never makes the window fainter than half or invisible.
    if (modifying(mode)) return qRound(o->windowOpacity() * 100);
    o->setWindowOpacity(std::clamp(integerValue(record), 50, 100) / 100.0);
  } else if (is(Type, "Top") || is(Type, "Left") || is(Type, "Width") || is(Type, "Height")) {
    QRect frame = o->geometry();
    if (modifying(mode)) {
      return is(Type, "Top")     ? frame.top()
             : is(Type, "Left")  ? frame.left()
             : is(Type, "Width") ? frame.width()
                                 : frame.height();
    }
    // The number the field's text begins with, as a whole number.
    const int value = static_cast<int>(Additions::Val(textValue()));
    if (is(Type, "Top")) {
      frame.moveTop(value);
    } else if (is(Type, "Left")) {
      frame.moveLeft(value);
    } else if (is(Type, "Width")) {
      frame.setWidth(value);
    } else {
      frame.setHeight(value);
    }
    o->setGeometry(frame);
  }
  return {};
}

QVariant FRadio(const Options& record, const QString& mode) {
  Upsetter(record, mode);
  QRadioButton* o = VRadio;
  if (!o) return {};
  if (is(Type, "Value")) {
    if (modifying(mode)) return o->isChecked();
    const bool on = booleanValue(record);
    if (!on && o->isChecked() && o->autoExclusive()) {
      // An exclusive button cannot be switched off by itself: the store switches it off all the same.
      o->setAutoExclusive(false);
      o->setChecked(false);
      o->setAutoExclusive(true);
    } else {
      o->setChecked(on);
    }
  }
  return {};
}

QVariant FBevel(const Options& record, const QString& mode) {
  Upsetter(record, mode);
  QPushButton* o = VBevel;
  if (!o) return {};
  if (is(Type, "Caption")) {
    if (modifying(mode)) return o->text();
    o->setText(textValue());
  } else if (is(Type, "Hue")) {
    auto* swatch = qobject_cast<Swatch*>(o);
    if (!swatch) return {};
    if (modifying(mode)) return QVariant::fromValue(swatch->Hue());
    swatch->setHue(colourValue(record));
  }
  return {};
}

QVariant FRectangle(const Options& record, const QString& mode) {
  Upsetter(record, mode);
  Undertab* o = VRectangle;
  if (!o) return {};
  if (is(Type, "FillColor")) {
    if (modifying(mode)) return QVariant::fromValue(o->FillColor());
    o->setFillColor(colourValue(record));
  } else if (is(Type, "Kolor")) {
    if (modifying(mode)) return QVariant::fromValue(o->Kolor());
    o->setKolor(colourValue(record));
  }
  return {};
}

QVariant FStatic(const Options& record, const QString& mode) {
  Upsetter(record, mode);
  QLabel* o = VStatic;
  if (!o) return {};
  if (is(Type, "Visible")) {
    if (modifying(mode)) return !o->isHidden();
    o->setVisible(booleanValue(record));
  }
  return {};
}

QVariant FPopup(const Options& record, const QString& mode) {
  Upsetter(record, mode);
  QComboBox* o = VPopup;
  if (!o) return {};
  if (is(Type, "ListIndex")) {
    if (modifying(mode)) return o->currentIndex();
    int index = integerValue(record);
    // An index past the menu (a hand-edited file) selects the default's item.
    if (index < -1 || index >= o->count()) index = ToInteger(record.Default);
    if (index >= -1 && index < o->count()) o->setCurrentIndex(index);
  }
  return {};
}

QVariant FSlider(const Options& record, const QString& mode) {
  Upsetter(record, mode);
  QSlider* o = VSlider;
  if (!o) return {};
  if (is(Type, "Value")) {
    if (modifying(mode)) return o->value();
    o->setValue(integerValue(record));  // the slider keeps to its range
  }
  return {};
}

QVariant FStaticText(const Options& record, const QString& mode) {
  Upsetter(record, mode);
  QLabel* o = VStaticText;
  if (!o) return {};
  if (is(Type, "Text")) {
    if (modifying(mode)) return o->text();
    o->setText(textValue());
  }
  return {};
}

}  // namespace Types

namespace {

// The classes of the dispatch table; an object belongs to the first that fits, and no
// object fits two.
enum class Kind { None, Listbox, EditField, Window, Rectangle, StaticText, Switchex, Slider, CheckBox, RadioButton, BevelButton, PopupMenu };

Kind kindOf(QObject* o) {
  if (!o) return Kind::None;
  if (qobject_cast<ListBox*>(o)) return Kind::Listbox;
  if (qobject_cast<QLineEdit*>(o)) return Kind::EditField;
  if (qobject_cast<Undertab*>(o)) return Kind::Rectangle;
  if (qobject_cast<Switchex*>(o)) return Kind::Switchex;
  if (qobject_cast<QSlider*>(o)) return Kind::Slider;
  if (qobject_cast<QCheckBox*>(o)) return Kind::CheckBox;
  if (qobject_cast<QRadioButton*>(o)) return Kind::RadioButton;
  if (qobject_cast<QPushButton*>(o)) return Kind::BevelButton;
  if (qobject_cast<QComboBox*>(o)) return Kind::PopupMenu;
  if (qobject_cast<QLabel*>(o)) return Kind::StaticText;
  if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow()) return Kind::Window;
  return Kind::None;
}

// Puts the object into its kind's target field and calls its kind's accessor. A static
// text is a live target through its visibility ("Read", "Update") and a preferences-window
// control through its text.
QVariant access(Kind kind, QObject* o, Options& record, const QString& mode) {
  switch (kind) {
    case Kind::Listbox:
      Types::VListbox = qobject_cast<ListBox*>(o);
      return Types::FListbox(record, mode);
    case Kind::EditField:
      Types::VEditField = qobject_cast<QLineEdit*>(o);
      return Types::FEditField(record, mode);
    case Kind::Window:
      Types::VWindow = qobject_cast<QWidget*>(o);
      return Types::FWindow(record, mode);
    case Kind::Rectangle:
      Types::VRectangle = qobject_cast<Undertab*>(o);
      return Types::FRectangle(record, mode);
    case Kind::StaticText:
      if (mode == "Read" || mode == "Update") {
        Types::VStatic = qobject_cast<QLabel*>(o);
        return Types::FStatic(record, mode);
      }
      Types::VStaticText = qobject_cast<QLabel*>(o);
      return Types::FStaticText(record, mode);
    case Kind::Switchex:
      Types::VSwitch = qobject_cast<Switchex*>(o);
      return Types::FSwitch(record, mode);
    case Kind::Slider:
      Types::VSlider = qobject_cast<QSlider*>(o);
      return Types::FSlider(record, mode);
    case Kind::CheckBox:
      Types::VCheckbox = qobject_cast<QCheckBox*>(o);
      return Types::FCheckbox(record, mode);
    case Kind::RadioButton:
      Types::VRadio = qobject_cast<QRadioButton*>(o);
      return Types::FRadio(record, mode);
    case Kind::BevelButton:
      Types::VBevel = qobject_cast<QPushButton*>(o);
      return Types::FBevel(record, mode);
    case Kind::PopupMenu:
      Types::VPopup = qobject_cast<QComboBox*>(o);
      return Types::FPopup(record, mode);
    case Kind::None:
      break;
  }
  return {};
}

// The main window and the controls of it that follow the store; empty once destroyed.
QPointer<QWidget> followedWindow;
std::vector<QPointer<QObject>> followingControls;

// Modes "Read" and "Update" on an object of the main window: which of its kinds take a
// record's value in which mode.
void applyLive(QObject* o, Options& record, const QString& mode) {
  if (!o) return;
  const bool update = mode == "Update";
  const Kind kind = kindOf(o);
  bool row = false;
  switch (kind) {
    case Kind::Listbox:
    case Kind::Rectangle:
    case Kind::StaticText:
    case Kind::Switchex:
      row = true;
      break;
    case Kind::EditField:
      row = !update;
      break;
    case Kind::Window:
      // The window follows the controls that preview it (live resizing, transparency); its
      // title takes its value when the file is read again.
      row = !update || record.Preview;
      break;
    case Kind::Slider:
      row = update;
      break;
    default:
      break;
  }
  if (row) access(kind, o, record, mode);
}

// Modes "Show" and "Modify" on a preferences-window control; handled tells whether the
// control's class has a row for the mode (every class but the window and the rectangle).
QVariant applyControl(Options& record, QWidget* c, const QString& mode, bool* handled) {
  const Kind kind = kindOf(c);
  *handled = kind != Kind::None && kind != Kind::Window && kind != Kind::Rectangle;
  return *handled ? access(kind, c, record, mode) : QVariant();
}

// The record of the key a control is bound to; null for a control that is not bound.
std::shared_ptr<Options> boundRecord(const QWidget* control) {
  if (!control || !Controls() || !Masterprefs()) return {};
  const QString* key = Controls()->Find(control->objectName());
  if (!key) return {};
  auto* record = Masterprefs()->Find(*key);
  return record ? *record : nullptr;
}

}  // namespace

QObject* LiveTarget(const Options& record) {
  const Follower* follower = std::get_if<Follower>(&record.Objekt);
  if (!follower) return nullptr;
  if (follower->Control.isEmpty()) return followedWindow.data();
  for (const QPointer<QObject>& control : followingControls) {
    if (control && control->objectName().compare(follower->Control, Qt::CaseInsensitive) == 0) return control.data();
  }
  return nullptr;
}

void FollowMainWindow(QWidget& window, std::initializer_list<QObject*> controls) {
  followedWindow = &window;
  followingControls.assign(controls.begin(), controls.end());
  QObject::connect(&Store::get(), &Store::changed, &window, [](const QString& key) {
    if (!Masterprefs()) return;
    if (const auto* record = Masterprefs()->Find(key)) {
      const std::shared_ptr<Options> kept = *record;
      applyLive(LiveTarget(*kept), *kept, "Read");
    }
  });
  const QPointer<QWidget> main = &window;
  MainHook().Frame = [main] { return main ? main->geometry() : QRect(); };
  MainHook().Place = [main](const QRect& frame) {
    if (main) platform::placeOnScreen(*main, frame);
  };
  MainHook().Opacity = [main] { return main ? main->windowOpacity() : 1.0; };
}

void Prefshow() {
  QPointer<Settings> window = &Settings::get();
  for (int i = 0; window && i <= window->ControlCount() - 1; ++i) {
    QWidget* control = window->Control(i);
    if (const std::shared_ptr<Options> record = boundRecord(control)) {
      bool handled = false;
      applyControl(*record, control, "Show", &handled);
    }
  }
}

void Prefsmod(QWidget* control) {
  QList<QPointer<QWidget>> controls;
  if (control) {
    controls << control;
  } else {
    Settings& window = Settings::get();
    const int count = window.ControlCount();
    for (int i = 0; i < count; ++i) controls << window.Control(i);
  }
  for (const QPointer<QWidget>& c : controls) {
    if (!c) continue;
    if (const std::shared_ptr<Options> record = boundRecord(c)) {
      bool handled = false;
      const QVariant value = applyControl(*record, c, "Modify", &handled);
      if (handled) record->Value = value;
    }
  }
}

namespace {
// The record of a control for a live update: its key's, or the record of a control that
// previews the main window without a key.
std::shared_ptr<Options> liveRecord(const QWidget* control) {
  if (control && Previews()) {
    if (const auto* preview = Previews()->Find(control->objectName())) return *preview;
  }
  return boundRecord(control);
}
}  // namespace

void Prefsupdate(QWidget* control) {
  const std::shared_ptr<Options> record = liveRecord(control);
  if (!record) return;
  if (record->Preview) {
    // The live target shows the control's value at once, whatever the window is doing; the
    // record keeps its value until Save takes every control.
    Options preview = *record;
    bool handled = false;
    preview.Value = applyControl(preview, control, "Modify", &handled);
    if (!handled) return;
    if (std::holds_alternative<Follower>(preview.Objekt)) {
      applyLive(LiveTarget(preview), preview, "Update");
    } else {
      Deliver(control->objectName(), preview, true);
    }
    return;
  }
  if (Settings::exists() && Settings::get().Releasing) return;
  Prefsmod(control);
  Deliver(*Controls()->Find(control->objectName()), *record, true);
  if (record->RebuildsTabs && MainView::exists()) MainView::get().Createtabs();
}

void Prefrevert(QWidget* control, bool apply) {
  const std::shared_ptr<Options> record = boundRecord(control);
  if (!record) return;
  switch (const Kind kind = kindOf(control)) {
    case Kind::EditField: {
      access(kind, control, *record, "Revert");
      auto* field = qobject_cast<QLineEdit*>(control);
      field->setFocus(Qt::OtherFocusReason);
      field->setCursorPosition(0);
      field->selectAll();
      break;
    }
    case Kind::CheckBox:
      qobject_cast<QCheckBox*>(control)->setChecked(ToBoolean(record->Default));  // direct
      break;
    case Kind::BevelButton:
      access(kind, control, *record, "Revert");
      break;
    default:
      break;
  }
  if (apply) Prefsupdate(control);
}

std::optional<NumberRange> RangeOf(const QWidget* control) {
  const std::shared_ptr<Options> record = boundRecord(control);
  return record ? record->Range : std::nullopt;
}

bool BringIntoRange(QLineEdit* field) {
  const std::optional<NumberRange> range = RangeOf(field);
  if (!range) return false;
  const QString brought = range->Bring(field->text());
  if (brought == field->text()) return false;
  field->setText(brought);
  return true;
}

void ExpandIcons(QProgressBar* progress, QLabel* label, const std::function<bool()>& stopped) {
  const QPointer<QProgressBar> bar = progress;
  const QPointer<QLabel> text = label;
  ExpandIcons(
      [bar](int total) {
        if (bar) bar->setMaximum(total);
      },
      [bar, text](int number, const QString& target) {
        if (bar) bar->setValue(number);
        if (text) text->setText(target);
      },
      stopped);
}

}  // namespace zol::Cache
