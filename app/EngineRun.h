#pragma once

#include "app/Items.h"
#include "app/Logins.h"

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

// What the records module and the write-back keep for a run; each is defined, made and ended in
// its own module (app/Dataflow.cpp, app/Writeback.cpp).
namespace Dataflow {
struct DataRun;
struct EndDataRun {
  void operator()(DataRun* data) const;
};
}  // namespace Dataflow
namespace Manager {
struct WritebackRun;
struct EndWritebackRun {
  void operator()(WritebackRun* writeback) const;
};
}  // namespace Manager

// The pictures, sound and texts loaded for a run; defined, made and ended in their own module
// (app/Objects.cpp).
namespace Objects {
struct Loaded;
struct EndLoaded {
  void operator()(Loaded* loaded) const;
};
}  // namespace Objects

// The deflate stream that writes small pictures; defined, made and ended in its own module
// (app/PictureBytes.cpp).
namespace PictureBytes {
class Deflater;
struct EndDeflater {
  void operator()(Deflater* deflater) const;
};
}  // namespace PictureBytes

// What the list shows of downloads; defined, made and ended in its own module (app/Progress.cpp).
namespace Progress {
struct Shows;
struct EndShows {
  void operator()(Shows* shows) const;
};
}  // namespace Progress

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
  // modules keep for the run, here and in platform::RunState; the next get() makes a fresh one.
  static void Reset();

  // The downloads' bars and booster as the list shows them, made on first use; ended last,
  // after the databases.
  std::unique_ptr<Progress::Shows, Progress::EndShows> Shown;

  // The databases, their statements and what the records module keeps beside them; the
  // write-backs waiting and the favicons decoded. Made on first use, and ended after every
  // other member of the run, when no statement of theirs can be in use any more.
  std::unique_ptr<Dataflow::DataRun, Dataflow::EndDataRun> Data;
  std::unique_ptr<Manager::WritebackRun, Manager::EndWritebackRun> Writeback;

  // Every item of the run, queued or admitted, and the counters of the connection accounting.
  ItemRun Items;

  // What the windows and engines read through their modules, which stand for it with no run:
  // the pictures, sound and texts loaded (app/Objects.h), made on first use; the active view
  // (app/ActiveView.h); the folder dropped last, as its message names it (app/MessageTable.h).
  std::unique_ptr<Objects::Loaded, Objects::EndLoaded> Pictures;
  QString ActiveView;
  QString DroppedFolder;
  // The deflate stream every small picture of the run is written with, made on first use: setting
  // one up costs more than a favicon's encoding. It holds no data between two pictures.
  std::unique_ptr<PictureBytes::Deflater, PictureBytes::EndDeflater> Deflater;
  // The log-ins waiting for their downloads (app/Logins.h).
  Downloads::HeldLogins Logins;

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
  ~EngineRun() override = default;
};

}  // namespace zol
