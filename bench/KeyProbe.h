#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QInputDevice>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zol::bench {

// The wait a user feels: key presses sent to a window from a thread of their own, as the window
// system sends them while the program is busy, one at a time, and the time from each until the
// window takes it. The keys are taken before anything of the program sees them, so they change
// nothing. Times are read from a steady clock of this process.
class KeyProbe : public QObject {
 public:
  explicit KeyProbe(QWidget* window) : window_(window) {
    // A key event names the keyboard it came from, which Qt makes at its first use: here, on the
    // thread of the application, not on the sender's.
    QInputDevice::primaryKeyboard();
    qApp->installEventFilter(this);
    sender_ = std::thread([this] { send(); });
  }
  ~KeyProbe() override { stop(); }
  KeyProbe(const KeyProbe&) = delete;
  KeyProbe& operator=(const KeyProbe&) = delete;

  // Stops sending; a key still on its way has waited until now.
  void stop() {
    if (!sender_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      if (outstanding_) longest_ = std::max(longest_, now() - sentAt_);
      outstanding_ = false;
    }
    changed_.notify_all();
    sender_.join();
    qApp->removeEventFilter(this);
    // A key sent and not taken yet never reaches the program.
    QCoreApplication::removePostedEvents(window_, QEvent::KeyPress);
  }
  double longestMs() const {
    std::lock_guard lock(mutex_);
    return double(longest_) / 1e6;
  }
  int answered() const {
    std::lock_guard lock(mutex_);
    return answered_;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || watched != window_ || static_cast<QKeyEvent*>(event)->key() != kProbeKey) {
      return false;
    }
    {
      std::lock_guard lock(mutex_);
      if (outstanding_) {
        longest_ = std::max(longest_, now() - sentAt_);
        ++answered_;
        outstanding_ = false;
      }
    }
    changed_.notify_all();
    return true;
  }

 private:
  // A key no program binds.
  static constexpr Qt::Key kProbeKey = Qt::Key_F35;

  static qint64 now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  // The next key goes a millisecond after the window took the last one.
  void send() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      changed_.wait(lock, [this] { return stopping_ || !outstanding_; });
      if (stopping_) break;
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      lock.lock();
      if (stopping_) break;
      outstanding_ = true;
      sentAt_ = now();
      QCoreApplication::postEvent(window_, new QKeyEvent(QEvent::KeyPress, kProbeKey, Qt::NoModifier));
    }
  }

  QWidget* window_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool outstanding_ = false;
  qint64 sentAt_ = 0;
  qint64 longest_ = 0;
  int answered_ = 0;
  std::thread sender_;
};

}  // namespace zol::bench
