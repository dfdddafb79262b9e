#include "ui/chrome/Reentry.h"

#include <QSet>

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

}  // namespace zol
