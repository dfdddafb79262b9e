#pragma once

#include "ui/chrome/QWindow.h"

namespace zol {

// The "Icon Legends" window, one instance.
class Legends : public QWindow {
  Q_OBJECT

 public:
  static Legends& get();

 private:
  Legends();
};

}  // namespace zol
