#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace zol {

// A cooperative thread: a stackful fiber that runs on the GUI thread and gives way only
// when it yields, sleeps or waits. Each ready fiber is resumed from its own queued call,
// so a modal dialog open in one fiber does not starve the others.
class Fiber : public QObject {
  Q_OBJECT

 public:
  enum class State { NotRunning, Running, Suspended, Sleeping };

  explicit Fiber(std::function<void()> body = {}, QObject* parent = nullptr);
  ~Fiber() override;

  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;

  void setBody(std::function<void()> body);

  // Starts the fiber on a later turn of the event loop; does nothing while it runs.
  void run();
  // Ends the fiber: its stack unwinds the next time it would resume (at once when the
  // fiber kills itself). A fiber that is not running is left alone.
  void kill();
  // Ends a fiber that is not on the stack at once, unwinding its stack now. A subclass whose
  // body uses its members calls it from its own destructor.
  void killNow();

  State state() const;
  bool isRunning() const { return state() != State::NotRunning; }

  // Suspends a running fiber until resume(); a suspended fiber is not scheduled.
  void suspend();
  void resume();
  // Runs a fiber that is ready now, on the caller's stack, up to its next yield, instead of on
  // a later turn: for work whose first part the caller wants done when it returns, and whose
  // rest goes on from the event loop. Does nothing to a fiber that sleeps, is suspended or is on
  // the stack.
  void resumeNow();

  // Runs body in a fiber of its own, a child of owner (it ends with owner), which deletes
  // itself once body returns.
  static Fiber* spawn(QObject* owner, std::function<void()> body);

  // Inside a fiber: lets pending events and the other ready fibers run, then goes on.
  //
  // Outside a fiber none of yield, pause, sleep and waitFor runs the event loop: that would run
  // handlers inside their caller, and the caller inside itself. There they return at once
  // (waitFor with the condition as it stands) and count in mainStackWaits(). Work that needs
  // the window's turns runs in a fiber, or is sliced from the event loop.
  static void yield();
  // Yields inside a fiber; on the main stack does nothing, and is not counted. For code that
  // may run on either stack and has nothing to wait for on the main stack.
  static void yieldInFiber();
  // Yields only once the fiber has run for a time slice since it last resumed: long loops
  // keep the window responsive without paying for a repaint at every step.
  static void pause();
  // pause() inside a fiber; on the main stack does nothing, and is not counted.
  static void pauseInFiber();
  // Whether pause() would yield now: the fiber has used up its time slice (always true
  // outside a fiber).
  static bool sliceOver();
  // Sleeps at least ms milliseconds, inside a fiber.
  static void sleep(int ms);
  // Yields until the condition holds or the time limit passes, inside a fiber; returns the
  // condition.
  static bool waitFor(const std::function<bool()>& condition, int timeoutMs);

  // The fiber whose stack is running, or nullptr on the main stack.
  static Fiber* current();
  // How many yields, pauses, sleeps and waits were asked for on the main stack in this
  // process, where none runs. The tests fail a test during which this grows.
  static int mainStackWaits();

 signals:
  void finished();

 private:
  struct Impl;
  void enter();
  void switchOut();
  void scheduleResume();
  void wake(quint64 token);

  std::unique_ptr<Impl> d;
};

}  // namespace zol
