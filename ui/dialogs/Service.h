#pragma once

#include "ui/chrome/QWindow.h"
#include "ui/chrome/SingleWindow.h"

namespace zol {

// The "Service Codes" window, one instance.
class Service : public SingleWindow<Service, QWindow> {
  Q_OBJECT
  friend SingleWindow;

 private:
  Service();
};

}  // namespace zol
