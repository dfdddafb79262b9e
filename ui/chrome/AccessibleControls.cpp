#include "ui/chrome/AccessibleControls.h"

#include "ui/chrome/AccessibleList.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/Revertlet.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Tablet.h"
#include "ui/chrome/UpDownArrows.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

#include <utility>

namespace zol {

namespace {

class ChromeAccessible : public QAccessibleWidget {
 public:
  ChromeAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (auto* toggle = qobject_cast<Switchex*>(widget())) {
      s.checkable = true;
      s.checked = toggle->Value();
    } else if (auto* tab = qobject_cast<Tablet*>(widget())) {
      s.selectable = true;
      s.selected = tab->Selected;
    } else if (auto* tool = qobject_cast<QToolButton*>(widget()); tool && tool->isCheckable()) {
      s.checkable = true;
      s.checked = tool->isChecked();
    }
    return s;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      if (auto* label = qobject_cast<QLabel*>(widget())) return label->text();
    }
    return QAccessibleWidget::text(t);
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (!widget()->isEnabled()) return names;
    if (qobject_cast<UpDownArrows*>(widget())) {
      names << increaseAction() << decreaseAction();
    } else if (auto* tool = qobject_cast<QToolButton*>(widget()); tool && tool->isCheckable()) {
      names << pressAction() << toggleAction();
    } else {
      names << (qobject_cast<Switchex*>(widget()) ? toggleAction() : pressAction());
    }
    return names;
  }

  void doAction(const QString& name) override {
    if (!widget()->isEnabled()) return;
    if (auto* toggle = qobject_cast<Switchex*>(widget()); toggle && name == toggleAction()) {
      toggle->click();
    } else if (auto* arrows = qobject_cast<UpDownArrows*>(widget()); arrows && name == increaseAction()) {
      emit arrows->Up();
    } else if (arrows && name == decreaseAction()) {
      emit arrows->Down();
    } else if (auto* tool = qobject_cast<QToolButton*>(widget());
               tool && (name == pressAction() || name == toggleAction())) {
      // A toolbar item's press and toggle both run what its click runs, not a bare state flip.
      tool->click();
    } else if (name == pressAction()) {
      if (auto* tab = qobject_cast<Tablet*>(widget())) tab->press();
      if (auto* arrow = qobject_cast<Revertlet*>(widget())) emit arrow->Clicked();
      if (auto* link = qobject_cast<PrefsLink*>(widget())) emit link->Clicked();
      zol::press(widget());
    } else {
      QAccessibleWidget::doAction(name);
    }
  }
};

// A pop-up menu read as its choice, after the name it is given: "City: Atlanta". The bus
// carries a closed menu's choice only in its name (Qt's own reading takes the choice for the
// name and leaves the rest to a label beside it, which these menus do not have), and "City"
// alone does not tell what was chosen. Its list of items is its child, announced while open.
class MenuAccessible : public QAccessibleWidget {
 public:
  explicit MenuAccessible(QComboBox* menu) : QAccessibleWidget(menu, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return menu()->currentText();
    if (t == QAccessible::Name) {
      const QString name = widget()->accessibleName();
      const QString choice = menu()->currentText();
      if (name.isEmpty() || choice.isEmpty()) return name.isEmpty() ? choice : name;
      return name + QStringLiteral(": ") + choice;
    }
    return QAccessibleWidget::text(t);
  }

  int childCount() const override { return 1; }
  QAccessibleInterface* child(int i) const override {
    return i == 0 ? QAccessible::queryAccessibleInterface(menu()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() == menu()->view() ? 0 : -1;
  }
  QAccessibleInterface* focusChild() const override {
    if (!menu()->view()->isVisible()) return nullptr;
    QAccessibleInterface* items = child(0);
    QAccessibleInterface* item = items ? items->focusChild() : nullptr;
    return item ? item : items;
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.hasPopup = true;
    s.expandable = true;
    s.expanded = menu()->view()->isVisible();
    s.collapsed = !s.expanded;
    return s;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (widget()->isEnabled()) names << showMenuAction() << pressAction();
    return names;
  }

  void doAction(const QString& name) override {
    if (!widget()->isEnabled() || (name != showMenuAction() && name != pressAction())) {
      QAccessibleWidget::doAction(name);
      return;
    }
    if (menu()->view()->isVisible()) {
      menu()->hidePopup();
    } else {
      menu()->showPopup();
    }
  }

 private:
  QComboBox* menu() const { return static_cast<QComboBox*>(widget()); }
};

// A check box or radio button whose press and toggle are a click: the handlers that a click
// runs (its clicked signal) run for a screen reader too, where Qt's own toggle only flips the
// state.
class TickAccessible : public QAccessibleWidget {
 public:
  explicit TickAccessible(QAbstractButton* button)
      : QAccessibleWidget(button,
                          qobject_cast<QRadioButton*>(button) ? QAccessible::RadioButton : QAccessible::CheckBox) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    if (auto* box = qobject_cast<QCheckBox*>(widget()); box && box->checkState() == Qt::PartiallyChecked) {
      s.checkStateMixed = true;
    } else {
      s.checked = button()->isChecked();
    }
    if (button()->isDown()) s.pressed = true;
    return s;
  }

