#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace zol::bench {

// The longest time the event loop went without a turn while it is watched: a timer of no time
// ticks at every turn. Times are read from the caller's clock, from its start.
class TurnWatch {
 public:
  explicit TurnWatch(const QElapsedTimer& clock) : clock_(clock) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      longest_ = std::max(longest_, now - last_);
      last_ = now;
      ++turns_;
    });
    timer_.start(0);
  }

  // Stops watching at this time of the clock, which counts as the end of a wait too.
  void stopAt(qint64 nowNs) {
    timer_.stop();
    longest_ = std::max(longest_, nowNs - last_);
  }
  double longestMs() const { return double(longest_) / 1e6; }
  int turns() const { return turns_; }

 private:
  const QElapsedTimer& clock_;
  QTimer timer_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
  int turns_ = 0;
};

}  // namespace zol::bench
