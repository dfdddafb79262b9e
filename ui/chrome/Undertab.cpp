/*
 * Stores a colour and fills the rectangle with it; an invalid colour becomes black before Changed.
 */
#include "ui/chrome/Undertab.h"

namespace zol {

Undertab::Undertab(QWidget* parent) : Rectangle(parent) {
  setBorderWidth(0);
  setFillColor(mKolor_);
}

void Undertab::setKolor(const QColor& colour) {
  mKolor_ = colour.isValid() ? colour.toRgb() : QColor(0, 0, 0);
  setFillColor(mKolor_);
  emit Changed(mKolor_);
}

}  // namespace zol
