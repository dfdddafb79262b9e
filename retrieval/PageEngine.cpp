/*
 * Keeps a page socket and a favicon socket for each shelf number, along with the settings planned
 * for shelves before their sockets exist. PlanSockets records settings, MakeSockets turns them
 * into a pair of sockets, and ReleaseSockets or ResetSockets takes the pair away. The set made_
 * marks the sockets the engine owns; those passed to HoldSockets are listed but not deleted here.
 * Batches take turns at one intake through TakeIntake and EndIntake, and general jobs are tracked
 * so that they can be ended together.
 */
#include "retrieval/PageEngine.h"

#include "retrieval/DNSLookup.h"
#include "retrieval/FaviconSocket.h"
#include "retrieval/General.h"
#include "retrieval/NetSocket.h"
#include "retrieval/Processor.h"

#include <QTimer>

#include <algorithm>
#include <iterator>

namespace zol {

namespace {
// The timer is the engine's child and is not started here; the period is in milliseconds.
QTimer* makeTimer(PageEngine* engine, const char* name, int period, void (PageEngine::*action)()) {
  auto* timer = new QTimer(engine);
  timer->setObjectName(name);
  timer->setInterval(period);
  QObject::connect(timer, &QTimer::timeout, engine, action);
  return timer;
}
}  // namespace

PageEngine::PageEngine(ItemRun& items, Records& records, QObject* run)
    : QObject(run), items_(items), records_(records) {
  setObjectName("PageEngine");
  // Made in the order the main window made them: the slots, then the timers.
  MakeLookupSlots();
  favsub_ = makeTimer(this, "Favsub", 1, &PageEngine::Favsub_Action);
  submitter_ = makeTimer(this, "Submitter", 100, &PageEngine::Submitter_Action);
  resub_ = makeTimer(this, "Resub", 1, &PageEngine::Resub_Action);
}

// Needs plans_ sorted and free of overlaps, so only the range before the first one starting after
// the shelf can hold it. With ranges 0-9 and 20-29, shelf 15 lands on 0-9, whose last is below 15,
// and gets default settings.
SocketSettings PageEngine::planOf(int shelf) const {
  const auto after = std::upper_bound(plans_.cbegin(), plans_.cend(), shelf,
                                      [](int s, const PlannedShelves& plan) { return s < plan.first; });
  if (after == plans_.cbegin() || std::prev(after)->last < shelf) return {};
  return std::prev(after)->settings;
}

void PageEngine::PlanSockets(int shelf, const SocketSettings& settings) {
  if (shelf < 0) return;
  // Shelves are planned in order; one planned again (a batch cut short, its shelves handed out
  // anew) ends the plans of every shelf after it.
  while (!plans_.empty() && plans_.back().first >= shelf) plans_.pop_back();
  // With ranges 0-9 and 10-19, planning shelf 5 has removed 10-19 above and now shortens 0-9 to
  // 0-4.
  if (!plans_.empty() && plans_.back().last >= shelf) plans_.back().last = shelf - 1;
  // A neighbour with equal settings grows by one, so a long run of like shelves stays one range.
  if (!plans_.empty() && plans_.back().last == shelf - 1 && plans_.back().settings == settings) {
    plans_.back().last = shelf;
  } else {
    plans_.push_back({shelf, shelf, settings});
  }
}

bool PageEngine::PlannedDownload(int shelf) const {
  if (shelf < 0) return false;
  const auto s = static_cast<std::size_t>(shelf);
  // An existing socket's own flag counts, since a later plan does not reach it.
  if (s < netSockets_.size() && netSockets_[s]) return netSockets_[s]->Downloader;
  return planOf(shelf).downloader;
}

void PageEngine::MakeSockets(int shelf) {
  if (shelf < 0) return;
  const auto s = static_cast<std::size_t>(shelf);
  if (netSockets_.size() <= s) netSockets_.resize(s + 1, nullptr);
  if (faviconSockets_.size() <= s) faviconSockets_.resize(s + 1, nullptr);
  // An existing socket keeps its settings, whatever has been planned since.
  if (netSockets_[s]) return;
  const SocketSettings settings = planOf(shelf);
  auto* page = new NetSocket(*this);
  page->Port = 80;
  page->Downloader = settings.downloader;
  page->Shelf = shelf;
  page->Maxred = settings.maxRedirects;
  page->Cutoff = settings.cutoff;
  auto* favicon = new FaviconSocket(*this);
  favicon->Port = 80;
  favicon->Mode = 2;
  made_.insert(page);
  made_.insert(favicon);
  netSockets_[s] = page;
  faviconSockets_[s] = favicon;
}

void PageEngine::HoldSockets(int shelf, NetSocket* page, FaviconSocket* favicon) {
  if (shelf < 0) return;
  const auto s = static_cast<std::size_t>(shelf);
  if (netSockets_.size() <= s) SizeShelves(s + 1);
  netSockets_[s] = page;
  faviconSockets_[s] = favicon;
}

// A smaller count drops pointers without deleting sockets; those the engine made stay in made_.
void PageEngine::SizeShelves(std::size_t count) {
  netSockets_.resize(count, nullptr);
  faviconSockets_.resize(count, nullptr);
}

NetSocket* PageEngine::PageSocket(int shelf) const {
  const auto s = static_cast<std::size_t>(shelf);
  return shelf >= 0 && s < netSockets_.size() ? netSockets_[s] : nullptr;
}

FaviconSocket* PageEngine::FaviconOf(int shelf) const {
  const auto s = static_cast<std::size_t>(shelf);
  return shelf >= 0 && s < faviconSockets_.size() ? faviconSockets_[s] : nullptr;
}

void PageEngine::ReleaseSockets(int shelf) {
  if (shelf < 0) return;
  // Nothing queued for the shelf outlives its sockets.
  std::erase(relookups_, shelf);
  std::erase(favlookups_, shelf);
  // Nor its host's look-up: one deleted while in line would still take a place with the resolver
  // from the pages behind it.
  for (std::size_t i = lookups_.size(); i-- > 0;) {
    // Counting down keeps the remaining indexes right when a dropped look-up leaves the list.
    if (lookups_[i]->Shelf == shelf) DropPageLookup(lookups_[i]);
  }
  const auto s = static_cast<std::size_t>(shelf);
  // Each may still be inside its own handler: it goes once the event loop is back.
  if (s < netSockets_.size() && made_.erase(netSockets_[s])) {
    // Reached only for a socket found in made_, so a held one stays in its place.
    netSockets_[s]->deleteLater();
    netSockets_[s] = nullptr;
  }
  if (s < faviconSockets_.size() && made_.erase(faviconSockets_[s])) {
    faviconSockets_[s]->deleteLater();
    faviconSockets_[s] = nullptr;
  }
}

void PageEngine::EndConnections() {
  for (ZolTCP* socket : made_) socket->EndNow();
}

// Deletes at once, unlike ReleaseSockets, so it must not be called from inside a socket's handler.
// Lists and set are emptied first, so nothing can reach a dying socket through them.
void PageEngine::ResetSockets() {
  netSockets_.clear();
  faviconSockets_.clear();
  std::unordered_set<ZolTCP*> made;
  made.swap(made_);
  for (ZolTCP* socket : made) delete socket;
}

void PageEngine::AddBatch(Processor* batch) {
  batches_.removeIf([](const QPointer<Processor>& p) { return p.isNull(); });
  batches_.append(batch);
}

// False means the batch is queued, once however often it asks, and gets resume() when its turn
// comes.
bool PageEngine::TakeIntake(Processor* batch) {
  if (!intake_ || intake_ == batch) {
    intake_ = batch;
    return true;
  }
  if (std::find(waiting_.cbegin(), waiting_.cend(), batch) == waiting_.cend()) waiting_.push_back(batch);
  return false;
}

void PageEngine::EndIntake(Processor* batch) {
  std::erase(waiting_, batch);
  // A batch that was only waiting just leaves the queue.
  if (intake_ != batch) return;
  intake_ = nullptr;
  // Handed on at once: a batch that asks meanwhile queues behind those that waited before it.
  while (!waiting_.empty()) {
    const QPointer<Processor> next = waiting_.front();
    waiting_.pop_front();
    if (!next) continue;
    // Set before resume(), so that the batch finds the intake its own if it asks again.
    intake_ = next;
    next->resume();
    return;
  }
}

void PageEngine::KillBatches() {
  const auto live = batches_;
  batches_.clear();
  // Emptied before the deletions, so a batch that ends its intake while dying resumes no other.
  waiting_.clear();
  for (const QPointer<Processor>& p : live) delete p.data();
  intake_ = nullptr;
}

void PageEngine::RunGeneral(const QString& job) {
  runWhat_ = job;
  (new General(*this, job))->run();
}

void PageEngine::AddJob(General* job) {
  jobs_.removeIf([](const QPointer<General>& g) { return g.isNull(); });
  jobs_.append(job);
}

bool PageEngine::CookiesLoading() const {
  if (cookiesLoading_) return true;
  for (const QPointer<General>& g : jobs_) {
    // Deleted jobs leave null entries until the next AddJob, and finished ones may still be
    // listed, hence both checks.
    if (g && g->isRunning() && g->Job().compare(QLatin1String("Cookies"), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

void PageEngine::KillJobs() {
  // The loop runs over a copy, so a change to jobs_ during a deletion cannot disturb it.
  const auto live = jobs_;
  jobs_.clear();
  for (const QPointer<General>& g : live) delete g.data();
}

}  // namespace zol
