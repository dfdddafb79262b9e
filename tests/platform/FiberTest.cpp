/*
 * Checks that fibers share one thread with the Qt event loop without blocking it or each other. A
 * test starts a fiber with run(), turns the event loop through spinUntil until the awaited state
 * appears, then looks at flags and counters the body has set. The bodies capture these locals by
 * reference, so the locals must outlive the fiber. Outside a fiber, on the main stack, the waiting
 * calls return without running the event loop and are counted instead. Loops and dialogs that
 * could go on forever have a limit, so a failure shows as a failed check and not as a hang.
 */
#include "platform/Fiber.h"
#include "tests/support/MainStackCheck.h"
#include "tests/support/Spin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using zol::Fiber;
using zol::test::spinUntil;

TEST(Fiber, RunsOnALaterTurnOfTheEventLoopAndEnds) {
  bool ran = false;
  Fiber f([&] { ran = true; });
  bool finished = false;
  QObject::connect(&f, &Fiber::finished, [&] { finished = true; });
  f.run();
  EXPECT_FALSE(ran) << "run() only schedules the fiber";
  // The state is Running from run() on, before the body has begun. That is why the tests can wait
  // for isRunning() to turn false straight after starting a fiber.
  EXPECT_EQ(f.state(), Fiber::State::Running);
  ASSERT_TRUE(spinUntil([&] { return finished; }));
  EXPECT_TRUE(ran);
  EXPECT_EQ(f.state(), Fiber::State::NotRunning);
}

TEST(Fiber, TwoFibersInterleaveAtYields) {
  std::vector<int> order;
  Fiber a([&] {
    for (int i = 0; i < 3; ++i) {
      order.push_back(10 + i);
      Fiber::yield();
    }
  });
  Fiber b([&] {
    for (int i = 0; i < 3; ++i) {
      order.push_back(20 + i);
      Fiber::yield();
    }
  });
  a.run();
  b.run();
  ASSERT_TRUE(spinUntil([&] { return !a.isRunning() && !b.isRunning(); }));
  // The fibers take turns in the order they were started, and a yield lets the other go first
  // before the same fiber continues.
  EXPECT_EQ(order, (std::vector<int>{10, 20, 11, 21, 12, 22}));
}

TEST(Fiber, EventsAndTimersRunWhileAFiberYields) {
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(1);
  bool posted = false;
  Fiber f([&] {
    // A queued call is delivered only by the event loop, so posted turns true only if the loop
    // gets a turn between yields.
    QMetaObject::invokeMethod(qApp, [&] { posted = true; }, Qt::QueuedConnection);
    QElapsedTimer t;
    t.start();
    // A busy fiber that keeps yielding must not starve timers or posted calls.
    while ((ticks < 5 || !posted) && t.elapsed() < zol::test::kHangMs) Fiber::yield();
  });
  f.run();
  ASSERT_TRUE(spinUntil([&] { return !f.isRunning(); }));
  EXPECT_TRUE(posted);
  EXPECT_GE(ticks, 5);
}

TEST(Fiber, SleepWaitsAtLeastItsTimeAndLetsOthersRun) {
  qint64 slept = -1;
  int otherSteps = 0;
  Fiber sleeper([&] {
    QElapsedTimer t;
    t.start();
    Fiber::sleep(60);
    slept = t.elapsed();
  });
  Fiber other([&] {
    // slept stays -1 until the sleeper wakes, which makes it the signal to stop. The step limit
    // ends the loop if that never happens.
    while (slept < 0 && otherSteps < 100000) {
      ++otherSteps;
      Fiber::yield();
    }
  });
  sleeper.run();
  other.run();
  ASSERT_TRUE(spinUntil([&] { return !sleeper.isRunning() && !other.isRunning(); }));
  EXPECT_GE(slept, 60);
  EXPECT_GT(otherSteps, 1);
}

TEST(Fiber, KillUnwindsTheStackOfASleepingFiber) {
  // Its destructor sets the flag, which happens only if the killed fiber's stack is really
  // unwound.
  struct Guard {
    bool* flag;
    ~Guard() { *flag = true; }
  };
  bool unwound = false;
  bool after = false;
  Fiber f([&] {
    Guard g{&unwound};
    Fiber::sleep(60000);
    after = true;
  });
  f.run();
  // The fiber must have reached its sleep before the kill, or the guard would not exist yet. A
  // minute of sleep is far too long to end by itself during the test.
  ASSERT_TRUE(spinUntil([&] { return f.state() == Fiber::State::Sleeping; }));
  f.kill();
  ASSERT_TRUE(spinUntil([&] { return !f.isRunning(); }));
  EXPECT_TRUE(unwound);
  EXPECT_FALSE(after);
}

