#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace zol::test {

// A timer that ticks from construction to stop(), for telling whether work on the window's
// thread gave way: the longest stretch without a tick is the whole run when it never yields.
// A count of ticks alone would depend on how busy the machine is.
class TickWatch {
 public:
  // A batch that gives way may still lose a tick or two to a busy machine: a stretch counts
  // as held only past a quarter of a second.
  static constexpr qint64 kHeldMs = 250;

  explicit TickWatch(int intervalMs) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.elapsed();
      longestGap = std::max(longestGap, now - lastTick_);
      lastTick_ = now;
      ++ticks;
    });
    timer_.start(intervalMs);
    clock_.start();
  }
  TickWatch(const TickWatch&) = delete;
  TickWatch& operator=(const TickWatch&) = delete;

  // Ends the watch, the stretch since the last tick counted too; the time since the start.
  qint64 stop() {
    timer_.stop();
    const qint64 ms = clock_.elapsed();
    longestGap = std::max(longestGap, ms - lastTick_);
    return ms;
  }

  int ticks = 0;
  qint64 longestGap = 0;

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 lastTick_ = 0;
};

}  // namespace zol::test
