#include "retrieval/Admission.h"

#include "app/Additions.h"
#include "app/EngineRun.h"
#include "app/Errors.h"
#include "app/Items.h"
#include "app/MainView.h"
#include "app/Writeback.h"
#include "platform/Fiber.h"
#include "prefs/Cache.h"
#include "retrieval/DNSLookup.h"
#include "retrieval/FaviconSocket.h"
#include "retrieval/Manager.h"
#include "retrieval/NetSocket.h"
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "retrieval/URLParser.h"

#include <QHostAddress>
#include <QTimer>

#include <algorithm>

namespace zol::Admission {

namespace {
// A limit below 1 (a hand-edited preferences file) would stall every batch: it counts as 1,
// as the preferences window's Save makes it.
int connectionLimit() { return qMax(1, Cache::HeldInteger(Cache::Maxbookmarks(), "QVMaxBookmarkConnections")); }

// The last shelf admission may reach: one whose record and row exist.
int admissionEnd() { return qMin(Manager::items().Count, Manager::items().Distributed); }

// A shelf waits for a place; one deleted while it waited has left its batch and takes none.
bool waiting(int shelf) { return Manager::items().Waiting(shelf); }

DNSLookup1* NewPageLookup(int shelf) {
  EngineRun& run = EngineRun::get();
  auto* lookup = new DNSLookup1(&run);
  lookup->setObjectName("NSLookup");
  lookup->Shelf = shelf;
  QObject::connect(lookup, &DNSLookup1::GotAddress, lookup, [lookup](const QString& address, int index, int count) {
    NSLookup_GotAddress(lookup, address, index, count);
  });
  QObject::connect(lookup, &DNSLookup1::Error, lookup, [lookup] { NSLookup_Error(lookup); });
  run.Pages().Lookups().push_back(lookup);
  return lookup;
}
}  // namespace

void EndForQuit() {
  if (EngineRun::exists()) {
    EngineRun& run = EngineRun::get();
    run.AdmissionEnded = true;
    for (QTimer* timer : {run.Submitter, run.Resub, run.Favsub}) {
      if (timer) timer->stop();
    }
    run.Pages().EndConnections();
  }
}

void CreateLookupSlots(EngineRun& run) {
  for (int slot = 0; slot < 9; ++slot) {
    auto* lookup = new DNSLookup(&run);
    lookup->setObjectName(QString("FavLookup%1").arg(slot + 1));
    QObject::connect(lookup, &DNSLookup::GotAddress, lookup, [slot](const QString& address, int index, int count) {
      FavLookup_GotAddress(slot, address, index, count);
    });
    QObject::connect(lookup, &DNSLookup::Error, lookup, [slot] { FavLookup_Error(slot); });
    run.FavLookups[static_cast<std::size_t>(slot)] = lookup;
  }
}

bool Restart(QTimer* timer) {
  timer->setInterval(500);
  timer->setSingleShot(false);
  timer->start();
  return true;
}

void Submitter_Action() {
  EngineRun& engineRun = EngineRun::get();
  QTimer* const Submitter = engineRun.Submitter;
  Submitter->stop();
  // Once a quit is asked no page starts, whatever passes are still queued.
  if (engineRun.AdmissionEnded) return;
  // A pass that waits (in a hand-over to the download launcher) holds the others off.
  if (engineRun.Admitting) {
    Restart(Submitter);
    return;
  }
  engineRun.Admitting = true;
  // The run may end while the pass waits; a fresh one starts with no pass.
  struct Done {
    QPointer<EngineRun> run;
    ~Done() {
      if (run) run->Admitting = false;
    }
  } done{&engineRun};
  // Held only while the run is: after each yield the pass ends if the run went.
  PageEngine& pages = engineRun.Pages();

  URLParser parser;
  ItemRun& run = Manager::items();
  const int free = connectionLimit() - run.Sockets;
  // Only shelves whose record and row exist are admitted; their sockets are made here.
  const int end = admissionEnd();
  std::vector<int> starting;
  int last = run.Done;
  for (int i = run.Done + 1; i <= end && static_cast<int>(starting.size()) < free; ++i) {
    last = i;
    if (waiting(i)) starting.push_back(i);
  }
  if (last <= run.Done) {
    // Shelves wait for a place or for the intake; with none queued the timer rests until the
    // next batch or the next freed place arms it.
    if (run.Done < run.Count) Restart(Submitter);
    return;
  }
  for (int i : starting) {
    Item& item = run.Admit(i);
    if (pages.PlannedDownload(i)) item.Filename = Processor::FileNameOf(item.URL);
  }
  Manager::Socketflow(static_cast<int>(starting.size()));
  for (int i : starting) {
    pages.MakeSockets(i);
    NetSocket* socket = pages.NetSockets()[static_cast<std::size_t>(i)];
    if (socket && socket->Downloader) {
      socket->Aquire();
      if (Item* item = Manager::item(i)) item->Status = "3 - Action";
    } else {
      LookupPage(i, parser);
    }
    // Other threads get their turn before the next shelf; after the last one the pass ends.
    if (i != starting.back()) Fiber::yield();
    // A quit asked meanwhile ends the pass here, so that nothing of it stays on the stack.
    if (!done.run || done.run->AdmissionEnded) return;
  }
  ItemRun& items = Manager::items();
  items.Done = last;
  items.PassedUpTo(last);
  if (last >= items.Count) return;
  // Places freed while this pass yielded are filled at once: their own call to admit came
  // while the pass was still running.
  if (last < end && items.Sockets < connectionLimit()) Manager::Refill();
  else Restart(Submitter);
}

void AdmitNext() {
  const EngineRun& engineRun = EngineRun::get();
  if (engineRun.Admitting || engineRun.AdmissionEnded || connectionLimit() - Manager::items().Sockets != 1) return;
  for (int i = Manager::items().Done + 1; i <= admissionEnd(); ++i) {
    if (!waiting(i)) continue;
    if (!engineRun.Pages().PlannedDownload(i)) Submitter_Action();
    return;
  }
}

void LookupPage(int shelf, URLParser& parser) {
  Item* item = Manager::item(shelf);
  if (!item) return;
  const QString host = parser.Parse(item->URL);
  item->Hostname = host;
  NetSocket* socket = Manager::NetSockets()[static_cast<std::size_t>(shelf)];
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
  NewPageLookup(shelf)->LookupName(host);
}

void NSLookup_GotAddress(DNSLookup1* lookup, const QString& address, int index, int count) {
  NetSocket* socket = Manager::NetSockets()[static_cast<std::size_t>(lookup->Shelf)];
  // The socket connects to the first address; the others come before any connection could
  // fail, and are tried in turn when it does.
  if (index == count - 1) {
    lookup->Close();
    DropPageLookup(lookup);
  }
  if (!socket) return;
  if (index != 0) {
    socket->Alternates.append(address);
    return;
  }
  socket->Address = address;
  socket->Alternates.clear();
  socket->Aquire();
}

void NSLookup_Error(DNSLookup1* lookup) {
  DropPageLookup(lookup);
  GotIPError(lookup->Shelf);
}

void DropPageLookup(DNSLookup1* lookup) {
  // A page look-up serves one look-up: it goes once it has answered.
  std::vector<DNSLookup1*>& Lookups = EngineRun::get().Pages().Lookups();
  const auto it = std::find(Lookups.begin(), Lookups.end(), lookup);
  if (it == Lookups.end()) return;
  Lookups.erase(it);
  lookup->deleteLater();
}

void GotIPError(int shelf) {
  NetSocket* socket = Manager::NetSockets()[static_cast<std::size_t>(shelf)];
  Item* item = Manager::item(shelf);
  if (!socket || !item) return;
  item->Title = QString::fromUtf8("\u2716 ") + Manager::HTTPCodes(1130);
  item->Hostname = socket->Hostname;
  socket->UpdateVisible();
  Manager::UpdateEntry(shelf, {});
  Manager::EndItem(shelf);
}

void Resub_Action() {
  EngineRun& run = EngineRun::get();
  std::vector<int>& Relookups = run.Pages().Relookups();
  QTimer* const Resub = run.Resub;
  if (Relookups.empty()) {
    Resub->stop();
    return;
  }
  if (Relookups.size() == 1) Resub->stop();
  const int shelf = Relookups.back();
  Relookups.pop_back();
  NetSocket* socket = Manager::NetSockets()[static_cast<std::size_t>(shelf)];
  if (!socket) return;
  const QString host = socket->Hostname;
  if (host.isEmpty()) {
    Additions::Alert("A URL you entered has caused an error, you do not have to quit.");
    // The item cannot go on: it ends with the look-up error instead of holding its place.
    GotIPError(shelf);
    return;
  }
  NewPageLookup(shelf)->LookupName(host);
}

void Favsub_Action() {
  EngineRun& run = EngineRun::get();
  std::vector<FaviconSocket*>& Favlookups = run.Pages().Favlookups();
  QTimer* const Favsub = run.Favsub;
  if (Favlookups.empty()) {
    Favsub->stop();
    return;
  }
  if (Favlookups.size() == 1) Favsub->stop();
  FaviconSocket* socket = Favlookups.back();
  Favlookups.pop_back();
  LookupFavi(socket->Hostname, socket->Shelf);
}

bool LookupFavi(const QString& host, int shelf) {
  for (;;) {
    for (DNSLookup* slot : EngineRun::get().FavLookups) {
      if (!slot->Ready) continue;
      slot->Shelf = shelf;
      slot->Ready = false;
      return slot->LookupName(host);
    }
    // All nine are busy: each look-up ends within its time limit, which frees its slot.
    Fiber::sleep(1);
  }
}

void FavLookup_GotAddress(int slot, const QString& address, int index, int count) {
  DNSLookup* lookup = EngineRun::get().FavLookups[static_cast<std::size_t>(slot)];
  if (index == 0) GotIP4Favi(address, lookup->Shelf);
  else if (FaviconSocket* socket = Manager::FaviconSockets()[static_cast<std::size_t>(lookup->Shelf)])
    socket->Alternates.append(address);
  if (index == count - 1) lookup->Ready = true;
}

void FavLookup_Error(int slot) {
  DNSLookup* lookup = EngineRun::get().FavLookups[static_cast<std::size_t>(slot)];
  lookup->Ready = true;
  // A favicon host that does not resolve still lets the page's record be written.
  Manager::UpdateEntry(lookup->Shelf, {});
}

void GotIP4Favi(const QString& address, int shelf) {
  FaviconSocket* socket = Manager::FaviconSockets()[static_cast<std::size_t>(shelf)];
  if (!socket) return;
  socket->Address = address;
  socket->Alternates.clear();
  socket->Aquire();
}

}  // namespace zol::Admission
