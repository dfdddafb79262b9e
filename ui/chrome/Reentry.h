#pragma once

#include "ui/chrome/InputGate.h"

#include <QByteArray>

#include <functional>
#include <optional>

class QObject;

namespace zol {

class Fiber;

// A handler that waits (on a fiber, a sheet, a process or the event loop) lets events run
// meanwhile, and a second press that arrives then would run it again inside itself, on state
// the first run still holds. Such a handler begins with
//   const Reentry once(this, "Save");
//   if (!once) return;
// and a second entry of the same handler of the same owner, while the first still runs, ends
// at once. The owner only names the handler; it may go while the handler runs. While the
// handler runs, the owner's window is busy: its other input waits until the handler has ended,
// also when the handler runs on a fiber.
class Reentry {
 public:
  Reentry(const QObject* owner, const char* handler);
  ~Reentry();
  Reentry(const Reentry&) = delete;
  Reentry& operator=(const Reentry&) = delete;

  // False when that handler of that owner was already running: the caller returns.
  explicit operator bool() const { return entered_; }

  static bool running(const QObject* owner, const char* handler);

  // For a handler whose work waits (a sheet, a sleep, a child process): the work runs in a fiber
  // of owner's own (it ends with owner), so that the handler returns at once, and the handler's
  // guard is held until the work ends: the window's input waits meanwhile, and a second entry
  // does nothing. Null when that handler of that owner already runs.
  static Fiber* inFiber(QObject* owner, const char* handler, std::function<void()> work);

 private:
  const void* owner_;
  QByteArray handler_;
  bool entered_;
  std::optional<InputGate::Busy> busy_;
};

}  // namespace zol
