#include "ui/dialogs/About.h"

#include <QPointer>

namespace zol {

About& About::get() {
  static QPointer<About> window;
  if (!window) window = new About();
  return *window;
}

About::About() {
  setObjectName("About");
  setWindowTitle("About Zol Tarnquill");
  resize(360, 240);
}

}  // namespace zol
