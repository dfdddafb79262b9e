/*
 * Drives the real program from tests, either inside the test process up to an opened main window,
 * or as a whole run in a child process that ends with the program's exit code. The waits spin the
 * event loop, since start-up and list refills go on there.
 */
#include "tests/support/Program.h"

#include "app/App.h"
#include "platform/NetworkStatus.h"
#include "platform/Paths.h"
#include "program/RunProgram.h"
#include "tests/support/EngineProgram.h"
#include "ui/chrome/Switchex.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cstdlib>

#include <unistd.h>

namespace zol::test {

bool Program::start(Until until) {
  beginRun();
  if (!StartRun()) return false;
  // Start-up ends with the main window's start-up thread, which runs from the event loop.
  return until == Until::Opened || loaderDone();
}

void showView(Program&, const QString& name) { Tabs::Swap(name); }

// The filter alone is not enough: GoogleTest skips a DISABLED_ test, even one named exactly,
// without the first flag.
void startDisabledTest(QProcess& child, const QString& test) {
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test});
}

void setAutoRetrieval(Program&, bool on) { Main::get().Dryswitch->setValue(on); }

bool statusShown(Program&) { return Main::get().Statusbkg->isVisible(); }

bool loaderDone(int ms) {
  return spinUntil([] { return Main::exists() && !Main::get().Loader->isRunning(); }, ms);
}

// Without a main window this is true at once, whereas loaderDone keeps waiting for one.
bool listFilled(int ms) {
  return spinUntil([] { return !Main::exists() || !Main::get().Refilling(); }, ms);
}

[[noreturn]] void runProgramHere(std::function<void()> script, std::function<int(int)> after,
                                 const QStringList& documents) {
  alarm(kRunHangSeconds);
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, script] {
    // The script starts from the program's event loop, once start-up has ended.
    if (QThread::currentThread()->loopLevel() < 1 || !Main::exists() || Main::get().Loader->isRunning()) return;
    // Stopped before the script runs, since a script that spins the event loop would let the timer
    // fire again and start it a second time.
    poll->stop();
    if (script) script();
  });
  poll->start(10);
  int code = RunProgram(*static_cast<QApplication*>(QCoreApplication::instance()), documents);
  if (after) code = after(code);
  // Ends the process without running static destructors or exit handlers, so they cannot alter the
  // code.
  std::_Exit(code);
}

}  // namespace zol::test
