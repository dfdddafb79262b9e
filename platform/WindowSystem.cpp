#include "platform/WindowSystem.h"

#include "platform/RunState.h"

#include <QApplication>
#include <QWidget>

namespace zol::platform {

void bringToFront() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    w->raise();
    w->activateWindow();
  }
  // A question the program waits on comes out on top, with the keyboard.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
}

namespace {
// The beeps sounded in the run, for the tests.
struct Beeps {
  int count = 0;
};
}  // namespace

void beep() {
  ++RunState::of<Beeps>().count;
  // A run without windows (the engines' tests) has no application of widgets to sound it.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

int beepCount() { return RunState::of<Beeps>().count; }

}  // namespace zol::platform
