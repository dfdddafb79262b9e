#include "ui/chrome/WindowFront.h"

namespace zol::Manager {

QString WindowFront;

}  // namespace zol::Manager
