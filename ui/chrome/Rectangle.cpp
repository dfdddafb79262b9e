/*
 * Paints a flat filled box with a border in two colours, or a round rectangle once either oval
 * size is above zero. The setters store their value and call update(), which only schedules a
 * paint, so several changes in a row can share one; paintEvent then reads the fields afresh.
 */
#include "ui/chrome/Rectangle.h"

#include <QPainter>
#include <QPainterPath>

namespace zol {

Rectangle::Rectangle(QWidget* parent) : QWidget(parent) {}

void Rectangle::setFillColor(const QColor& colour) {
  fill_ = colour.isValid() ? colour.toRgb() : QColor(0, 0, 0);
  update();
}

void Rectangle::setBorderWidth(int pixels) {
  border_ = qMax(0, pixels);
  update();
}

void Rectangle::setBorderColor(const QColor& colour) {
  topLeft_ = bottomRight_ = colour;
  update();
}

void Rectangle::setTopLeftColor(const QColor& colour) {
  topLeft_ = colour;
  update();
}

void Rectangle::setBottomRightColor(const QColor& colour) {
  bottomRight_ = colour;
  update();
}

void Rectangle::setOvalWidth(int pixels) {
  ovalWidth_ = qMax(0, pixels);
  update();
}

void Rectangle::setOvalHeight(int pixels) {
  ovalHeight_ = qMax(0, pixels);
  update();
}

void Rectangle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF all = rect();
  if (ovalWidth_ > 0 || ovalHeight_ > 0) {
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on its path, so a border of 3 is drawn 1.5 inside the widget's bounds, or
    // its outer half would be clipped.
    const qreal inset = border_ / 2.0;
    p.setPen(border_ > 0 ? QPen(topLeft_, border_) : QPen(Qt::NoPen));
    p.setBrush(fill_);
    p.drawRoundedRect(all.adjusted(inset, inset, -inset, -inset), ovalWidth_ / 2.0, ovalHeight_ / 2.0);
    return;
  }
  p.fillRect(rect(), fill_);
  if (border_ <= 0) return;
  const int w = width();
  const int h = height();
  // No edge is thicker than the shorter side: 20 by 6 with a border of 10 gives 6.
  const int b = qMin(border_, qMin(w, h));
  // Bottom and right first, so that the top-left colour owns the two shared corners.
  p.fillRect(0, h - b, w, b, bottomRight_);
  p.fillRect(w - b, 0, b, h, bottomRight_);
  p.fillRect(0, 0, w, b, topLeft_);
  p.fillRect(0, 0, b, h, topLeft_);
}

}  // namespace zol
