#pragma once

#include <QTimer>

#include <algorithm>
#include <functional>

namespace zol::test {

// Watches work that runs on the window's thread: a zero timer ticks on every turn of the event
// loop, and each tick reads how far the work has come. Work that gives way is cut into slices
// with turns between them; work that holds the window is done between two ticks, as one slice.
// Turns and slices are counted, not timed: a busy machine changes neither.
class TickWatch {
 public:
  // done: how much of the work is done (rows, cookies, ...); busy: the work is under way.
  explicit TickWatch(std::function<qint64()> done, std::function<bool()> busy = {})
      : done_(std::move(done)), busy_(std::move(busy)), last_(done_()) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start(0);
  }
  TickWatch(const TickWatch&) = delete;
  TickWatch& operator=(const TickWatch&) = delete;

  // Ends the watch; the work done since the last tick counts as a slice too.
  void stop() {
    timer_.stop();
    tick();
  }

  int slices = 0;           // turns at which the work had gone on since the turn before
  qint64 largestSlice = 0;  // the most work done between two turns
  int busyTurns = 0;        // turns while the work was under way
  qint64 highest = 0;       // the most the watched figure read at a turn

 private:
  void tick() {
    if (busy_ && busy_()) ++busyTurns;
    const qint64 now = done_();
    highest = std::max(highest, now);
    if (now == last_) return;
    ++slices;
    largestSlice = std::max(largestSlice, now - last_);
    last_ = now;
  }

  std::function<qint64()> done_;
  std::function<bool()> busy_;
  qint64 last_ = 0;
  QTimer timer_;
};

}  // namespace zol::test
