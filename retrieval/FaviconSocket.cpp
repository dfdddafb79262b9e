#include "retrieval/FaviconSocket.h"

#include "retrieval/Manager.h"

namespace zol {

QByteArray FaviconSocket::Body(const QByteArray& source) {
  const qsizetype blank = source.indexOf("\r\n\r\n");
  return source.mid(blank < 0 ? 3 : blank + 4);
}

void FaviconSocket::Event_GotSource(const QByteArray& source, int, int) { Manager::UpdateEntry(Shelf, Body(source)); }

}  // namespace zol
