#include "ui/chrome/Reentry.h"

#include "platform/Fiber.h"

#include <QScopeGuard>
#include <QSet>

#include <memory>
#include <utility>

namespace zol {

namespace {

using Key = std::pair<const void*, QByteArray>;

QSet<Key>& runningNow() {
  static QSet<Key> keys;
  return keys;
}

}  // namespace

Reentry::Reentry(const QObject* owner, const char* handler)
    : owner_(owner), handler_(handler), entered_(!runningNow().contains({owner_, handler_})) {
  if (!entered_) return;
  runningNow().insert({owner_, handler_});
  busy_.emplace(owner);
}

Reentry::~Reentry() {
  if (entered_) runningNow().remove({owner_, handler_});
}

bool Reentry::running(const QObject* owner, const char* handler) {
  return runningNow().contains({owner, QByteArray(handler)});
}

Fiber* Reentry::inFiber(QObject* owner, const char* handler, std::function<void()> work) {
  if (running(owner, handler)) return nullptr;
  // Taken now, not when the fiber starts on a later turn: input that comes before then waits.
  auto guard = std::make_shared<std::optional<Reentry>>();
  guard->emplace(owner, handler);
  return Fiber::spawn(owner, [guard, work = std::move(work)] {
    // Let go as the work ends, also when the fiber is killed with its owner.
    const auto release = qScopeGuard([&guard] { guard->reset(); });
    work();
  });
}

}  // namespace zol
