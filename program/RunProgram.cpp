#include "program/RunProgram.h"

#include "app/App.h"
#include "app/Dataflow.h"
#include "platform/EndSignals.h"
#include "platform/InstanceChannel.h"
#include "platform/Memory.h"
#include "platform/Paths.h"
#include "platform/WindowSystem.h"
#include "program/AppWiring.h"
#include "program/EngineStart.h"
#include "ui/chrome/MUBookmark.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <utility>

namespace zol {

namespace {
// A later start while this copy shows no window: its window comes back, unless it is on its
// way out.
void showMainWindow() {
  if (!Main::exists() || App::get().Quitting()) return;
  Main& main = Main::get();
  if (main.isHidden()) main.show();
  if (main.isMinimized()) main.showNormal();
  main.raise();
  main.activateWindow();
}

// How often a start that waits for the running copy's word looks whether that copy still lives.
// Tests look more often (ZOL_HANDOFF_LOOK_MS), so that a copy stopped for a moment outlasts
// several looks.
int answerLookMs() {
  bool set = false;
  const int ms = qEnvironmentVariableIntValue("ZOL_HANDOFF_LOOK_MS", &set);
  return set && ms > 0 ? ms : platform::InstanceChannel::kAnswerLookMs;
}

// Files handed to the program, one batch each. A quit asked meanwhile takes them in all the
// same: the close routine waits for them, and what they refuse goes to standard error.
void openDocuments(const QStringList& files) {
  for (const QString& f : files) AppWiring::Event_OpenDocument(f);
}
}  // namespace

bool StartRun() {
  // Qt splits every fill taller than about a hundred lines (the scroll bars' gradients among
  // them) into pieces for the global thread pool and waits for them: for a window's fills the
  // hand-offs between its threads cost more than the fills, most of a list's repaint. One
  // worker keeps the hand-offs few; nothing else of the program uses the pool.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  // Before the windows and the engines take their memory.
  platform::preferLargeHeapPages();
  App::get();  // the application object before its menu bar
  MUBookmark::get();
  AppWiring::Wire();
  if (!EngineStart::Open()) return false;
  AppWiring::WireMain(Main::get());
  return true;
}

int RunProgram(QApplication&, const QStringList& documents) {
  App::Identify();
  // The close routine decides when the program ends.
  QApplication::setQuitOnLastWindowClosed(false);
  // A quit asked for during start-up waits for the event loop, where it takes effect.
  Main::RunsOwnLoop();

  platform::InstanceChannel channel(platform::applicationDataFolder() + "/Zol Tarnquill");
  for (bool told = false;;) {
    // A copy on its way out holds the databases until it has ended: this start waits for it.
    for (;; QThread::msleep(200)) {
      if (channel.handOff(documents, 3000, answerLookMs())) return 0;
      if (!channel.quitting()) break;
      if (!std::exchange(told, true)) qInfo("Zol Tarnquill is still quitting; this start waits for it to end.");
    }
    // Listen at once, so a second start never becomes a second copy while this one starts up;
    // what arrives before the main window is up waits for it. Another start that waited as
    // well may have become the program first: the files go to it.
    if (channel.listen() || !channel.heldElsewhere()) break;
  }
  bool ready = false;
  QStringList waiting;

  App& app = App::get();
  // A log-out or a kill from outside ends the program as its Quit does.
  platform::askToEndOnSignals(&app, [] { Main::AskToQuit(); });
  // A copy on its way out takes no files: a later start waits until it has ended. What it
  // waits on (a question of the close routine) comes to the front, so that the start is seen.
  QObject::connect(&app, &App::quitBegun, &channel, &platform::InstanceChannel::stopTaking);
  QObject::connect(&channel, &platform::InstanceChannel::waitedOn, &app, [] { platform::bringToFront(); });
  QObject::connect(&channel, &platform::InstanceChannel::filesHandedOver, &app,
                   [&app, &ready, &waiting, &channel](const QStringList& files) {
                     if (app.Quitting()) {
                       channel.stopTaking();
                       return;
                     }
                     if (!ready) {
                       waiting << files;
                       return;
                     }
                     showMainWindow();
                     if (files.isEmpty()) platform::bringToFront();
                     // Opened from the event loop once the start that handed them over has been
                     // told they were taken: opening one lets a batch before it run, whose
                     // message would hold the answer, and the start would hand them over again.
                     QTimer::singleShot(0, &app, [files] { openDocuments(files); });
                   });
  // The databases close before the channel does, so that a later start never finds them open.
  struct CloseDatabases {
    ~CloseDatabases() { Dataflow::CloseDatabases(); }
  } closeDatabases;
  if (!StartRun()) return 0;
  ready = true;
  openDocuments(documents + waiting);
  return Main::RunLoop();
}

}  // namespace zol
