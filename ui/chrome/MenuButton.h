#pragma once

#include <QPushButton>

namespace zol {

// A bevel button with a menu: its caption, and at its right end a small arrow pointing down
// that shows a menu opens from it. The menu itself is its owner's to show.
class MenuButton : public QPushButton {
  Q_OBJECT

 public:
  explicit MenuButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace zol
