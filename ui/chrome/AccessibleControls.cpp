#include "ui/chrome/AccessibleControls.h"

#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/Revertlet.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Tablet.h"
#include "ui/chrome/UpDownArrows.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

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

// A pop-up menu read by the name it is given, its choice as its value. Qt's own reading on
// Linux takes the choice for the name and leaves the name to a label beside it, which these
// menus do not have: "Safari" alone does not tell what is being chosen.
class MenuAccessible : public QAccessibleWidget {
 public:
  explicit MenuAccessible(QComboBox* menu) : QAccessibleWidget(menu, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return menu()->currentText();
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return menu()->currentText();
    return QAccessibleWidget::text(t);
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

QAccessibleInterface* factory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* w = static_cast<QWidget*>(object);
  if (qobject_cast<Switchex*>(w)) return new ChromeAccessible(w, QAccessible::CheckBox);
  if (qobject_cast<Tablet*>(w)) return new ChromeAccessible(w, QAccessible::PageTab);
  if (qobject_cast<Revertlet*>(w)) return new ChromeAccessible(w, QAccessible::Button);
  if (qobject_cast<PrefsLink*>(w)) return new ChromeAccessible(w, QAccessible::Link);
  if (qobject_cast<UpDownArrows*>(w)) return new ChromeAccessible(w, QAccessible::SpinBox);
  if (auto* menu = qobject_cast<QComboBox*>(w); menu && !menu->isEditable()) return new MenuAccessible(menu);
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

void forgetAccessible(QWidget* control) {
  // Qt makes a control's interface as soon as its text is first set, and keeps it.
  if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(control)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
  }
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
