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
  // A run without windows (the engines' tests) has no application of widgets to sound it.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

int beepCount() { return beeps; }

}  // namespace zol::platform
