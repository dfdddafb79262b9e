#pragma once

#include "retrieval/Sockets.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <unordered_set>
#include <vector>

class QTimer;

namespace zol {

class DNSLookup;
class DNSLookup1;
class FaviconSocket;
class General;
class ItemRun;
class NetSocket;
class Processor;
class Records;
class URLParser;
class ZolTCP;

// The page engine of one run: admission under the connection limit and its timers, the host
// look-ups of pages, redirects and favicons, the page socket and favicon socket of each shelf,
// the settings a batch leaves for the shelves not admitted yet, the intake's batches and the
// background jobs. The run makes it once, as a child; what it makes is its own child or is
// handed it, and it all ends with the run.
class PageEngine : public QObject {
  Q_OBJECT

 public:
  // Works on the run's items and records, which outlive it.
  PageEngine(ItemRun& items, Records& records, QObject* run);
  // The run's items: the shelves it admits, fetches and ends.
  ItemRun& Items() const { return items_; }
  // The run's records: the batches store into them, the pages are written back into them.
  Records& Data() const { return records_; }

  // ---- Admission ----
  // The admission timer's pass.
  void Submitter_Action();
  // The pass for the one place a page's end has just freed, run at once from the page's own
  // handler, so that the next request is on its way before the ended page is analysed. It runs
  // only where the pass neither yields nor hands over to the download launcher (one place free,
  // the next shelf a page); otherwise the pass from the event loop fills the place.
  void AdmitNext();
  // Admission looks at the queue soon: the timer fires once, after 1 ms.
  void ArmAdmission();
  // The program quits: no shelf is admitted from now on, the timers stop and the fetches under
  // way end; each page fetched and not written yet is queued for its write-back, without its
  // favicon.
  void EndForQuit();
  bool AdmissionEnded() const { return admissionEnded_; }

  // ---- The look-ups ----
  // A page look-up's answer, one address at a time; the socket of its shelf goes on with it.
  void NSLookup_GotAddress(DNSLookup1* lookup, const QString& address, int index, int count);
  // Queues a shelf whose page moved to another host for a new look-up; queues a shelf whose
  // favicon socket waits for a favicon look-up of its host, which resumes it. Each queue's timer
  // serves it, never waiting: the favicon queue goes as far as the nine slots go, and a slot
  // that frees arms its timer again. The queues hold shelves, not sockets: a shelf released
  // meanwhile leaves them.
  void QueueRelookup(int shelf);
  void QueueFavlookup(int shelf);
  // The queues, new entries in front, the oldest served first; the page look-ups not answered.
  const std::vector<int>& Relookups() const { return relookups_; }
  const std::vector<int>& Favlookups() const { return favlookups_; }
  const std::vector<DNSLookup1*>& Lookups() const { return lookups_; }
  // Forgets every queued re-look-up and favicon look-up, whose sockets are served elsewhere.
  void ClearLookupQueues();

  // ---- The sockets of the shelves ----
  // The sockets of a shelf are made when it is admitted, not when it is queued: a long list
  // waiting for its turn holds no sockets. The batch leaves the settings here meanwhile.
  void PlanSockets(int shelf, const SocketSettings& settings);
  // Whether the shelf's page socket is planned, or made, to hand its address to the download
  // launcher.
  bool PlannedDownload(int shelf) const;
  // Makes the page socket and the favicon socket of a shelf, once, and stores them with it.
  // The sockets made here live as long as the run; ResetSockets deletes them.
  void MakeSockets(int shelf);
  // Sockets made and owned elsewhere serve the shelf; they are never released or deleted here.
  void HoldSockets(int shelf, NetSocket* page, FaviconSocket* favicon);
  // The item of a shelf has ended and been written back: its sockets go, with the page and
  // the answers they hold. Sockets not made here are left alone.
  void ReleaseSockets(int shelf);
  // The program quits: every connection of the sockets made here ends, and none is made again.
  void EndConnections();
  // Deletes every socket made here and takes every socket off its shelf, before the run ends.
  void ResetSockets();
  // The shelf table holds this many shelves from now on (a batch queues its addresses, or is
  // cut short); sockets past its end are forgotten.
  void SizeShelves(std::size_t count);
  // The page socket and favicon socket of a shelf; none for a shelf without them.
  NetSocket* PageSocket(int shelf) const;
  FaviconSocket* FaviconOf(int shelf) const;
  // The page socket and favicon socket of each shelf, sized with the shelf table.
  const std::vector<NetSocket*>& NetSockets() const { return netSockets_; }
  const std::vector<FaviconSocket*>& FaviconSockets() const { return faviconSockets_; }

