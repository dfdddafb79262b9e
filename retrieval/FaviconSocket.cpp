#include "retrieval/FaviconSocket.h"

#include "retrieval/HttpAnswer.h"
#include "retrieval/Manager.h"
#include "ui/main/Main.h"

namespace zol {

QByteArray FaviconSocket::Body(const QByteArray& source) { return source.mid(http::BodyStart(source)); }

void FaviconSocket::AwaitLookup() {
  Main& main = Main::get();
  main.Favlookups.insert(main.Favlookups.begin(), this);
  main.Favsub->setSingleShot(false);
  main.Favsub->start();
}

void FaviconSocket::Event_GotSource(const QByteArray& source, int, int) { Manager::UpdateEntry(Shelf, Body(source)); }

}  // namespace zol
