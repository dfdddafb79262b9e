#pragma once

#include "downloads/Sharing.h"
#include "downloads/Unfinished.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <vector>

class QTimer;

namespace zol {

class Curl;
class ItemRun;
class ProgressShows;
class Records;

// The download engine of one run: every curl process started in it, the one acceleration slot,
// the summed speed counted every second, the file-host pages being resolved, and the list of
// what its downloads have put on disk unfinished. The run makes it once, as a child, and it
// ends with the run; what needs it is handed it by reference. What the list shows of a download
// is the run's (app/Progress.h), handed in with the run's items and records.
class DownloadEngine : public QObject {
  Q_OBJECT

 public:
  // Works on the run's items and records and on what the list shows of downloads, which all
  // outlive it.
  DownloadEngine(ItemRun& items, Records& records, ProgressShows& shows, QObject* run);
  // Its processes go first, while what they report to is still here; nothing of the run is told.
  ~DownloadEngine() override;
  // The run is ending: what a process does as it goes changes nothing of the run's state.
  bool Ending() const { return ending_; }
  // The run's items: its downloads are items among the pages.
  ItemRun& Items() const { return items_; }
  // The run's records: a download's record is written as it starts, ends and is cleaned up.
  Records& Data() const { return records_; }
  // What the list shows of the downloads: their bars, the booster's row, whether any runs.
  ProgressShows& Shows() const { return shows_; }

  // ---- The processes ----
  // A new process for shelf, kept until the run ends or it is forgotten.
  Curl* Start(int shelf);
  // Takes a process off the run's list; it is deleted once its events are done.
  void Forget(Curl* curl);
  // Every process started in the run and not forgotten, ended ones included.
  const std::vector<Curl*>& Curls() const { return curls_; }

  // ---- Acceleration: one download at a time is split ----
  bool BoostInUse() const { return boostInUse_; }
  void TakeBoost() { boostInUse_ = true; }
  void GiveBoostBack() { boostInUse_ = false; }

  // ---- The summed speed ----
  // The speed of every running download together, as last counted.
  qint32 GrandTotal() const { return grandTotal_; }
  // A download has reported its size: the count runs every second until none runs.
  void CountSpeeds();
  // Whether the count runs now.
  bool Counting() const;

  // ---- File-host pages ----
  // The services' domains; tests map a domain to a local server here.
  QList<Sharing::FileHost>& FileHosts() { return hosts_; }
  const QList<Sharing::FileHost>& FileHosts() const { return hosts_; }
  // How long one may take to come, in seconds.
  int& PageSeconds() { return pageSeconds_; }
  // Shelves whose link the resolution has taken over.
  QHash<int, bool>& Linksgot() { return linksgot_; }
  // A page viewer or poller made for a link; StopResolving deletes those still there.
  void Resolving(Hypertext* viewer);
  void Resolving(Checkback* checker);
  // A new batch forgets the resolved links; a link still being resolved stays.
  void ForgetSettled();
  // Ends every resolution under way, its page fetch with it.
  void StopResolving();

  // ---- What its downloads leave unfinished on disk ----
  // The run's list; it outlasts every process, viewer and poller of the engine, which remove
  // their files from it as they go.
  Unfinished::List& Unfinished() { return unfinished_; }

 private:
  ItemRun& items_;
  Records& records_;
  ProgressShows& shows_;

  // The speed timer's pass: sums the running downloads' speeds and shows them; with none
  // running the timer stops and the speed line goes.
  void countPass();

  // Goes after the destructor has ended the processes, viewers and pollers that take their files
  // off it, and after every other member.
  Unfinished::List unfinished_;
  bool ending_ = false;
  std::vector<Curl*> curls_;
  bool boostInUse_ = false;
  qint32 grandTotal_ = 0;
  QTimer* totalspeed_ = nullptr;  // switched off until a download reports its size
  QList<Sharing::FileHost> hosts_ = Sharing::BuiltHosts();
  int pageSeconds_ = 60;
  QHash<int, bool> linksgot_;
  std::vector<QPointer<Hypertext>> viewers_;
  std::vector<QPointer<Checkback>> checkers_;
};

}  // namespace zol
