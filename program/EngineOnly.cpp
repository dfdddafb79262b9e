#include "app/App.h"
#include "app/RowView.h"
#include "program/EngineStart.h"

#include <QCoreApplication>

// The engines alone, started as the program starts them but without a window: the open handler
// and the main view without a window, under Qt Core's application. Built with the program, so
// that an engine that needs anything of Qt Widgets or of the windows fails to link.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  zol::HeadlessView::Use();
  const bool started = zol::EngineStart::Open();
  if (started) zol::HeadlessView::get();
  zol::EngineStart::ResetRun();
  return started ? 0 : 1;
}
