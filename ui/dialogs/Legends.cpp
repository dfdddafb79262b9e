#include "ui/dialogs/Legends.h"

#include <QPointer>

namespace zol {

Legends& Legends::get() {
  static QPointer<Legends> window;
  if (!window) window = new Legends();
  return *window;
}

Legends::Legends() {
  setObjectName("Legends");
  setWindowTitle("Icon Legends");
  resize(360, 240);
}

}  // namespace zol
