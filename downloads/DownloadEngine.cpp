/*
 * Keeps the curl processes of one run in a list and adds up their speeds once a second. Start puts
 * a process on the list and Forget takes it off; the timer stands still until CountSpeeds starts
 * it, and countPass stops it when it finds nothing running. Page viewers and pollers are held
 * through guarded pointers, so one deleted elsewhere reads as null.
 */
#include "downloads/DownloadEngine.h"

#include "app/Additions.h"
#include "app/Items.h"
#include "app/MainView.h"
#include "app/Progress.h"
#include "downloads/Curl.h"
#include "downloads/Sharing.h"
#include "downloads/Statistics.h"

#include <QTimer>

#include <algorithm>
#include <memory>

namespace zol {

DownloadEngine::DownloadEngine(ItemRun& items, Records& records, ProgressShows& shows, QObject* run)
    : QObject(run), items_(items), records_(records), shows_(shows), unfinished_(records) {
  setObjectName("DownloadEngine");
  totalspeed_ = new QTimer(this);
  totalspeed_->setObjectName("Totalspeed");
  totalspeed_->setInterval(1000);
  connect(totalspeed_, &QTimer::timeout, this, &DownloadEngine::countPass);
}

DownloadEngine::~DownloadEngine() {
  // Set before anything is deleted, so that a process asking Ending() as it goes already gets
  // true.
  ending_ = true;
  while (!children().isEmpty()) delete children().constFirst();
  // The page viewers and pollers are nobody's children.
  StopResolving();
}

Curl* DownloadEngine::Start(int shelf) {
  auto* curl = new Curl(*this);
  curls_.push_back(curl);
  shows_.SetHoldsDownloads(true);
  curl->Shelf = shelf;
  return curl;
}

void DownloadEngine::Forget(Curl* curl) {
  std::erase(curls_, curl);
  shows_.SetHoldsDownloads(!curls_.empty());
  curl->deleteLater();
}

void DownloadEngine::CountSpeeds() {
  totalspeed_->setSingleShot(false);
  // Starting an active QTimer begins its interval anew, so reports coming faster than one a second
  // would keep putting the pass off.
  if (!totalspeed_->isActive()) totalspeed_->start();
}

bool DownloadEngine::Counting() const { return totalspeed_->isActive(); }

void DownloadEngine::countPass() {
  MainView* const main = MainView::exists() ? &MainView::get() : nullptr;
  if (main) main->SetSpeedShown(true);
  qint64 total = 0;
  bool counted = false;
  for (std::size_t i = 0; i < curls_.size(); ++i) {
    Curl* curl = curls_[i];
    if (!curl || curl->Performed || !curl->Stats) continue;
    // This copy keeps the statistics alive through Proliferate, even if the process lets go of its
    // own.
    const std::shared_ptr<Statistics> stats = curl->Stats;
    // A cut first process reports nothing any more: its segments keep the figures moving.
    if (!stats->Responsible) {
      stats->Proliferate({}, items_.Getrow(curl->Shelf), true, items_.Find(curl->Shelf), shows_);
    }
    total += stats->Totalspeed;
    counted = true;
  }
  // Summed in 64 bits, then capped: two downloads at 1500000000 each give 2147483647, not a
  // negative number.
  grandTotal_ = static_cast<qint32>(std::clamp<qint64>(total, 0, 2147483647));
  if (main) main->SetSpeedText("Downloading " + Additions::Enformat(static_cast<quint64>(grandTotal_)) + "/sec");
  if (!counted) {
    totalspeed_->stop();
    if (main) main->SetSpeedShown(false);
  }
}

void DownloadEngine::Resolving(Hypertext* viewer) { viewers_.push_back(viewer); }

void DownloadEngine::Resolving(Checkback* checker) { checkers_.push_back(checker); }

// Keeps a shelf only if it is in linksgot_ already and still being resolved: with 3 and 5 there
// and a viewer busy on 5 alone, 5 remains.
void DownloadEngine::ForgetSettled() {
  QHash<int, bool> resolving;
  for (const QPointer<Hypertext>& viewer : viewers_) {
    if (viewer && viewer->Resolving() && linksgot_.contains(viewer->Shelf)) resolving.insert(viewer->Shelf, true);
  }
  // A poller keeps its page file until it has found the link or given up.
  for (const QPointer<Checkback>& checker : checkers_) {
    const int shelf = checker ? checker->Data.value(0).toInt() : -1;
    if (checker && checker->Data.size() > 1 && linksgot_.contains(shelf)) resolving.insert(shelf, true);
  }
  linksgot_ = resolving;
}

void DownloadEngine::StopResolving() {
  for (const QPointer<Hypertext>& viewer : viewers_) delete viewer.data();
  for (const QPointer<Checkback>& checker : checkers_) delete checker.data();
  viewers_.clear();
  checkers_.clear();
}

}  // namespace zol