  QString text(QAccessible::Text t) const override {
    // Read as one line of words: the blanks that leave room for a field inside the caption
    // are not read out.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      return withoutMnemonics(button()->text()).simplified();
    }
    return QAccessibleWidget::text(t);
  }

  QStringList actionNames() const override {
    QStringList names;
    if (widget()->isEnabled()) {
      names << toggleAction();
      if (role() == QAccessible::CheckBox) names << pressAction();
    }
    return names << QAccessibleWidget::actionNames();
  }

  void doAction(const QString& name) override {
    if (!widget()->isEnabled()) return;
    if (name == toggleAction() || name == pressAction()) {
      button()->click();
    } else {
      QAccessibleWidget::doAction(name);
    }
  }

  QStringList keyBindingsForAction(const QString& name) const override {
    if (name == toggleAction() || name == pressAction()) {
      const QKeySequence key = QKeySequence::mnemonic(button()->text());
      if (!key.isEmpty()) return {key.toString(QKeySequence::NativeText)};
    }
    return QAccessibleWidget::keyBindingsForAction(name);
  }

 private:
  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

  // A caption as drawn: "&&" shows one "&", a lone "&" marks the next letter and is not shown.
  static QString withoutMnemonics(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
      if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
      shown += caption[i];
    }
    return shown;
  }
};

// What a slider stands for, kept on the slider for its reading.
class SliderReading : public QObject {
 public:
  SliderReading(QAbstractSlider* slider, std::function<double(int)> quantity, std::function<QString(int)> text)
      : QObject(slider), quantity(std::move(quantity)), text(std::move(text)) {}
  std::function<double(int)> quantity;
  std::function<QString(int)> text;
};

// A slider read by the quantity it stands for: its value read as the quantity is shown, and got
// and set as a number of that quantity.
class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  SliderAccessible(QAbstractSlider* slider, SliderReading* reading)
      : QAccessibleWidget(slider, QAccessible::Slider), reading_(reading) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value && reading_) return reading_->text(slider()->value());
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return at(slider()->value()); }
  QVariant maximumValue() const override { return at(slider()->maximum()); }
  QVariant minimumValue() const override { return at(slider()->minimum()); }
  QVariant minimumStepSize() const override { return QVariant(); }
  // The first position that stands for at least the quantity asked, or the end.
  void setCurrentValue(const QVariant& value) override {
    if (!reading_ || !slider()->isEnabled()) return;
    const double wanted = value.toDouble();
    int position = slider()->minimum();
    while (position < slider()->maximum() && reading_->quantity(position) < wanted) ++position;
    slider()->setValue(position);
  }

 private:
  QAbstractSlider* slider() const { return static_cast<QAbstractSlider*>(widget()); }
  QVariant at(int position) const { return reading_ ? QVariant(reading_->quantity(position)) : QVariant(position); }

  QPointer<SliderReading> reading_;
};

// A copy drawn beneath a control, as its shadow: screen readers are told it does not show, so
// the control's text is read once.
class ShadowAccessible : public QAccessibleWidget {
 public:
  explicit ShadowAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Graphic) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.invisible = true;
    s.focusable = false;
    return s;
  }

  QString text(QAccessible::Text) const override { return {}; }
};

constexpr char kShadow[] = "zolShadow";

QAccessibleInterface* factory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* w = static_cast<QWidget*>(object);
  if (w->property(kShadow).toBool()) return new ShadowAccessible(w);
  // A floating window is a window too, not a filler of the desktop.
  if (w->isWindow() && w->windowType() == Qt::Tool) return new QAccessibleWidget(w, QAccessible::Window);
  if (auto* list = qobject_cast<ListBox*>(w)) return accessibleList(list);
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
    return new TickAccessible(static_cast<QAbstractButton*>(w));
  }
  if (qobject_cast<Switchex*>(w)) return new ChromeAccessible(w, QAccessible::CheckBox);
  if (qobject_cast<Tablet*>(w)) return new ChromeAccessible(w, QAccessible::PageTab);
  if (qobject_cast<Revertlet*>(w)) return new ChromeAccessible(w, QAccessible::Button);
  if (qobject_cast<PrefsLink*>(w)) return new ChromeAccessible(w, QAccessible::Link);
  if (qobject_cast<UpDownArrows*>(w)) return new ChromeAccessible(w, QAccessible::SpinBox);
  if (auto* menu = qobject_cast<QComboBox*>(w); menu && !menu->isEditable()) return new MenuAccessible(menu);
  if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
    for (QObject* child : slider->children()) {
      if (auto* reading = dynamic_cast<SliderReading*>(child)) return new SliderAccessible(slider, reading);
    }
  }
  if (auto* tool = qobject_cast<QToolButton*>(w); tool && qobject_cast<QToolBar*>(tool->parentWidget())) {
    return new ChromeAccessible(w, tool->isCheckable() ? QAccessible::CheckBox : QAccessible::Button);
  }
  if (hasPress(w)) return new ChromeAccessible(w, QAccessible::Button);
  return nullptr;
}

}  // namespace

void installAccessibleControls() {
  static const bool installed = (QAccessible::installFactory(factory), true);
  (void)installed;
}

void drawnAsShadow(QWidget* copy) {
  installAccessibleControls();
  copy->setProperty(kShadow, true);
  forgetAccessible(copy);
}

void forgetAccessible(QWidget* control) {
  // Qt makes a control's interface as soon as its text is first set, and keeps it.
  if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(control)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
  }
}

void readSliderAs(QAbstractSlider* slider, std::function<double(int)> quantity, std::function<QString(int)> text) {
  installAccessibleControls();
  new SliderReading(slider, std::move(quantity), std::move(text));
  forgetAccessible(slider);
}

void accessibleStateChanged(QWidget* control) {
  if (!control || !QAccessible::isActive()) return;
  QAccessible::State changed;
  changed.checked = true;
  changed.selected = true;
  QAccessibleStateChangeEvent event(control, changed);
  QAccessible::updateAccessibility(&event);
}

}  // namespace zol
