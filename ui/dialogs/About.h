#pragma once

#include "ui/chrome/QWindow.h"
#include "ui/chrome/SingleWindow.h"

namespace zol {

// The "About Zol Tarnquill" window, one instance.
class About : public SingleWindow<About, QWindow> {
  Q_OBJECT
  friend SingleWindow;

 private:
  About();
};

}  // namespace zol