  // ---- The intake ----
  // A batch made for this run; KillBatches ends it if it is still running then.
  void AddBatch(Processor* batch);
  // Batches are taken in one at a time: from reading the input to the last shelf distributed,
  // a batch owns the shelf table's counters. False while another one does: the batch waits in
  // line, and is resumed when its turn comes, the batches in the order they asked.
  bool TakeIntake(Processor* batch);
  // The batch is done, or ends while it waits: it leaves the line, and the intake passes to the
  // oldest batch waiting.
  void EndIntake(Processor* batch);
  // Ends every batch still being taken in (the program is going away).
  void KillBatches();

  // ---- Background jobs ----
  // Starts a background job thread for one job, "Cookies" or "Repairmarks".
  void RunGeneral(const QString& job);
  // The job of the background job thread started last.
  const QString& RunWhat() const { return runWhat_; }
  // A job made for this run; KillJobs ends it if it is still running then.
  void AddJob(General* job);
  // A cookie load has been started and has not ended.
  bool CookiesLoading() const;
  // The cookie load marks itself while it reads, so that a second one started meanwhile ends.
  bool CookieLoadMarked() const { return cookiesLoading_; }
  void MarkCookiesLoading(bool loading) { cookiesLoading_ = loading; }
  // Told the cookie count at the end of the cookie load; set by the details window, which shows
  // it in its cookie pane while it is in front.
  const std::function<void(int count)>& CookiePane() const { return cookiePane_; }
  void SetCookiePane(std::function<void(int count)> pane) { cookiePane_ = std::move(pane); }
  // Ends every job still running (the program is going away).
  void KillJobs();

 private:
  ItemRun& items_;
  Records& records_;

  // The settings planned for the shelf; the default for a shelf never planned.
  SocketSettings planOf(int shelf) const;

  // Admission's steps and the look-ups' answers.
  void MakeLookupSlots();
  DNSLookup1* NewPageLookup(int shelf);
  void LookupPage(int shelf, URLParser& parser);
  // Asks the page host's look-up for the shelf; a page whose look-up waits in line for a place
  // gives its connection back meanwhile (up to kParkedMost pages), so that admission goes on to
  // pages it can fetch, and takes one again once the look-up has answered.
  void LookupPageHost(int shelf, const QString& host);
  // A parked page whose look-up found the address takes its connection now, or waits for the
  // next one that frees; ResumeAnswered hands the free ones to such pages, oldest first, and
  // gives how many it took.
  void Resume(int shelf);
  int ResumeAnswered(int free);
  void NSLookup_Error(DNSLookup1* lookup);
  // Takes a page look-up, answered or dropped, out of the look-ups and deletes it.
  void DropPageLookup(DNSLookup1* lookup);
  void GotIPError(int shelf);
  // The re-look-up and favicon look-up timers' actions.
  void Resub_Action();
  void Favsub_Action();
  // Starts the look-up in a free slot; false, starting nothing, while all nine are busy.
  bool LookupFavi(QString host, int shelf);
  // The first free favicon look-up slot; none while all nine are busy.
  DNSLookup* ReadyFavSlot() const;
  // A slot's look-up has ended: the slot takes the next queued shelf from the event loop.
  void FavSlotFreed(DNSLookup* lookup);
  void FavLookup_GotAddress(int slot, const QString& address, int index, int count);
  void FavLookup_Error(int slot);
  void GotIP4Favi(const QString& address, int shelf);

  // The admission timer, and the timers that serve the re-look-up and favicon look-up queues.
  QTimer* submitter_ = nullptr;
  QTimer* resub_ = nullptr;
  QTimer* favsub_ = nullptr;
  // The nine favicon look-up slots, used again and again.
  std::array<DNSLookup*, 9> favLookups_{};
  // A pass runs (one that waits holds the others off); the program quits and nothing is
  // admitted any more.
  bool admitting_ = false;
  bool admissionEnded_ = false;

  std::vector<int> relookups_;
  std::vector<int> favlookups_;
  std::vector<DNSLookup1*> lookups_;  // each a child of the engine
  std::deque<int> answered_;          // parked pages whose address is known, oldest first
  std::vector<NetSocket*> netSockets_;
  std::vector<FaviconSocket*> faviconSockets_;
  std::vector<PlannedShelves> plans_;  // in shelf order
  std::unordered_set<ZolTCP*> made_;

  // The batch taking in its list now (one at a time), those waiting for it, oldest first, and
  // every batch started.
  Processor* intake_ = nullptr;
  std::deque<QPointer<Processor>> waiting_;
  QList<QPointer<Processor>> batches_;

  // The jobs made and not ended, whether the cookies are being read, the pane told their count.
  QString runWhat_;
  QList<QPointer<General>> jobs_;
  bool cookiesLoading_ = false;
  std::function<void(int)> cookiePane_;
};

}  // namespace zol
