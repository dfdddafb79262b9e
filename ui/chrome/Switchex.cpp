#include "ui/chrome/Switchex.h"

#include "app/Additions.h"
#include "app/Objects.h"
#include "platform/Fiber.h"
#include "ui/chrome/AccessibleControls.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/Reentry.h"

#include <QMouseEvent>
#include <QSoundEffect>

namespace zol {

Switchex::Switchex(QWidget* parent) : Canvas(parent) {
  installAccessibleControls();
  setContextMenuPolicy(Qt::PreventContextMenu);
  setAcceptDrops(false);
  pressByKeyboard(
      this, [this] { click(); }, false);
  showFrame("switch_on.png");
}

void Switchex::showFrame(const QString& name) {
  shown_ = name;
  setBackdrop(Additions::DrawPNG(name));
}

void Switchex::Switcher(bool state, bool animate) {
  emit Switched(state);
  for (int step = 1; step <= 5; ++step) {
    const int n = state ? step : 6 - step;
    showFrame("switch_" + QString::number(n) + ".png");
    repaint();
    // Only a click lets events run between the frames, so that each frame is seen.
    if (animate) Fiber::yield();
  }
  showFrame(state ? "switch_on.png" : "switch_off.png");
  pValue_ = state;
  accessibleStateChanged(this);
}

void Switchex::click() {
  // The flip lets events run between its frames; a click meanwhile does not flip it inside itself.
  const Reentry once(this, "click");
  if (!once) return;
  if (Objects::Swish()) Objects::Swish()->play();
  Switcher(!pValue_, true);
}

void Switchex::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pressed_ = true;
}

void Switchex::mouseReleaseEvent(QMouseEvent* e) {
  // Released anywhere, a press on the switch flips it.
  if (e->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  click();
}

}  // namespace zol
