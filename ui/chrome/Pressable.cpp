#include "ui/chrome/Pressable.h"

#include "ui/chrome/AccessibleControls.h"

#include <QMouseEvent>
#include <QWidget>

namespace zol {

namespace {

class PressHandler : public QObject {
 public:
  PressHandler(QWidget* control, std::function<void()> down, std::function<void()> up)
      : QObject(control), down_(std::move(down)), up_(std::move(up)) {
    setObjectName(QStringLiteral("qt_zol_press"));
    control->installEventFilter(this);
  }

  void press() {
    if (down_) down_();
    if (up_) up_();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    if (event->type() == QEvent::MouseButtonPress) {
      pressed_ = true;
      if (down_) down_();
    } else if (pressed_) {
      pressed_ = false;
      // The handler may close the window; nothing here is touched after it.
      const std::function<void()> up = up_;
      if (up) up();
    }
    return true;
  }

 private:
  std::function<void()> down_;
  std::function<void()> up_;
  bool pressed_ = false;
};

PressHandler* handlerOf(QWidget* control) {
  return control ? control->findChild<PressHandler*>(QStringLiteral("qt_zol_press"), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

}  // namespace

void handlePress(QWidget* control, std::function<void()> down, std::function<void()> up) {
  installAccessibleControls();
  delete handlerOf(control);
  new PressHandler(control, std::move(down), std::move(up));
  forgetAccessible(control);
}

bool press(QWidget* control) {
  PressHandler* handler = handlerOf(control);
  if (!handler) return false;
  handler->press();
  return true;
}

bool hasPress(QWidget* control) { return handlerOf(control) != nullptr; }

}  // namespace zol