TEST(Fiber, AFiberCanKillItself) {
  bool after = false;
  Fiber* self = nullptr;
  Fiber f([&] {
    // kill() does not return when a fiber calls it on itself, so the line after it is never
    // reached.
    self->kill();
    after = true;
  });
  self = &f;
  f.run();
  ASSERT_TRUE(spinUntil([&] { return !f.isRunning(); }));
  EXPECT_FALSE(after);
}

TEST(Fiber, DestroyingASuspendedFiberUnwindsIt) {
  // Declared outside the block, since the guard writes to it while the fiber is being destroyed at
  // the block's end.
  bool unwound = false;
  {
    struct Guard {
      bool* flag;
      ~Guard() { *flag = true; }
    };
    Fiber f([&] {
      Guard g{&unwound};
      for (;;) Fiber::yield();
    });
    f.run();
    // Two turns of the event loop let the body start and build its guard. It never ends by itself,
    // so only the destructor can unwind it.
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(f.isRunning());
  }
  EXPECT_TRUE(unwound);
}

TEST(Fiber, AModalDialogInOneFiberDoesNotStopTheOthers) {
  int otherSteps = 0;
  bool dialogDone = false;
  bool stepsDuringDialog = false;
  Fiber dialog([&] {
    QMessageBox box(QMessageBox::Information, "t", "modal in a fiber", QMessageBox::Ok);
    // Close it only after the other fiber has been seen running.
    QTimer closer;
    const int before = otherSteps;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (otherSteps > before + 3) {
        stepsDuringDialog = true;
        box.accept();
      }
    });
    closer.start(5);
    // A fallback that closes the dialog if the other fiber is never seen to move;
    // stepsDuringDialog then stays false and the test fails. With the box as context, the shot is
    // dropped once the box is gone.
    QTimer::singleShot(zol::test::kHangMs, &box, &QMessageBox::accept);
    box.exec();
    dialogDone = true;
  });
  Fiber other([&] {
    while (!dialogDone && otherSteps < 1000000) {
      ++otherSteps;
      Fiber::yield();
    }
  });
  dialog.run();
  other.run();
  ASSERT_TRUE(spinUntil([&] { return !dialog.isRunning() && !other.isRunning(); }));
  EXPECT_TRUE(stepsDuringDialog);
}

TEST(Fiber, NeverResumedWhileOnTheStack) {
  // The fiber opens a nested event loop; its own stale wake-ups must not re-enter it.
  int depth = 0;
  int maxDepth = 0;
  Fiber* self = nullptr;
  Fiber f([&] {
    ++depth;
    // A second entry while the first is still on the stack would raise depth to 2, and maxDepth
    // remembers it.
    maxDepth = std::max(maxDepth, depth);
    self->resume();  // not suspended: must do nothing
    // The nested loop runs for 30 ms, time enough for a wake-up left over from run() or resume()
    // to be delivered while the fiber is active.
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    Fiber::yield();
    --depth;
  });
  self = &f;
  f.run();
  ASSERT_TRUE(spinUntil([&] { return !f.isRunning(); }));
  EXPECT_EQ(maxDepth, 1);
}

TEST(Fiber, SuspendAndResume) {
  int steps = 0;
  bool stop = false;
  Fiber f([&] {
    while (!stop) {
      ++steps;
      Fiber::yield();
    }
  });
  f.run();
  // Two steps mean that the fiber has yielded and come back at least once, so suspend() meets it
  // in the middle of its loop.
  ASSERT_TRUE(spinUntil([&] { return steps >= 2; }));
  f.suspend();
  const int frozen = steps;
  // A fiber that merely yielded would step again within these turns; a suspended one must not.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_EQ(steps, frozen);
  EXPECT_EQ(f.state(), Fiber::State::Suspended);
  f.resume();
  ASSERT_TRUE(spinUntil([&] { return steps > frozen; }));
  // Set while the fiber is switched out; it sees the flag when its yield returns and leaves the
  // loop.
  stop = true;
  ASSERT_TRUE(spinUntil([&] { return !f.isRunning(); }));
}

