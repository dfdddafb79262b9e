#include "platform/Fiber.h"

#include "platform/Sanitizer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <vector>

#ifdef ZOL_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace zol {

namespace ctx = boost::context;

namespace {
// Thrown inside a fiber to unwind its stack when it is killed.
struct Killed {};

// AddressSanitizer is told of every switch between stacks: unwinding an exception on a stack
// it does not know of would leave stale poison behind, and its reports would name the wrong
// stack. Without the sanitizer these do nothing.
struct StackSpan {
  const void* bottom = nullptr;
  std::size_t size = 0;
};

// Before leaving the running stack for `to`; `save` is null when the running stack ends.
inline void switchingTo([[maybe_unused]] void** save, [[maybe_unused]] const StackSpan& to) {
#ifdef ZOL_ADDRESS_SANITIZER
  __sanitizer_start_switch_fiber(save, to.bottom, to.size);
#endif
}

// First thing on the stack switched to; `from` learns the stack that was left.
inline void switchedFrom([[maybe_unused]] void* saved, [[maybe_unused]] StackSpan* from) {
#ifdef ZOL_ADDRESS_SANITIZER
  __sanitizer_finish_switch_fiber(saved, from ? &from->bottom : nullptr, from ? &from->size : nullptr);
#endif
}

// Stacks of ended fibers, kept for the next ones: unmapping a stack makes the kernel stop every
// thread of the process to forget its pages, which cost a short batch as much as its work. Under
// AddressSanitizer every stack is fresh, so no poison of an ended fiber's frames is left over.
constexpr std::size_t kSpareStacks = 4;
std::vector<ctx::stack_context>& spareStacks() {
  // Never destroyed: a fiber may end during the program's own end, after other statics went.
  static auto* spare = [] {
    auto* v = new std::vector<ctx::stack_context>;
    v->reserve(kSpareStacks);
    return v;
  }();
  return *spare;
}

// The fiber stacks' allocator, noting where the stack lies.
struct NotedStack {
  ctx::stack_context allocate() {
    std::vector<ctx::stack_context>& spare = spareStacks();
    ctx::stack_context sc;
    if (spare.empty()) {
      sc = stacks.allocate();
    } else {
      sc = spare.back();
      spare.pop_back();
    }
    span->bottom = static_cast<char*>(sc.sp) - sc.size;
    span->size = sc.size;
    return sc;
  }
  void deallocate(ctx::stack_context& sc) noexcept {
#ifndef ZOL_ADDRESS_SANITIZER
    std::vector<ctx::stack_context>& spare = spareStacks();
    if (spare.size() < kSpareStacks) {
      spare.push_back(sc);
      return;
    }
#endif
    stacks.deallocate(sc);
  }

  ctx::protected_fixedsize_stack stacks;
  StackSpan* span;
};

Fiber* s_current = nullptr;
// Yields, sleeps and waits asked for on the main stack, where none runs.
int s_mainStackWaits = 0;

// Widgets, modal dialogs and painting can run on a fiber's stack.
constexpr std::size_t kStackSize = 2 * 1024 * 1024;
}  // namespace

struct Fiber::Impl {
  std::function<void()> body;
  ctx::fiber self;    // the fiber's own continuation while it is not on the stack
  ctx::fiber caller;  // where to return to while it is on the stack
  State state = State::NotRunning;
  bool onStack = false;
  bool done = false;
  bool killRequested = false;
  bool suspended = false;
  quint64 token = 0;  // a wake-up carries the token of the wait it ends
  int loopLevel = 0;  // the event-loop level the fiber was entered at
  QElapsedTimer slice;  // since the fiber last resumed
  StackSpan stack;      // the fiber's own stack
  StackSpan callerStack;  // the stack it was last entered from
};

