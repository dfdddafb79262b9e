#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace zol::test {

// The bound of a wait for something that is to happen: far beyond any honest run, on a machine
// whose every core is busy or under the sanitizers. Reaching it means the program hung.
constexpr int kHangMs = 30000;

// Runs the event loop until the condition holds; false when the time limit passed first.
inline bool spinUntil(const std::function<bool()>& done, int ms = kHangMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

}  // namespace zol::test
