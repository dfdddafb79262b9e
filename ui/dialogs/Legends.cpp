#include "ui/dialogs/Legends.h"

namespace zol {

Legends::Legends() {
  setObjectName("Legends");
  setWindowTitle("Icon Legends");
  resize(360, 240);
}

}  // namespace zol
