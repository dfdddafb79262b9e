#include "ui/chrome/Undertab.h"

#include <QPainter>

namespace zol {

Undertab::Undertab(QWidget* parent) : QWidget(parent) {}

void Undertab::setKolor(const QColor& colour) {
  mKolor_ = colour.isValid() ? colour.toRgb() : QColor(0, 0, 0);
  setFillColor(mKolor_);
  emit Changed(mKolor_);
}

void Undertab::setFillColor(const QColor& colour) {
  fill_ = colour.isValid() ? colour.toRgb() : QColor(0, 0, 0);
  update();
}

void Undertab::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), fill_);
}

}  // namespace zol
