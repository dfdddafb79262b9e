#pragma once

#include "app/Items.h"
#include "app/Logins.h"
#include "app/QuitState.h"

#include <QObject>

#include <memory>

namespace zol {

class DownloadEngine;
class PageEngine;
class Records;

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

class ProgressShows;

// What the engines keep for one run: the items and their accounting, and the page and download
// engines, which own their own state. Its Qt objects are its children, so a run is made and
// ended without any window; the main window only shows what the engines report.
class EngineRun : public QObject {
  Q_OBJECT

 public:
  // Who makes the two engines; they hand these over at start-up, so that this core needs
  // neither of them. Each is made a child of the run and handed its items and its records (the
  // download engine also what the list shows of downloads).
  struct Handlers {
    DownloadEngine* (*MakeDownloads)(EngineRun& run) = nullptr;
    PageEngine* (*MakePages)(EngineRun& run) = nullptr;
  };
  static void Register(const Handlers& handlers);

  // The run's one instance, made on first use.
  static EngineRun& get();
  static bool exists();
  // Ends the run: its timers, look-ups and processes are deleted with it, and so is what the
  // modules keep for the run, here and in platform::RunState; the next get() makes a fresh one.
  static void Reset();

  // The downloads' bars and booster as the list shows them; the download engine is handed them.
  ProgressShows& Shown() const { return *shown_; }

  // The records: the databases, their statements and what is kept beside them, the write-backs
  // waiting and the favicons decoded. The engines are handed them; ended after the items, when
  // no statement of theirs can be in use any more.
  Records& Data() const { return *data_; }

 private:
  // Both end after the items; the bars last.
  std::unique_ptr<ProgressShows> shown_;
  std::unique_ptr<Records> data_;

 public:
  // Every item of the run, queued or admitted, and the counters of the connection accounting.
  // The engines are handed it when they are made, and end before it.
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
  // The end of the run: whether a quit has been asked, whether the close routine has begun,
  // where it runs, and the files still to be taken in before it (app/QuitState.h).
  QuitState Quit;

  // The run's download engine, one of its children; what the list shows of downloads is in
  // app/Progress.h.
  DownloadEngine& Downloads() const { return *downloads_; }

  // The run's page engine, one of its children: admission and its timers, the look-ups, the
  // shelves' sockets, the intake's batches and the background jobs.
  PageEngine& Pages() const { return *pages_; }

 private:
  DownloadEngine* downloads_ = nullptr;
  PageEngine* pages_ = nullptr;

  EngineRun();
  ~EngineRun() override;
};

// The page engine of the run, made on first use: the one way for the windows to start its work
// (a batch, a background job, the end of admission for a quit).
PageEngine& RunPages();

}  // namespace zol
