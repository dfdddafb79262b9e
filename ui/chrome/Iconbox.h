#pragma once

#include <QWidget>

namespace zol {

class Canvas;

// A 22 by 22 frame for a 16 by 16 favicon: a white square with a light grey border, on it the
// canvas Icon at 3, 3, whose backdrop is the picture shown, and over that the hidden 20 by 20
// canvas Strike. The window that holds it sets the picture and shows or hides Strike.
class Iconbox : public QWidget {
  Q_OBJECT

 public:
  explicit Iconbox(QWidget* parent = nullptr);

  Canvas* Icon() const { return icon_; }
  Canvas* Strike() const { return strike_; }

 private:
  Canvas* icon_ = nullptr;
  Canvas* strike_ = nullptr;
};

}  // namespace zol
