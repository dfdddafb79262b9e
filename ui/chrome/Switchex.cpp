#include "ui/chrome/Switchex.h"

#include "app/Additions.h"
#include "app/Objects.h"
#include "platform/Fiber.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSoundEffect>

namespace zol {

Switchex::Switchex(QWidget* parent) : QWidget(parent) {
  setFixedSize(45, 19);
  setBackdrop("switch_on.png");
}

void Switchex::setBackdrop(const QString& name) {
  backdrop_ = Additions::DrawPNG(name);
}

void Switchex::Switcher(bool state, bool animate) {
  emit Switched(state);
  for (int step = 1; step <= 5; ++step) {
    const int n = state ? step : 6 - step;
    setBackdrop("switch_" + QString::number(n) + ".png");
    repaint();
    if (animate) Fiber::yield();
  }
  setBackdrop(state ? "switch_on.png" : "switch_off.png");
  pValue_ = state;
  update();
}

void Switchex::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!backdrop_.isNull()) p.drawImage(QPoint(0, 0), backdrop_);
}

void Switchex::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pressed_ = true;
}

void Switchex::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  if (Objects::Swish) Objects::Swish->play();
  Switcher(!pValue_, true);
}

}  // namespace zol
