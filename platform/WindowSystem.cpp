#include "platform/WindowSystem.h"

#include <QApplication>
#include <QWidget>

namespace zol::platform {

void bringToFront() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    w->raise();
    w->activateWindow();
  }
}

namespace {
int beeps = 0;
}  // namespace

void beep() {
  ++beeps;
  QApplication::beep();
}

int beepCount() { return beeps; }

}  // namespace zol::platform
