#include "retrieval/NetSocket.h"

#include "app/Errors.h"
#include "app/Items.h"
#include "app/MainView.h"
#include "app/Records.h"
#include "app/RowStore.h"
#include "prefs/Cache.h"
#include "retrieval/FaviconSocket.h"
#include "retrieval/HttpAnswer.h"
#include "retrieval/PageEngine.h"

namespace zol {

namespace {

bool genericFavicons() { return Cache::HeldBoolean(Cache::Usegen(), "QVUseGenericFavicons"); }

}  // namespace

void NetSocket::Event_GotSource(const QByteArray& source, int headEnd, int errorCode) {
  // The item has ended for the status line, although its favicon is still to come.
  Pages().Items().EndItem(Shelf);
  // Its place goes to the next shelf now. The page is analysed two turns of the event loop
  // later, once the next shelf's connection has been made and has written its request: the
  // pages of a round answer together, and analysed first they would hold every new request
  // back behind them.
  Pages().AdmitNext();
  fetched_ = Fetched{source, headEnd, errorCode};
  Later(2, [this] {
    if (AnalyseFetched()) GetFavicon();
  });
}

bool NetSocket::AnalyseFetched() {
  if (!fetched_) return false;
  const Fetched fetched = std::move(*fetched_);
  fetched_.reset();
  if (!Pages().Items().Find(Shelf)) return false;
  Analyse(fetched.source, fetched.headEnd, fetched.errorCode);
  UpdateVisible();
  analysed_ = true;
  return true;
}

void NetSocket::WriteBackForQuit() {
  AnalyseFetched();
  const Item* item = Pages().Items().Find(Shelf);
  // A page written back already gets False for the icon that will not come.
  if (analysed_ && item && !item->WrittenBack) Pages().Data().UpdateEntryWhenIdle(Shelf, {});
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
  Item& item = *Pages().Items().Find(Shelf);
  Fields = PageFields{item.Title,   item.Metatitle, item.Description, item.Keywords,
                      item.Charset, item.Server,    item.Powered,     item.Favicon};
  ReadHeaders(source);
  if (errorCode == 0) ReadPage(source, headEnd, Got404);
  else Fields.Title = QString::fromUtf8("\u2716 ") + Manager::HTTPCodes(errorCode);
  item.Title = Fields.Title;
  item.Metatitle = Fields.Metatitle;
  item.Description = Fields.Description;
  item.Keywords = Fields.Keywords;
  item.Charset = Fields.Charset;
  item.Server = Fields.Server;
  item.Powered = Fields.Powered;
  item.Favicon = Fields.Favicon;
  item.IP = Address;
  item.Domain = Domain(Hostname);
}

void NetSocket::UpdateVisible() {
  const int row = Pages().Items().Getrow(Shelf);
  const Item* item = Pages().Items().Find(Shelf);
  if (row == -1 || !item) return;
  RowStore* list = MainView::get().Bookmarks;
  list->setCell(row, 0, item->Title);
  list->setCell(row, 1, item->Hostname);
}

void NetSocket::GetFavicon() {
  URLParser parser;
  FaviconSocket* fs = Pages().FaviconOf(Shelf);
  if (fs) fs->Shelf = Shelf;
  if (!fs || !Responded || genericFavicons()) {
    Pages().Data().UpdateEntry(Shelf, {});
    return;
  }

  QString fav = Pages().Items().Find(Shelf)->Favicon;
  // A link of another kind (a secure, FTP or data address) is not this client's to fetch, and
  // never a path on the page's host: the default path is asked, as when the page names none.
  if (const QByteArray scheme = http::SchemeOf(fav); !scheme.isEmpty() && scheme != "http") fav.clear();
  QString host = Hostname;
  int port = Port;
  if (fav.isEmpty()) {
    fs->Location = QStringLiteral("/favicon.ico");
  } else {
    // Resolved against the page's address as a browser resolves it, dot segments and all; a
    // link that names a host, with or without a scheme, is asked at that host.
    const http::Reference target = http::ResolveReference(Location, fav.toUtf8());
    if (target.hasAuthority) {
      host = parser.Parse(QStringLiteral("http://") + target.authority + QLatin1Char('/'));
      port = parser.Port;
    }
    fs->Location = target.location;
  }
  fs->Port = port;
  // What the page gave is stored now, whatever its favicon does; the favicon's end adds the icon.
  Pages().Data().WritePage(Shelf);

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
