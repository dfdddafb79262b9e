#pragma once

#include <QColor>
#include <QWidget>

namespace zol {

// The coloured strip, a kind of rectangle shape: Kolor is its colour; writing it also sets
// the shape's fill colour and raises Changed, also when the colour does not change.
class Undertab : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor Kolor READ Kolor WRITE setKolor)
  Q_PROPERTY(QColor FillColor READ FillColor WRITE setFillColor)

 public:
  explicit Undertab(QWidget* parent = nullptr);

  QColor Kolor() const { return mKolor_; }
  void setKolor(const QColor& colour);

  // The rectangle's own fill colour.
  QColor FillColor() const { return fill_; }
  void setFillColor(const QColor& colour);

 signals:
  void Changed(const QColor& colour);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QColor mKolor_{0, 0, 0};
  QColor fill_{0, 0, 0};
};

}  // namespace zol
