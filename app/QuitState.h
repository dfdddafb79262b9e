#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace zol {

// The end of a run, one state for all: the main window asks for the quit and runs the close
// routine, the application object reads it (App::Quitting), the prompts answer by it. Held by
// the run (EngineRun::Quit); read with no run, no quit has been asked.
struct QuitState {
  // A quit has been asked, however (Ctrl+Q, the close box, Quit, SIGTERM, SIGHUP): long loops
  // stop, no page starts, and no message of the run is shown but the close routine's own.
  bool asked = false;
  // The close routine has begun; it runs once.
  bool done = false;
  // What runs right before the close routine (Ctrl+Q closes the windows in front there).
  std::function<void()> first;
  // Where the close routine runs while it does (Prompts::ClosingAsks): the event loop's level;
  // -1 while it does not.
  int closeLoop = -1;

  // A batch handed in (files opened with the program or dropped, a paste, the new-entry
  // sheet's addresses), with what it reads: a quit takes it in before the close routine runs,
  // so that nothing handed in is dropped without a word.
  void HandedIn(QObject* batch, QStringList what) { intake_.push_back({batch, std::move(what)}); }
  // Whether a batch handed in is still being taken in; batches done are forgotten.
  bool TakingIn() {
    std::erase_if(intake_, [](const Batch& batch) { return batch.batch.isNull(); });
    return !intake_.empty();
  }
  // What the batches still being taken in read.
  QStringList StillTakingIn() const {
    QStringList what;
    for (const Batch& batch : intake_)
      if (!batch.batch.isNull()) what << batch.what;
    return what;
  }
  // How long a quit waits for them at most: a log-out does not wait for ever. Started at the
  // first wait.
  QDeadlineTimer intakeWait{QDeadlineTimer::Forever};

 private:
  struct Batch {
    QPointer<QObject> batch;
    QStringList what;
  };
  std::vector<Batch> intake_;
};

}  // namespace zol
