#include "retrieval/FaviconSocket.h"

#include "retrieval/HttpAnswer.h"
#include "retrieval/Manager.h"

namespace zol {

QByteArray FaviconSocket::Body(const QByteArray& source) { return source.mid(http::BodyStart(source)); }

void FaviconSocket::Event_GotSource(const QByteArray& source, int, int) { Manager::UpdateEntry(Shelf, Body(source)); }

}  // namespace zol
