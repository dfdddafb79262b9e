#include "ui/dialogs/Service.h"

#include <QPointer>

namespace zol {

Service& Service::get() {
  static QPointer<Service> window;
  if (!window) window = new Service();
  return *window;
}

Service::Service() {
  setObjectName("Service");
  setWindowTitle("Service Codes");
  resize(360, 240);
}

}  // namespace zol
