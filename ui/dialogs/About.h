#pragma once

#include "ui/chrome/QWindow.h"

namespace zol {

// The "About Zol Tarnquill" window, one instance.
class About : public QWindow {
  Q_OBJECT

 public:
  static About& get();

 private:
  About();
};

}  // namespace zol