Fiber::Fiber(std::function<void()> body, QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {
  d->body = std::move(body);
}

Fiber::~Fiber() {
  killNow();
  if (d->onStack) qWarning("Fiber destroyed while on the stack");
}

void Fiber::killNow() {
  if (d->state == State::NotRunning || !d->self || d->onStack) return;
  d->killRequested = true;
  d->suspended = false;
  enter();
}

void Fiber::setBody(std::function<void()> body) { d->body = std::move(body); }

Fiber::State Fiber::state() const { return d->state; }

Fiber* Fiber::current() {
  // Code that runs inside an event loop the fiber itself opened (a modal dialog) belongs to
  // that loop, not to the fiber: it must not switch the fiber's stack out from under it.
  if (s_current && QThread::currentThread()->loopLevel() != s_current->d->loopLevel) return nullptr;
  return s_current;
}

void Fiber::run() {
  if (d->state != State::NotRunning) return;
  d->done = false;
  d->killRequested = false;
  d->suspended = false;
  d->self = ctx::fiber(std::allocator_arg, NotedStack{ctx::protected_fixedsize_stack(kStackSize), &d->stack},
                       [this](ctx::fiber&& caller) {
                         switchedFrom(nullptr, &d->callerStack);
                         d->caller = std::move(caller);
                         try {
                           if (!d->killRequested && d->body) d->body();
                         } catch (const Killed&) {
                         } catch (const ctx::detail::forced_unwind&) {
                           throw;
                         } catch (const std::exception& e) {
                           qWarning("Fiber ended by an exception: %s", e.what());
                         } catch (...) {
                           qWarning("Fiber ended by an exception");
                         }
                         d->done = true;
                         switchingTo(nullptr, d->callerStack);
                         return std::move(d->caller);
                       });
  d->state = State::Running;
  scheduleResume();
}

void Fiber::scheduleResume() {
  const quint64 token = ++d->token;
  QMetaObject::invokeMethod(this, [this, token] { wake(token); }, Qt::QueuedConnection);
}

void Fiber::wake(quint64 token) {
  if (token != d->token || d->suspended) return;
  enter();
}

void Fiber::enter() {
  if (d->onStack || !d->self) return;
  d->onStack = true;
  d->loopLevel = QThread::currentThread()->loopLevel();
  d->slice.start();
  Fiber* previous = s_current;
  s_current = this;
  d->state = State::Running;
  void* saved = nullptr;
  switchingTo(&saved, d->stack);
  d->self = std::move(d->self).resume();
  switchedFrom(saved, nullptr);
  s_current = previous;
  d->onStack = false;
  if (d->done) {
    d->self = ctx::fiber();
    d->state = State::NotRunning;
    ++d->token;  // any wake-up still queued is stale
    emit finished();
  }
}

void Fiber::switchOut() {
  if (d->killRequested) throw Killed{};
  void* saved = nullptr;
  switchingTo(&saved, d->callerStack);
  d->caller = std::move(d->caller).resume();
  switchedFrom(saved, &d->callerStack);
  if (d->killRequested) throw Killed{};
}

void Fiber::kill() {
  if (d->state == State::NotRunning) return;
  d->killRequested = true;
  d->suspended = false;
  if (current() == this) throw Killed{};
  // A fiber further down the stack (one that opened a modal dialog) unwinds at its next yield.
  if (!d->onStack) scheduleResume();
}

void Fiber::suspend() {
  if (d->state == State::NotRunning) return;
  d->suspended = true;
  ++d->token;
  d->state = State::Suspended;
  if (current() == this) switchOut();
}

void Fiber::resume() {
  if (!d->suspended) return;
  d->suspended = false;
  d->state = State::Running;
  if (!d->onStack) scheduleResume();
}

void Fiber::resumeNow() {
  if (d->state != State::Running || d->suspended || d->onStack || !d->self) return;
  ++d->token;  // the wake-up already queued is stale
  enter();
}

void Fiber::yield() {
  Fiber* f = current();
  if (!f) {
    ++s_mainStackWaits;
    return;
  }
  f->scheduleResume();
  f->switchOut();
}

void Fiber::yieldInFiber() {
  if (current()) yield();
}

void Fiber::pauseInFiber() {
  if (current()) pause();
}

int Fiber::mainStackWaits() { return s_mainStackWaits; }

Fiber* Fiber::spawn(QObject* owner, std::function<void()> body) {
  auto* f = new Fiber(std::move(body), owner);
  connect(f, &Fiber::finished, f, &QObject::deleteLater);
  f->run();
  return f;
}

bool Fiber::sliceOver() {
  // About a frame: events and timers still run many times a second.
  constexpr qint64 kSliceMs = 8;
  Fiber* f = current();
  return !(f && f->d->slice.isValid() && f->d->slice.elapsed() < kSliceMs);
}

void Fiber::pause() {
  if (!current()) {
    ++s_mainStackWaits;
    return;
  }
  if (sliceOver()) yield();
}

void Fiber::sleep(int ms) {
  Fiber* f = current();
  if (!f) {
    ++s_mainStackWaits;
    return;
  }
  const quint64 token = ++f->d->token;
  f->d->state = State::Sleeping;
  QTimer::singleShot(qMax(0, ms), f, [f, token] { f->wake(token); });
  f->switchOut();
}

bool Fiber::waitFor(const std::function<bool()>& condition, int timeoutMs) {
  if (!current()) {
    ++s_mainStackWaits;
    return condition();
  }
  QDeadlineTimer deadline(qMax(0, timeoutMs));
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    sleep(1);
  }
  return true;
}

}  // namespace zol
