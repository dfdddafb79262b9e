#include "retrieval/NetSocket.h"

#include "app/Box.h"
#include "app/Errors.h"
#include "app/Items.h"
#include "app/MainView.h"
#include "app/RowStore.h"
#include "app/Writeback.h"
#include "prefs/Cache.h"
#include "retrieval/Admission.h"
#include "retrieval/FaviconSocket.h"
#include "retrieval/Manager.h"

namespace zol {

namespace {

bool hasShelf(int shelf) { return shelf >= 0 && shelf < Box::Title.size(); }

bool genericFavicons() { return Cache::HeldBoolean(Cache::Usegen, "QVUseGenericFavicons"); }

}  // namespace

void NetSocket::Event_GotSource(const QByteArray& source, int headEnd, int errorCode) {
  // The item has ended for the status line, although its favicon is still to come.
  Manager::EndItem(Shelf);
  // Its place goes to the next shelf now. The page is analysed two turns of the event loop
  // later, once the next shelf's connection has been made and has written its request: the
  // pages of a round answer together, and analysed first they would hold every new request
  // back behind them.
  Admission::AdmitNext();
  Later(2, [this, source, headEnd, errorCode] {
    if (!hasShelf(Shelf)) return;
    Analyse(source, headEnd, errorCode);
    UpdateVisible();
    GetFavicon();
  });
}

void NetSocket::Later(int turns, std::function<void()> work) {
  ++waiting_;
  QMetaObject::invokeMethod(
      this,
      [this, turns, work = std::move(work)]() mutable {
        --waiting_;
        if (turns > 1) Later(turns - 1, std::move(work));
        else work();
      },
      Qt::QueuedConnection);
}

void NetSocket::Analyse(const QByteArray& source, int headEnd, int errorCode) {
  const int s = Shelf;
  Fields = PageFields{Box::Title[s], Box::Metatitle[s], Box::Description[s], Box::Keywords[s],
                      Box::Charset[s], Box::Server[s], Box::Powered[s], Box::Favicon[s]};
  ReadHeaders(source);
  if (errorCode == 0) ReadPage(source, headEnd, Got404);
  else Fields.Title = QString::fromUtf8("\u2716 ") + Manager::HTTPCodes(errorCode);
  Box::Title[s] = Fields.Title;
  Box::Metatitle[s] = Fields.Metatitle;
  Box::Description[s] = Fields.Description;
  Box::Keywords[s] = Fields.Keywords;
  Box::Charset[s] = Fields.Charset;
  Box::Server[s] = Fields.Server;
  Box::Powered[s] = Fields.Powered;
  Box::Favicon[s] = Fields.Favicon;
  Box::IP[s] = Address;
  Box::Domain[s] = Domain(Hostname);
}

void NetSocket::UpdateVisible() {
  const int row = Manager::Getrow(Shelf);
  if (row == -1 || !hasShelf(Shelf)) return;
  RowStore* list = MainView::get().Bookmarks;
  list->setCell(row, 0, Box::Title[Shelf]);
  list->setCell(row, 1, Box::Hostname[Shelf]);
}

void NetSocket::GetFavicon() {
  URLParser parser;
  const auto s = std::size_t(Shelf);
  FaviconSocket* fs = s < Manager::FaviconSockets.size() ? Manager::FaviconSockets[s] : nullptr;
  if (fs) fs->Shelf = Shelf;
  if (!fs || !Responded || genericFavicons()) {
    Manager::UpdateEntry(Shelf, {});
    return;
  }

  const QString fav = Box::Favicon[Shelf];
  QString host = Hostname;
  int port = Port;
  if (fav.isEmpty()) {
    fs->Location = QStringLiteral("/favicon.ico");
  } else if (http::StartsWithText(fav, QLatin1StringView("http://"))) {
    host = parser.Parse(fav);
    port = parser.Port;
    fs->Location = parser.Location;
  } else if (fav.startsWith(QLatin1String("../"))) {
    fs->Location = fav.mid(2);
  } else if (fav.startsWith(QLatin1Char('/'))) {
    fs->Location = fav;
  } else {
    fs->Location = Getrelative(fav, true) + QLatin1Char('/') + fav;
  }
  fs->Port = port;

  if (!http::EqualText(host, Hostname)) {
    fs->Hostname = host;
    fs->AwaitLookup();
    return;
  }
  // The favicon comes from where the page finally came from, without a new look-up.
  fs->Address = Address;
  fs->Alternates = Alternates;
  fs->Hostname = Hostname;
  fs->Aquire();
}

}  // namespace zol
