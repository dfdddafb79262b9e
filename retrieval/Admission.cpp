#include "retrieval/PageEngine.h"

#include "app/Errors.h"
#include "app/Items.h"
#include "app/MainView.h"
#include "app/Records.h"
#include "platform/Fiber.h"
#include "prefs/Cache.h"
#include "retrieval/DNSLookup.h"
#include "retrieval/FaviconSocket.h"
#include "retrieval/NetSocket.h"
#include "retrieval/Processor.h"
#include "retrieval/URLParser.h"

#include <QHostAddress>
#include <QTimer>

#include <algorithm>

// The page engine's admission under the connection limit, and the host look-ups of pages,
// redirects and favicons.
namespace zol {

namespace {
// A limit below 1 (a hand-edited preferences file) would stall every batch: it counts as 1,
// as the preferences window's Save makes it.
int connectionLimit() { return qMax(1, Cache::HeldInteger(Cache::Maxbookmarks(), "QVMaxBookmarkConnections")); }

// Pages that wait for their look-up without a connection, at most: each holds its sockets and
// look-up meanwhile. Beyond them a page in line keeps its connection, and admission waits.
constexpr int kParkedMost = 1000;

// The last shelf admission may reach: one whose record and row exist.
int admissionEnd(const ItemRun& items) { return qMin(items.Count(), items.Distributed()); }

// Arms a timer to repeat every 500 ms.
void Restart(QTimer* timer) {
  timer->setInterval(500);
  timer->setSingleShot(false);
  timer->start();
}
}  // namespace

DNSLookup1* PageEngine::NewPageLookup(int shelf) {
  auto* lookup = new DNSLookup1(this);
  lookup->setObjectName("NSLookup");
  lookup->Shelf = shelf;
  connect(lookup, &DNSLookup1::GotAddress, lookup, [this, lookup](const QString& address, int index, int count) {
    NSLookup_GotAddress(lookup, address, index, count);
  });
  connect(lookup, &DNSLookup1::Error, lookup, [this, lookup] { NSLookup_Error(lookup); });
  lookups_.push_back(lookup);
  return lookup;
}

void PageEngine::EndForQuit() {
  admissionEnded_ = true;
  for (QTimer* timer : {submitter_, resub_, favsub_}) timer->stop();
  EndConnections();
  // No look-up still in line takes the resolver's place any more.
  for (DNSLookup1* lookup : lookups_) lookup->Close();
  for (DNSLookup* slot : favLookups_) slot->Close();
  // Favicons still on their way will not come: a page that came is written back without, its
  // record stored already getting False for the icon.
  for (NetSocket* socket : netSockets_)
    if (socket) socket->WriteBackForQuit();
}

void PageEngine::MakeLookupSlots() {
  for (int slot = 0; slot < 9; ++slot) {
    auto* lookup = new DNSLookup(this);
    lookup->setObjectName(QString("FavLookup%1").arg(slot + 1));
    connect(lookup, &DNSLookup::GotAddress, lookup, [this, slot](const QString& address, int index, int count) {
      FavLookup_GotAddress(slot, address, index, count);
    });
    connect(lookup, &DNSLookup::Error, lookup, [this, slot] { FavLookup_Error(slot); });
    favLookups_[static_cast<std::size_t>(slot)] = lookup;
  }
}

void PageEngine::ArmAdmission() {
  submitter_->setInterval(1);
  submitter_->setSingleShot(true);
  submitter_->start();
}

void PageEngine::Submitter_Action() {
  QTimer* const Submitter = submitter_;
  Submitter->stop();
  // Once a quit is asked no page starts, whatever passes are still queued.
  if (admissionEnded_) return;
  // A pass that waits (in a hand-over to the download launcher) holds the others off.
  if (admitting_) {
    Restart(Submitter);
    return;
  }
  admitting_ = true;
  // The run, and this engine with it, may end while the pass waits; a fresh one starts with
  // no pass.
  struct Done {
    QPointer<PageEngine> engine;
    ~Done() {
      if (engine) engine->admitting_ = false;
    }
  } done{this};

  URLParser parser;
  // Pages whose look-ups have answered go before those not admitted yet.
  ResumeAnswered(connectionLimit() - items_.Sockets());
  const int free = connectionLimit() - items_.Sockets();
  // Only shelves whose record and row exist are admitted; their sockets are made here.
  const int end = admissionEnd(items_);
  std::vector<int> starting;
  int last = items_.Done();
  for (int i = items_.Done() + 1; i <= end && static_cast<int>(starting.size()) < free; ++i) {
    last = i;
    if (items_.Waiting(i)) starting.push_back(i);
  }
  if (last <= items_.Done()) {
    // Shelves wait for a place or for the intake; with none queued the timer rests until the
    // next batch or the next freed place arms it.
    if (items_.Done() < items_.Count()) Restart(Submitter);
    return;
  }
  for (int i : starting) {
    Item& item = items_.Admit(i);
    if (PlannedDownload(i)) item.Filename = Processor::FileNameOf(item.URL);
  }
  items_.Socketflow(static_cast<int>(starting.size()));
  for (int i : starting) {
    MakeSockets(i);
    NetSocket* socket = PageSocket(i);
    if (socket && socket->Downloader) {
      socket->Aquire();
      if (Item* item = items_.Find(i)) item->Status = "3 - Action";
    } else {
      LookupPage(i, parser);
    }
    // Other threads get their turn before the next shelf; after the last one the pass ends. On
    // the main stack (the timer, a page's end) nothing yields: the event loop would run under
    // the pass, and other timers' work inside it.
    if (i != starting.back()) Fiber::yieldInFiber();
    // A quit asked meanwhile ends the pass here, so that nothing of it stays on the stack.
    if (!done.engine || admissionEnded_) return;
  }
  items_.AdmittedUpTo(last);
  items_.PassedUpTo(last);
  if (last >= items_.Count()) return;
  // Places freed while this pass yielded are filled at once: their own call to admit came
  // while the pass was still running.
  if (last < end && items_.Sockets() < connectionLimit()) items_.Refill();
  else Restart(Submitter);
}

void PageEngine::AdmitNext() {
  if (admitting_ || admissionEnded_ || connectionLimit() - items_.Sockets() != 1) return;
  // A parked page whose look-up has answered takes it first.
  if (ResumeAnswered(1) > 0) return;
  for (int i = items_.Done() + 1; i <= admissionEnd(items_); ++i) {
    if (!items_.Waiting(i)) continue;
    if (!PlannedDownload(i)) Submitter_Action();
    return;
  }
}

void PageEngine::LookupPage(int shelf, URLParser& parser) {
  Item* item = items_.Find(shelf);
  if (!item) return;
  const QString host = parser.Parse(item->URL);
  item->Hostname = host;
  NetSocket* socket = PageSocket(shelf);
  socket->Location = parser.Location;
  socket->Hostname = host;
  socket->Port = parser.Port;
  if (parser.Scheme == QLatin1String("https")) {
    // Never asked in clear: the item ends as a redirect to such an address ends, from the
    // event loop as a look-up's answer would come.
    QMetaObject::invokeMethod(
        socket, [socket] { socket->Refuse(1100); }, Qt::QueuedConnection);
    return;
  }
  // An address written in numbers needs no look-up: the socket goes there at once, as it would
  // with the look-up's answer a turn of the event loop later.
  const QHostAddress literal(host);
  if (!literal.isNull()) {
    socket->Address = HostLookup::AddressText(literal);
    socket->Alternates.clear();
    socket->Aquire();
    return;
  }
  LookupPageHost(shelf, host);
}

void PageEngine::LookupPageHost(int shelf, const QString& host) {
  DNSLookup1* lookup = NewPageLookup(shelf);
  lookup->LookupName(host);
  // Its place with the resolver may be long in coming (names that never end hold them): its
  // connection goes to pages that need no place meanwhile. Admission sees it free when it runs.
  if (lookup->InLine() && items_.Parked() < kParkedMost) items_.Park(shelf);
}

void PageEngine::Resume(int shelf) {
  answered_.push_back(shelf);
  if (items_.Sockets() < connectionLimit()) {
    // Its own pass, outside the look-up's answer, as a freed place is refilled.
    items_.Refill();
  }
}

int PageEngine::ResumeAnswered(int free) {
  int taken = 0;
  while (taken < free && !answered_.empty()) {
    const int shelf = answered_.front();
    answered_.pop_front();
    // Ended, deleted or dropped meanwhile, it takes none.
    if (!items_.Unpark(shelf)) continue;
    ++taken;
    if (NetSocket* socket = PageSocket(shelf)) socket->Aquire();
  }
  return taken;
}

void PageEngine::NSLookup_GotAddress(DNSLookup1* lookup, const QString& address, int index, int count) {
  const int shelf = lookup->Shelf;
  NetSocket* socket = PageSocket(shelf);
  // The socket connects to the first address; the others come before any connection could
  // fail, and are tried in turn when it does.
  if (index == count - 1) DropPageLookup(lookup);
  if (!socket) return;
  if (index != 0) {
    socket->Alternates.append(address);
  } else {
    socket->Address = address;
    socket->Alternates.clear();
  }
  // A parked page takes its connection with every address known.
  const Item* item = items_.Find(shelf);
  if (item && item->Parked) {
    if (index == count - 1) Resume(shelf);
    return;
  }
  if (index == 0) socket->Aquire();
}

void PageEngine::NSLookup_Error(DNSLookup1* lookup) {
  DropPageLookup(lookup);
  GotIPError(lookup->Shelf);
}

void PageEngine::DropPageLookup(DNSLookup1* lookup) {
  // A page look-up serves one look-up: it goes once it has answered, or its shelf has gone.
  const auto it = std::find(lookups_.begin(), lookups_.end(), lookup);
  if (it == lookups_.end()) return;
  lookups_.erase(it);
  // Out of the resolver's line at once: it may be deleted only once its handler has returned.
  lookup->Close();
  lookup->deleteLater();
}

void PageEngine::GotIPError(int shelf) {
  NetSocket* socket = PageSocket(shelf);
  Item* item = items_.Find(shelf);
  if (!socket || !item) return;
  item->Title = QString::fromUtf8("\u2716 ") + Manager::HTTPCodes(1130);
  item->Hostname = socket->Hostname;
  socket->UpdateVisible();
  records_.UpdateEntry(shelf, {});
  items_.EndItem(shelf);
}

void PageEngine::QueueRelookup(int shelf) {
  relookups_.insert(relookups_.begin(), shelf);
  resub_->setSingleShot(false);
  resub_->start();
}

void PageEngine::QueueFavlookup(int shelf) {
  favlookups_.insert(favlookups_.begin(), shelf);
  favsub_->setSingleShot(false);
  favsub_->start();
}

void PageEngine::ClearLookupQueues() {
  relookups_.clear();
  favlookups_.clear();
}

void PageEngine::Resub_Action() {
  std::vector<int>& Relookups = relookups_;
  QTimer* const Resub = resub_;
  if (Relookups.empty()) {
    Resub->stop();
    return;
  }
  if (Relookups.size() == 1) Resub->stop();
  const int shelf = Relookups.back();
  Relookups.pop_back();
  NetSocket* socket = PageSocket(shelf);
  if (!socket) return;
  const QString host = socket->Hostname;
  if (host.isEmpty()) {
    // A redirect or refresh to an address with no host is the server's answer, not the user's
    // mistake: the page ends here, from the event loop, as a typed address with no host ends
    // by its look-up, with nothing shown that would hold its place.
    GotIPError(shelf);
    return;
  }
  LookupPageHost(shelf, host);
  // A connection it gave back goes to the next page.
  const Item* item = items_.Find(shelf);
  if (item && item->Parked) items_.Refill();
}

void PageEngine::Favsub_Action() {
  std::vector<int>& Favlookups = favlookups_;
  QTimer* const Favsub = favsub_;
  Favsub->stop();
  // The queue is served from the event loop, oldest first, as far as the slots go; with every
  // slot busy the rest stays queued, and the slot that frees arms the timer again. Nothing here
  // waits: a wait would run the event loop under this handler, and the timer inside it.
  while (!Favlookups.empty() && ReadyFavSlot()) {
    const int shelf = Favlookups.back();
    Favlookups.pop_back();
    const FaviconSocket* socket = FaviconOf(shelf);
    if (!socket) continue;
    LookupFavi(socket->Hostname, shelf);
  }
}

DNSLookup* PageEngine::ReadyFavSlot() const {
  for (DNSLookup* slot : favLookups_)
    if (slot->Ready) return slot;
  return nullptr;
}

bool PageEngine::LookupFavi(QString host, int shelf) {
  DNSLookup* slot = ReadyFavSlot();
  if (!slot) return false;
  slot->Shelf = shelf;
  slot->Ready = false;
  return slot->LookupName(host);
}

void PageEngine::FavSlotFreed(DNSLookup* lookup) {
  lookup->Ready = true;
  // The queue goes on from the event loop, not inside this answer's handler.
  if (!favlookups_.empty() && !admissionEnded_) favsub_->start();
}

void PageEngine::FavLookup_GotAddress(int slot, const QString& address, int index, int count) {
  DNSLookup* lookup = favLookups_[static_cast<std::size_t>(slot)];
  if (index == 0) GotIP4Favi(address, lookup->Shelf);
  else if (FaviconSocket* socket = FaviconOf(lookup->Shelf)) socket->Alternates.append(address);
  if (index == count - 1) FavSlotFreed(lookup);
}

void PageEngine::FavLookup_Error(int slot) {
  DNSLookup* lookup = favLookups_[static_cast<std::size_t>(slot)];
  FavSlotFreed(lookup);
  // A favicon host that does not resolve still lets the page's record be written: the socket
  // reports it as the end of its fetch, its one report. A shelf without its socket was written
  // back already.
  if (FaviconSocket* socket = FaviconOf(lookup->Shelf)) socket->Refuse(1130);
}

void PageEngine::GotIP4Favi(const QString& address, int shelf) {
  FaviconSocket* socket = FaviconOf(shelf);
  if (!socket) return;
  socket->Address = address;
  socket->Alternates.clear();
  socket->Aquire();
}

}  // namespace zol
