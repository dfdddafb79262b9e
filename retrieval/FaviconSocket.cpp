#include "retrieval/FaviconSocket.h"

#include "app/MainView.h"
#include "app/Records.h"
#include "retrieval/HttpAnswer.h"
#include "retrieval/PageEngine.h"

namespace zol {

QByteArray FaviconSocket::Body(const QByteArray& source) { return source.mid(http::BodyStart(source)); }

void FaviconSocket::AwaitLookup() { Pages().QueueFavlookup(Shelf); }

void FaviconSocket::Event_GotSource(const QByteArray& source, int, int) {
  // The decoding, the two pictures and the record's UPDATE need not hold up the answers of
  // other items waiting behind this one.
  Pages().Data().UpdateEntryWhenIdle(Shelf, Body(source));
}

}  // namespace zol
