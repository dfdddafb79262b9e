#include "ui/chrome/UnifiedWindow.h"

#include "app/App.h"
#include "platform/Paths.h"

namespace zol {

UnifiedWindow::UnifiedWindow(QWidget* parent) : QMainWindow(parent) { LoadUnifiedImage(); }

void UnifiedWindow::LoadUnifiedImage() {
  const QString images = platform::childIgnoringCase(App::get().Resources, "Images");
  frame_.load(platform::childIgnoringCase(images, "Windowframe.tif"));
}

}  // namespace zol
