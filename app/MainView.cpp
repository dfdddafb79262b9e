#include "app/MainView.h"

#include <QtGlobal>

namespace zol {

namespace {
MainView::Hooks& hooks() {
  static MainView::Hooks h;
  return h;
}
}  // namespace

void MainView::Register(const Hooks& h) { hooks() = h; }

MainView& MainView::get() {
  // The window registers itself when it is made; the program makes it at start.
  if (!hooks().get) qFatal("The main window was asked for before it was ever made");
  return hooks().get();
}

bool MainView::exists() { return hooks().exists && hooks().exists(); }

void MainView::destroy() {
  if (hooks().destroy) hooks().destroy();
}

}  // namespace zol