namespace {

// A way to wait that code may ask for, and how often it counts on the main stack.
struct MainStackAsk {
  const char* name;
  std::function<void()> ask;
  // waitFor counts as 1 even if its condition already holds, since asking is what is counted. The
  // two InFiber forms do nothing on the main stack and count 0.
  int counted;
};

const std::vector<MainStackAsk>& mainStackAsks() {
  static const std::vector<MainStackAsk> asks = {
      {"yield", [] { Fiber::yield(); }, 1},
      {"pause", [] { Fiber::pause(); }, 1},
      {"sleep", [] { Fiber::sleep(50); }, 1},
      {"waitFor", [] { EXPECT_FALSE(Fiber::waitFor([] { return false; }, 50)); }, 1},
      {"waitFor a condition that holds", [] { EXPECT_TRUE(Fiber::waitFor([] { return true; }, 50)); }, 1},
      {"yieldInFiber", [] { Fiber::yieldInFiber(); }, 0},
      {"pauseInFiber", [] { Fiber::pauseInFiber(); }, 0},
  };
  return asks;
}

}  // namespace

// On the main stack none of them runs the event loop, so a call posted before it does not run
// inside it: the caller is never run again inside itself. Those that wait are counted.
TEST(Fiber, OnTheMainStackNothingRunsTheEventLoopAndWaitsAreCounted) {
  EXPECT_EQ(Fiber::current(), nullptr);
  for (const MainStackAsk& a : mainStackAsks()) {
    SCOPED_TRACE(a.name);
    bool posted = false;
    QObject context;
    QMetaObject::invokeMethod(
        &context, [&] { posted = true; }, Qt::QueuedConnection);
    // The zero timer and the queued call above are both due at once, so even a single turn of the
    // event loop inside ask() would set one of the flags.
    QTimer timer;
    bool fired = false;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { fired = true; });
    timer.start(0);
    // The counter runs on through the whole process, so only the difference across the call means
    // anything.
    const int before = Fiber::mainStackWaits();
    a.ask();
    EXPECT_FALSE(posted);
    EXPECT_FALSE(fired);
    EXPECT_EQ(Fiber::mainStackWaits() - before, a.counted);
    zol::test::MainStackCheck::allow(a.counted);
    // Both flags must turn true now, which proves that the call and the timer were pending all
    // along and not lost.
    ASSERT_TRUE(spinUntil([&] { return posted && fired; }));
  }
}

// Inside a fiber they run as fibers do, and none is counted.
TEST(Fiber, InsideAFiberNoneOfThemIsCounted) {
  for (const MainStackAsk& a : mainStackAsks()) {
    SCOPED_TRACE(a.name);
    int before = 0;
    int after = 0;
    Fiber f([&] {
      // Both readings are taken inside the body, around the call, so they cover nothing but this
      // one way of waiting.
      before = Fiber::mainStackWaits();
      a.ask();
      after = Fiber::mainStackWaits();
    });
    f.run();
    ASSERT_TRUE(spinUntil([&] { return !f.isRunning(); }));
    EXPECT_EQ(after, before);
  }
}

TEST(Fiber, ResumeNowRunsTheFirstPartAtOnceAndTheRestFromTheEventLoop) {
  std::vector<int> steps;
  Fiber f([&] {
    steps.push_back(1);
    Fiber::yield();
    steps.push_back(2);
  });
  f.run();
  // run() has already scheduled a start, and resumeNow() overtakes it. The extra turns below check
  // that the overtaken wake-up does not run any step a second time.
  f.resumeNow();
  EXPECT_EQ(steps, std::vector<int>{1});
  ASSERT_TRUE(spinUntil([&] { return !f.isRunning(); }));
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_EQ(steps, (std::vector<int>{1, 2}));

  // A sleeping fiber sleeps on.
  bool woke = false;
  Fiber sleeper([&] {
    Fiber::sleep(60000);
    woke = true;
  });
  sleeper.run();
  ASSERT_TRUE(spinUntil([&] { return sleeper.state() == Fiber::State::Sleeping; }));
  // resumeNow() does not cut a sleep short, so the fiber keeps its state and the code after the
  // sleep does not run.
  sleeper.resumeNow();
  EXPECT_FALSE(woke);
  EXPECT_EQ(sleeper.state(), Fiber::State::Sleeping);
}

