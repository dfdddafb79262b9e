#include "ui/dialogs/Service.h"

namespace zol {

Service::Service() {
  setObjectName("Service");
  setWindowTitle("Service Codes");
  resize(360, 240);
}

}  // namespace zol
