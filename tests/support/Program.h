#pragma once

#include "tests/support/EngineProgram.h"
#include "tests/support/Printers.h"
#include "tests/support/Spin.h"
#include "tests/support/TempHome.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace zol::test {

// Starts the program's own start-up in this process, with its windows.
class Program : public StartUpHome {
 public:
  explicit Program(const ResourcesLayout& resources = {}) : StartUpHome(resources) {}
  // With a resources folder that exists already, such as the one the build lays out.
  explicit Program(const QString& resourcesFolder) : Program(resourcesFolder, Home::Fresh) {}
  // In the home folder the process has already, such as one a parent process made.
  enum class Home { Fresh, Current };
  Program(const QString& resourcesFolder, Home home) : StartUpHome(resourcesFolder, home == Home::Fresh) {}

  // How far start() goes: the main window made and opened, or also its start-up thread ended,
  // which runs from the event loop.
  enum class Until { Opened, LoaderDone };
  // Runs the open handler and builds the main window, then by default lets the event loop run
  // until the window's start-up thread has ended; false when start-up ended early or that
  // thread hung.
  bool start(Until until = Until::LoaderDone);
};

// The main window's switch to a view ("Bookmarks" or "Downloads"), as its tab strip makes it.
void showView(Program& program, const QString& name);
// Sets the main window's "Auto retrieval" switch.
void setAutoRetrieval(Program& program, bool on);
// Whether the main window's status line ("Retrieved x of y") is shown.
bool statusShown(Program& program);

// Waits until the main window's start-up thread has ended.
bool loaderDone(int ms = kHangMs);
// Waits until the main window's list holds every row of its category: a long refill goes on
// between the event loop's turns.
bool listFilled(int ms = kHangMs);

// A run of the program in a child process has hung once this many seconds have passed: its
// start-up, its script's waits and its end are each bounded by kHangMs.
constexpr unsigned kRunHangSeconds = 3 * kHangMs / 1000;

// Runs the program's own start-up, event loop and shut-down in this process (a child made for
// the purpose, with its application made), with a script that starts once the event loop runs
// and the start-up thread has ended. The process then ends with the program's exit code, or
// what `after` makes of it; a run that hangs is ended by an alarm after kRunHangSeconds, which
// the parent sees as a failure. `documents` are the files the program is started with.
[[noreturn]] void runProgramHere(std::function<void()> script, std::function<int(int)> after = {},
                                 const QStringList& documents = {});

// Starts this test binary again in `child`, with the environment given to it, to run the one
// disabled test named (its "Suite.DISABLED_Name") as a process of its own.
void startDisabledTest(QProcess& child, const QString& test);

}  // namespace zol::test
