#pragma once

#include "app/Items.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <array>
#include <memory>

class QTimer;

namespace zol {

class DNSLookup;
class DownloadEngine;
class PageEngine;
class Processor;

class Records;
namespace Progress {
class Shows;
}

// What the engines keep for one run: the items and their accounting, the admission and look-up
// timers, the favicon look-up slots, and the page and download engines, which own their own
// state. Its Qt objects are its children, so a run is made and ended without any window; the
// main window only shows what the engines report.
class EngineRun : public QObject {
  Q_OBJECT

 public:
  // What the timers run, who fills the favicon look-up slots and who makes the two engines;
  // the engines hand these over at start-up, so that this core needs none of them.
  struct Handlers {
    void (*Submitter)() = nullptr;
    void (*Resub)() = nullptr;
    void (*Favsub)() = nullptr;
    void (*MakeLookupSlots)(EngineRun& run) = nullptr;
    DownloadEngine* (*MakeDownloads)(QObject* run) = nullptr;
    PageEngine* (*MakePages)(QObject* run) = nullptr;
  };
  static void Register(const Handlers& handlers);

  // The run's one instance, made on first use.
  static EngineRun& get();
  static bool exists();
  // Ends the run: its timers, look-ups and processes are deleted with it, and so is what the
  // modules keep for the run (platform::RunState); the next get() makes a fresh one.
  static void Reset();

  // The downloads' bars and booster as the list shows them.
  Progress::Shows& Shown() const { return *shown_; }

  // The records: the databases, their statements and what is kept beside them, the write-backs
  // waiting and the favicons decoded. Ended after the items, when no statement of theirs can be
  // in use any more.
  Records& Data() const { return *data_; }

 private:
  // Both end after the items; the bars last.
  std::unique_ptr<Progress::Shows> shown_;
  std::unique_ptr<Records> data_;

 public:
  // Every item of the run, queued or admitted, and the counters of the connection accounting.
  ItemRun Items;

  // The admission timer, and the timers that serve the re-look-up and favicon look-up queues.
  QTimer* Submitter = nullptr;
  QTimer* Resub = nullptr;
  QTimer* Favsub = nullptr;
  // The nine favicon look-up slots; the look-up queues are the page engine's.
  std::array<DNSLookup*, 9> FavLookups{};

  // The run's download engine, one of its children; what the list shows of downloads is in
  // app/Progress.h.
  DownloadEngine& Downloads() const { return *downloads_; }

  // The run's page engine, one of its children: the look-up queues, the shelves' sockets and the
  // background job.
  PageEngine& Pages() const { return *pages_; }

  // Admission: a pass runs (one that waits holds the others off); the program quits and
  // nothing is admitted any more.
  bool Admitting = false;
  bool AdmissionEnded = false;
  // Intake: the batch taking in its list now (one at a time), and every batch started.
  Processor* Intake = nullptr;
  QList<QPointer<Processor>> Batches;

 private:
  DownloadEngine* downloads_ = nullptr;
  PageEngine* pages_ = nullptr;

  EngineRun();
  ~EngineRun() override;
};

}  // namespace zol
