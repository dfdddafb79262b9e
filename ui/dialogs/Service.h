#pragma once

#include "ui/chrome/QWindow.h"

namespace zol {

// The "Service Codes" window, one instance.
class Service : public QWindow {
  Q_OBJECT

 public:
  static Service& get();

 private:
  Service();
};

}  // namespace zol
