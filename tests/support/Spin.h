#pragma once

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

namespace zol::test {

// Runs the event loop until the condition holds; false when the time limit passed first.
inline bool spinUntil(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

}  // namespace zol::test
