#include "ui/chrome/Pressable.h"

#include "ui/chrome/AccessibleControls.h"
#include "ui/chrome/Reentry.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <vector>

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
constexpr char kFocusMarkName[] = "qt_zol_focus_mark";

// While the control has the keyboard, a focus frame is drawn over the surface's own painting (the control itself, or the viewport of a scroll area).
class FocusMark : public QObject {
 public:
  FocusMark(QWidget* control, QWidget* surface) : QObject(control), control_(control), surface_(surface) {
    setObjectName(QLatin1String(kFocusMarkName));
    control->installEventFilter(this);
    if (surface != control) surface->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == control_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
      surface_->update();
      return false;
    }
    if (watched != surface_ || event->type() != QEvent::Paint || painting_) return false;
    painting_ = true;
    QCoreApplication::sendEvent(surface_, event);
    painting_ = false;
    if (control_->hasFocus()) {
      // A dotted line in the text colour round the edge: it reads on light and dark faces alike
      // and is never taken for a selection.
      QPainter g(surface_);
      g.setPen(QPen(control_->palette().color(QPalette::WindowText), 1, Qt::DotLine));
      g.setBrush(Qt::NoBrush);
      g.drawRect(surface_->rect().adjusted(0, 0, -1, -1));
    }
    return true;
  }

 private:
  QWidget* control_;
  QWidget* surface_;
  bool painting_ = false;
};

// Space on the focused control runs its press at the release, as a push button does; so does
// Return or Enter on a button, where the window's default button would not be the one meant.
class KeyboardPress : public QObject {
 public:
  KeyboardPress(QWidget* control, std::function<void()> click, bool byReturn)
      : QObject(control), control_(control), click_(std::move(click)), byReturn_(byReturn) {
    setObjectName(QLatin1String(kKeyboardPressName));
    control->setFocusPolicy(Qt::TabFocus);
    control->installEventFilter(this);
    markFocus(control);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!pressKey(*key)) return false;
        if (key->isAutoRepeat()) return true;
        if (event->type() == QEvent::KeyPress) {
          down_ = key->key();
        } else if (down_ == key->key()) {
          down_ = 0;
          if (control_->isEnabled()) run();  // may close the window: nothing after it
        }
        return true;
      }
      case QEvent::FocusOut:
        down_ = 0;
        return false;
      default:
        return false;
    }
  }

 private:
  void run() {
    if (!click_) {
      press(control_);
      return;
    }
    const Reentry once(this, "press");
    if (!once) return;
    const std::function<void()> click = click_;
    click();
  }

  bool pressKey(const QKeyEvent& key) const {
    if (key.key() == Qt::Key_Space) return key.modifiers() == Qt::NoModifier;
    if (!byReturn_) return false;
    if (key.key() == Qt::Key_Return) return key.modifiers() == Qt::NoModifier;
    return key.key() == Qt::Key_Enter && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  }

  QWidget* control_;
  std::function<void()> click_;
  bool byReturn_;
  int down_ = 0;
};

// The arrow keys of a toolbar that is a tab strip: they press the neighbouring button.
class StripKeys : public QObject {
 public:
  explicit StripKeys(QToolBar* bar) : QObject(bar), bar_(bar) {
    for (QToolButton* b : buttons()) b->installEventFilter(this);
    for (QAction* a : bar->actions()) connect(a, &QAction::changed, this, &StripKeys::followPushed);
    followPushed();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) followPushed();
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    int step = 0;
    if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down) step = 1;
    if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up) step = -1;
    if (step == 0 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    const std::vector<QToolButton*> all = buttons();
    const auto at = std::find(all.begin(), all.end(), watched);
    if (at == all.end() || all.size() < 2) return true;
    const auto n = static_cast<std::ptrdiff_t>(all.size());
    const std::ptrdiff_t from = at - all.begin();
    for (std::ptrdiff_t i = 1; i < n; ++i) {
      QToolButton* next = all[static_cast<std::size_t>(((from + step * i) % n + n) % n)];
      if (!next->isEnabled()) continue;
      next->setFocusPolicy(Qt::TabFocus);
      next->setFocus(Qt::TabFocusReason);
      next->click();
      break;
    }
    return true;
  }

 private:
  std::vector<QToolButton*> buttons() const {
    std::vector<QToolButton*> found;
    for (QAction* a : bar_->actions()) {
      if (auto* b = qobject_cast<QToolButton*>(bar_->widgetForAction(a)); b && !a->isSeparator()) found.push_back(b);
    }
    return found;
  }

  // The strip is one Tab stop: its pushed button, or its first when none is pushed.
  void followPushed() {
    const std::vector<QToolButton*> all = buttons();
    const bool anyPushed = std::any_of(all.begin(), all.end(), [](QToolButton* b) { return b->isChecked(); });
    for (QToolButton* b : all) {
      const bool stop = anyPushed ? b->isChecked() : b == all.front();
      b->setFocusPolicy(stop || b->hasFocus() ? Qt::TabFocus : Qt::NoFocus);
    }
  }

  QToolBar* bar_;
};

}  // namespace

void toolbarByKeyboard(QToolBar* bar, bool asTabStrip) {
  for (QAction* a : bar->actions()) {
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
    if (!button || a->isSeparator()) continue;
    pressByKeyboard(button, [button] { button->click(); });
  }
  if (asTabStrip) new StripKeys(bar);
}

void handlePress(QWidget* control, std::function<void()> down, std::function<void()> up) {
  installAccessibleControls();
  delete handlerOf(control);
  new PressHandler(control, std::move(down), std::move(up), Qt::LeftButton, kPressName);
  pressByKeyboard(control);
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
  pressByKeyboard(control);
  forgetAccessible(control);
}

void markFocus(QWidget* control, QWidget* surface) {
  if (control->findChild<FocusMark*>(QLatin1String(kFocusMarkName), Qt::FindDirectChildrenOnly)) return;
  new FocusMark(control, surface ? surface : control);
}

void pressByKeyboard(QWidget* control, std::function<void()> click, bool byReturn) {
  if (control->findChild<KeyboardPress*>(QLatin1String(kKeyboardPressName), Qt::FindDirectChildrenOnly)) return;
  new KeyboardPress(control, std::move(click), byReturn);
}

bool press(QWidget* control) {
  PressHandler* handler = handlerOf(control);
  if (!handler) return false;
  handler->press();
  return true;
}

bool hasPress(QWidget* control) { return handlerOf(control) != nullptr; }

}  // namespace zol
