#pragma once

#include "ui/chrome/QWindow.h"
#include "ui/chrome/SingleWindow.h"

namespace zol {

// The "Icon Legends" window, one instance.
class Legends : public SingleWindow<Legends, QWindow> {
  Q_OBJECT
  friend SingleWindow;

 private:
  Legends();
};

}  // namespace zol
