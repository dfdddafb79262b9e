/*
 * Wraps a callable in an event filter object that is a child of the control, so Qt deletes it with
 * the control.
 */
#include "ui/chrome/EventHook.h"

#include <QObject>

namespace zol {

namespace {

class Hook : public QObject {
 public:
  Hook(QObject* control, std::function<bool(QEvent*)> hook) : QObject(control), hook_(std::move(hook)) {
    control->installEventFilter(this);
  }

 protected:
  // An empty hook would throw here, on the first event.
  bool eventFilter(QObject*, QEvent* event) override { return hook_(event); }

 private:
  std::function<bool(QEvent*)> hook_;
};

}  // namespace

QObject* hookEvents(QObject* control, std::function<bool(QEvent*)> hook) { return new Hook(control, std::move(hook)); }

}  // namespace zol
