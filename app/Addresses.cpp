#include "app/Addresses.h"

namespace zol::Manager {

QString Basepath(const QString& url) {
  // Positions count from 1: the search for "/" starts at the ninth character.
  const qsizetype slash = url.indexOf('/', 8);
  const QString base = slash < 0 ? QString() : url.left(slash + 1);
  if (url.contains(' ') || url.contains('\r') || !url.contains('.')) return "Bad address";
  if (!base.isEmpty()) return base;
  if (url.startsWith("http://", Qt::CaseInsensitive) || url.startsWith("https://", Qt::CaseInsensitive)) return url;
  const qsizetype first = url.indexOf('/');
  if (url.startsWith("www.", Qt::CaseInsensitive)) {
    if (first < 0) return url;
    return first > 0 ? url.left(first) : url;
  }
  return first < 0 ? url : url.left(first);
}

}  // namespace zol::Manager
