#pragma once

#include "ui/chrome/Rectangle.h"

#include <QColor>

namespace zol {

// The coloured strip, a kind of rectangle shape: Kolor is its colour; writing it also sets
// the shape's fill colour and raises Changed, also when the colour does not change. It starts
// black, without a border.
class Undertab : public Rectangle {
  Q_OBJECT
  Q_PROPERTY(QColor Kolor READ Kolor WRITE setKolor)

 public:
  explicit Undertab(QWidget* parent = nullptr);

  QColor Kolor() const { return mKolor_; }
  void setKolor(const QColor& colour);

 signals:
  void Changed(const QColor& colour);

 private:
  QColor mKolor_{0, 0, 0};
};

}  // namespace zol
