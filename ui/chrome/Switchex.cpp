#include "ui/chrome/Switchex.h"

#include "app/Additions.h"
#include "app/Objects.h"
#include "ui/chrome/AccessibleControls.h"
#include "ui/chrome/Pressable.h"

#include <QMouseEvent>
#include <QSoundEffect>
#include <QTimer>

namespace zol {

Switchex::Switchex(QWidget* parent) : Canvas(parent) {
  installAccessibleControls();
  setContextMenuPolicy(Qt::PreventContextMenu);
  setAcceptDrops(false);
  pressByKeyboard(
      this, [this] { click(); }, false);
  showFrame("switch_on.png");
  frames_ = new QTimer(this);
  frames_->setInterval(0);
  connect(frames_, &QTimer::timeout, this, &Switchex::nextStep);
}

void Switchex::showFrame(const QString& name) {
  shown_ = name;
  setBackdrop(Additions::DrawPNG(name));
}

void Switchex::showStep(bool state, int step) {
  showFrame("switch_" + QString::number(state ? step : 6 - step) + ".png");
  repaint();
}

void Switchex::settle(bool state) {
  showFrame(state ? "switch_on.png" : "switch_off.png");
  pValue_ = state;
  accessibleStateChanged(this);
}

void Switchex::Switcher(bool state, bool animate) {
  // A change asked for while a click's flip still runs ends that flip: the newer state holds.
  frames_->stop();
  flipping_.reset();
  emit Switched(state);
  if (!animate) {
    for (int step = 1; step <= 5; ++step) showStep(state, step);
    settle(state);
    return;
  }
  flipTo_ = state;
  flipStep_ = 1;
  showStep(state, flipStep_);
  frames_->start();
}

void Switchex::nextStep() {
  if (flipStep_ < 5) {
    showStep(flipTo_, ++flipStep_);
    return;
  }
  frames_->stop();
  settle(flipTo_);
  flipping_.reset();
}

void Switchex::click() {
  // The flip lets events run between its frames: meanwhile the window's input waits, and a
  // click from elsewhere (a screen reader) does not start another.
  if (flipping_) return;
  if (Objects::Swish()) Objects::Swish()->play();
  Switcher(!pValue_, true);
  if (frames_->isActive()) flipping_.emplace(this, "click");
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
