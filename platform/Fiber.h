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

  // Lets pending events and the other ready fibers run, then goes on. Outside any fiber it
  // processes pending events once.
  static void yield();
  // Yields inside a fiber; on the main stack does nothing. For work that may run inside a
  // handler, where running the event loop would let others end what it works on.
  static void yieldInFiber();
  // Yields only once the fiber has run for a time slice since it last resumed: long loops
  // keep the window responsive without paying for a repaint at every step.
  static void pause();
  // Whether pause() would yield now: the fiber has used up its time slice (always true
  // outside a fiber).
  static bool sliceOver();
  // Sleeps at least ms milliseconds; outside a fiber it runs the event loop meanwhile.
  static void sleep(int ms);
  // Yields until the condition holds or the time limit passes; returns the condition.
  static bool waitFor(const std::function<bool()>& condition, int timeoutMs);

  // The fiber whose stack is running, or nullptr on the main stack.
  static Fiber* current();
  // How many yields, sleeps and waits of code on the main stack are letting events run now:
  // while one does, the code that called it is still on the stack.
  static int pumps();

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
