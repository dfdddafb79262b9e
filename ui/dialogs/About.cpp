#include "ui/dialogs/About.h"

namespace zol {

About::About() {
  setObjectName("About");
  setWindowTitle("About Zol Tarnquill");
  resize(360, 240);
}

}  // namespace zol
