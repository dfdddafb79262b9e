#pragma once

#include "ui/chrome/Canvas.h"

namespace zol {

// The "revert to default" arrow: shows "reverse.png" of the resources' "Images" folder and
// raises Clicked when a press on it is released, wherever the release is. Disabled, the
// arrow is drawn grey and faint.
class Revertlet : public Canvas {
  Q_OBJECT

 public:
  explicit Revertlet(QWidget* parent = nullptr);

 signals:
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  bool pressed_ = false;
};

}  // namespace zol