TEST(Fiber, ASpawnedFiberRunsAndDeletesItselfAndEndsWithItsOwner) {
  auto owner = std::make_unique<QObject>();
  bool ran = false;
  // A spawned fiber deletes itself when its body ends, so the test holds it by a QPointer, which
  // turns null at that moment.
  QPointer<Fiber> done = Fiber::spawn(owner.get(), [&] { ran = true; });
  ASSERT_TRUE(spinUntil([&] { return done.isNull(); }));
  EXPECT_TRUE(ran);

  struct Guard {
    bool* flag;
    ~Guard() { *flag = true; }
  };
  bool unwound = false;
  bool after = false;
  QPointer<Fiber> sleeping = Fiber::spawn(owner.get(), [&] {
    Guard g{&unwound};
    Fiber::sleep(60000);
    after = true;
  });
  ASSERT_TRUE(spinUntil([&] { return sleeping && sleeping->state() == Fiber::State::Sleeping; }));
  // Destroying the owner destroys the fiber within the same call: the checks that follow need no
  // turn of the event loop.
  owner.reset();
  EXPECT_TRUE(sleeping.isNull());
  EXPECT_TRUE(unwound);
  EXPECT_FALSE(after);
}

TEST(Fiber, WaitForIsBounded) {
  // Starts as true, so the false checked below can only come from waitFor giving up.
  bool result = true;
  qint64 waited = 0;
  Fiber f([&] {
    QElapsedTimer t;
    t.start();
    result = Fiber::waitFor([] { return false; }, 50);
    waited = t.elapsed();
  });
  f.run();
  ASSERT_TRUE(spinUntil([&] { return !f.isRunning(); }));
  EXPECT_FALSE(result);
  EXPECT_GE(waited, 50);
  EXPECT_LT(waited, zol::test::kHangMs) << "an unbounded wait would not end";
}

TEST(Fiber, AnExceptionEndsOnlyThatFiber) {
  Fiber f([] { throw std::runtime_error("boom"); });
  f.run();
  ASSERT_TRUE(spinUntil([&] { return !f.isRunning(); }));
  bool ranAgain = false;
  // The same object can be given a new body and run again after an exception has ended the first
  // one.
  f.setBody([&] { ranAgain = true; });
  f.run();
  ASSERT_TRUE(spinUntil([&] { return !f.isRunning(); }));
  EXPECT_TRUE(ranAgain);
}

TEST(Fiber, CodeInsideAFibersModalLoopDoesNotSwitchTheFiberOut) {
  // A handler that yields while a fiber's modal dialog runs belongs to the dialog's loop: it is
  // on the main stack, where its yield and sleep return at once and are counted.
  bool handlerYielded = false;
  // Starts with the opposite of the expected value, as counted does with -1, so a handler that
  // never ran cannot pass.
  bool fiberWasCurrentInHandler = true;
  int counted = -1;
  bool done = false;
  Fiber f([&] {
    QMessageBox box(QMessageBox::Information, "t", "modal", QMessageBox::Ok);
    // The dialog's own event loop calls this handler while the fiber is still inside exec(), yet
    // Fiber::current() must be null in it. One yield and one sleep make the count 2.
    QTimer::singleShot(5, &box, [&] {
      fiberWasCurrentInHandler = Fiber::current() != nullptr;
      const int before = Fiber::mainStackWaits();
      Fiber::yield();
      Fiber::sleep(2);
      counted = Fiber::mainStackWaits() - before;
      handlerYielded = true;
      box.accept();
    });
    box.exec();
    done = true;
  });
  f.run();
  ASSERT_TRUE(spinUntil([&] { return !f.isRunning(); }));
  zol::test::MainStackCheck::allow(2);
  EXPECT_TRUE(done);
  EXPECT_TRUE(handlerYielded);
  EXPECT_FALSE(fiberWasCurrentInHandler);
  EXPECT_EQ(counted, 2);
}

TEST(Fiber, PauseGivesWayOnlyAfterATimeSlice) {
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(1);
  int steps = 0;
  Fiber f([&] {
    QElapsedTimer t;
    t.start();
    // The loop is bound by time, not by steps, so how many steps it makes depends on how seldom
    // pause() gives way.
    while (t.elapsed() < 300) {
      ++steps;
      Fiber::pause();
    }
  });
  f.run();
  ASSERT_TRUE(spinUntil([&] { return !f.isRunning(); }));
  // Far fewer turns to the event loop than steps, yet timers kept running.
  EXPECT_GT(steps, 1000);
  // At least 3 ticks show that pause() does let the event loop run. The upper bound shows that it
  // does so rarely: with 2000 steps, fewer than 200 ticks are allowed.
  EXPECT_GE(ticks, 3);
  EXPECT_LT(ticks, steps / 10);
}
