#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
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
  // Where the close routine runs while it does (Prompts::ClosingAsks): the event loop's level
  // and the main stack's event pumps under it; -1 while it does not.
  int closeLoop = -1;
  int closePumps = 0;

  // A batch of files handed in (opened with the program, dropped): a quit takes it in before
  // the close routine runs, so that no file handed in is dropped without a word.
  void HandedIn(QObject* batch) { intake_.emplace_back(batch); }
  // Whether a batch handed in is still being taken in; batches done are forgotten.
  bool TakingIn() {
    std::erase_if(intake_, [](const QPointer<QObject>& batch) { return batch.isNull(); });
    return !intake_.empty();
  }

 private:
  std::vector<QPointer<QObject>> intake_;
};

}  // namespace zol
