#include "ui/chrome/Pressable.h"

#include "ui/chrome/AccessibleControls.h"
#include "ui/chrome/Reentry.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

namespace zol {

namespace {

constexpr char kPressName[] = "qt_zol_press";
constexpr char kContextualPressName[] = "qt_zol_contextual_press";

// Takes one button's presses and releases; the other buttons' pass on to the control.
class PressHandler : public QObject {
 public:
  PressHandler(QWidget* control, std::function<void()> down, std::function<void()> up, Qt::MouseButton button,
               const char* name)
      : QObject(control), down_(std::move(down)), up_(std::move(up)), button_(button) {
    setObjectName(QLatin1String(name));
    control->installEventFilter(this);
  }

  void press() {
    const Reentry once(this, "press");
    if (!once) return;
    if (down_) down_();
    if (up_) up_();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) return false;
    if (static_cast<QMouseEvent*>(event)->button() != button_) return false;
    if (event->type() == QEvent::MouseButtonPress) {
      pressed_ = true;
      if (down_) down_();
    } else if (pressed_) {
      pressed_ = false;
      // A release that comes while the handler still waits does not run it inside itself.
      const Reentry once(this, "press");
      if (!once) return true;
      // The handler may close the window; nothing here is touched after it.
      const std::function<void()> up = up_;
      if (up) up();
    }
    return true;
  }

 private:
  std::function<void()> down_;
  std::function<void()> up_;
  Qt::MouseButton button_;
  bool pressed_ = false;
};

PressHandler* handlerOf(QWidget* control, const char* name = kPressName) {
  return control ? control->findChild<PressHandler*>(QLatin1String(name), Qt::FindDirectChildrenOnly) : nullptr;
}

constexpr char kKeyboardPressName[] = "qt_zol_keyboard_press";

// Space on the focused control runs its press at the release, as a push button does; the
// control's own painting runs first and the focus frame goes over it.
class KeyboardPress : public QObject {
 public:
  explicit KeyboardPress(QWidget* control) : QObject(control), control_(control) {
    setObjectName(QLatin1String(kKeyboardPressName));
    control->setFocusPolicy(Qt::TabFocus);
    control->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier) return false;
        if (key->isAutoRepeat()) return true;
        if (event->type() == QEvent::KeyPress) {
          spaceDown_ = true;
        } else if (spaceDown_) {
          spaceDown_ = false;
          if (control_->isEnabled()) press(control_);  // may close the window: nothing after it
        }
        return true;
      }
      case QEvent::FocusOut:
        spaceDown_ = false;
        [[fallthrough]];
      case QEvent::FocusIn:
        control_->update();
        return false;
      case QEvent::Paint: {
        if (painting_) return false;
        painting_ = true;
        QCoreApplication::sendEvent(control_, event);
        painting_ = false;
        if (control_->hasFocus()) {
          QPainter g(control_);
          QStyleOptionFocusRect frame;
          frame.initFrom(control_);
          control_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &g, control_);
        }
        return true;
      }
      default:
        return false;
    }
  }

 private:
  QWidget* control_;
  bool spaceDown_ = false;
  bool painting_ = false;
};

}  // namespace

void handlePress(QWidget* control, std::function<void()> down, std::function<void()> up) {
  installAccessibleControls();
  delete handlerOf(control);
  new PressHandler(control, std::move(down), std::move(up), Qt::LeftButton, kPressName);
  forgetAccessible(control);
}

void handleContextualPress(QWidget* control, std::function<void()> down, std::function<void()> up) {
  delete handlerOf(control, kContextualPressName);
  new PressHandler(control, std::move(down), std::move(up), Qt::RightButton, kContextualPressName);
}

void handleScreenReaderPress(QWidget* control, std::function<void()> click) {
  installAccessibleControls();
  delete handlerOf(control);
  // No mouse button matches: the control's own handling keeps every press and release.
  new PressHandler(control, {}, std::move(click), Qt::NoButton, kPressName);
  forgetAccessible(control);
}

void pressByKeyboard(QWidget* control) {
  if (control->findChild<KeyboardPress*>(QLatin1String(kKeyboardPressName), Qt::FindDirectChildrenOnly)) return;
  new KeyboardPress(control);
}

bool press(QWidget* control) {
  PressHandler* handler = handlerOf(control);
  if (!handler) return false;
  handler->press();
  return true;
}

bool hasPress(QWidget* control) { return handlerOf(control) != nullptr; }

}  // namespace zol
