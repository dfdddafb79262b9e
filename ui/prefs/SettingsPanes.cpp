#include "ui/prefs/SettingsPanes.h"

#include "platform/Fiber.h"
#include "prefs/Cache.h"
#include "ui/chrome/EventHook.h"
#include "ui/prefs/CacheBinding.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>

namespace zol {

namespace panes {

constexpr const char* kHookName = "paneHook";


void hook(QWidget* control, std::function<bool(QEvent*)> handler) {
  if (control) hookEvents(control, std::move(handler))->setObjectName(QString::fromLatin1(kHookName));
}

void snapToEnds(QSlider* slider, int x) {
  if (!slider) return;
  if (x < 10) {
    slider->setValue(slider->minimum());
  } else if (x > slider->width() - 10) {
    slider->setValue(slider->maximum());
  }
}

void onLostFocus(QWidget* control, std::function<void()> handler) {
  hook(control, [handler = std::move(handler)](QEvent* e) {
    if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) handler();
    return false;
  });
}

void clampField(QLineEdit* field, const NumberRange& range) {
  if (!field) return;
  const QString brought = range.Bring(field->text());
  if (brought != field->text()) field->setText(brought);
}

int lowest(const QWidget* field) {
  const std::optional<NumberRange> range = Cache::RangeOf(field);
  return range ? int(range->Low) : 0;
}

int highest(const QWidget* field) {
  const std::optional<NumberRange> range = Cache::RangeOf(field);
  return range ? int(range->High) : 0;
}

void revert(std::initializer_list<QWidget*> controls, bool apply) {
  QPointer<QLineEdit> last;
  for (QWidget* control : controls) {
    if (!control) continue;
    Cache::Prefrevert(control, apply);
    if (auto* field = qobject_cast<QLineEdit*>(control)) last = field;
  }
  // A field that was disabled while it was reverted could not take the focus then.
  if (last && last->isEnabled() && !last->hasFocus()) {
    last->setFocus(Qt::OtherFocusReason);
    last->setCursorPosition(0);
    last->selectAll();
  }
}

}  // namespace panes

Settings::~Settings() {
  // A focused field that goes with the window loses its focus: its handler must not run then.
  qDeleteAll(findChildren<QObject*>(QString::fromLatin1(panes::kHookName)));
  // The icon thread's body uses the window: it ends while the window is still whole, and so do
  // the fibers of its handlers (the bookmarks file's read, the restart's wait).
  if (Finisher) Finisher->killNow();
  for (Fiber* fiber : findChildren<Fiber*>(Qt::FindDirectChildrenOnly)) fiber->killNow();
}

void Settings::attachPanes() {
  attachAppearance();
  attachNetwork();
  attachFavicons();
}

}  // namespace zol
