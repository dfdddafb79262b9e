/*
 * Draws two arrows in one box and turns a left click into a step signal. The press records the
 * half in pressed_ (1 upper, -1 lower, 0 none), paintEvent shades that half, and the release
 * clears it and emits the signal.
 */
#include "ui/chrome/UpDownArrows.h"

#include "ui/chrome/AccessibleControls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zol {

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent) {
  installAccessibleControls();
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName("Step up or down");
}

void UpDownArrows::stepField(QWidget* field) {
  // Tab treats a control whose keyboard goes to another as a stop of its own where it stands
  // in the chain; standing right after the field, it is never a second way into the field.
  setFocusProxy(nullptr);
  // setTabOrder passes over a widget with NoFocus and follows a focus proxy, so the arrows need a
  // focus policy and no proxy during the call.
  setFocusPolicy(Qt::TabFocus);
  QWidget::setTabOrder(field, this);
  setFocusPolicy(Qt::NoFocus);
  setFocusProxy(field);
}

void UpDownArrows::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal mid = height() / 2.0;
  const QColor face = isEnabled() ? QColor(0xFA, 0xFA, 0xFA) : QColor(0xF0, 0xF0, 0xF0);
  const QColor down(0xC8, 0xD2, 0xE0);
  p.setPen(QColor(0xA0, 0xA0, 0xA0));
  p.setBrush(face);
  p.drawRoundedRect(box, 3, 3);
  if (pressed_ != 0) {
    p.save();
    // The whole rounded box is drawn again but clipped to one half, which keeps its outer corners
    // round.
    p.setClipRect(pressed_ > 0 ? QRectF(0, 0, width(), mid) : QRectF(0, mid, width(), height() - mid));
    p.setBrush(down);
    p.drawRoundedRect(box, 3, 3);
    p.restore();
  }
  p.drawLine(QPointF(1, mid), QPointF(width() - 1, mid));
  p.setPen(Qt::NoPen);
  p.setBrush(isEnabled() ? QColor(0x30, 0x30, 0x30) : QColor(0xA8, 0xA8, 0xA8));
  const qreal cx = width() / 2.0;
  QPainterPath up;
  up.moveTo(cx - 3, mid - 3);
  up.lineTo(cx + 3, mid - 3);
  up.lineTo(cx, mid - 7);
  up.closeSubpath();
  QPainterPath dn;
  dn.moveTo(cx - 3, mid + 3);
  dn.lineTo(cx + 3, mid + 3);
  dn.lineTo(cx, mid + 7);
  dn.closeSubpath();
  p.drawPath(up);
  p.drawPath(dn);
}

void UpDownArrows::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() != Qt::LeftButton) return;
  // At height 20, y = 9.5 counts as up and y = 10 as down.
  pressed_ = e->position().y() < height() / 2.0 ? 1 : -1;
  update();
}

void UpDownArrows::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  // The state is cleared before the signal, so a slot finds the arrows already released.
  const int half = pressed_;
  pressed_ = 0;
  update();
  if (half > 0) emit Up();
  if (half < 0) emit Down();
}

}  // namespace zol
