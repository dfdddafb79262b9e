#include "tests/support/Program.h"

#include "app/App.h"
#include "platform/Fiber.h"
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

bool Program::start() {
  beginRun();
  return StartRun();
}

void showView(Program&, const QString& name) { Tabs::Swap(name); }

void setAutoRetrieval(Program&, bool on) { Main::get().Dryswitch->setValue(on); }

bool statusShown(Program&) { return Main::get().Statusbkg->isVisible(); }

bool loaderDone(int ms) {
  return Fiber::waitFor([] { return Main::exists() && !Main::get().Loader->isRunning(); }, ms);
}

[[noreturn]] void runProgramHere(std::function<void()> script, std::function<int(int)> after,
                                 const QStringList& documents) {
  alarm(60);
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, script] {
    // The script starts from the program's own loop, never from a yield of a handler that lets
    // events run (the preferences window shown at a first start fills its controls so): a
    // script started there would run with that handler unfinished below it.
    if (QThread::currentThread()->loopLevel() < 1 || Fiber::pumps() > 0 || !Main::exists() ||
        Main::get().Loader->isRunning())
      return;
    poll->stop();
    if (script) script();
  });
  poll->start(10);
  int code = RunProgram(*static_cast<QApplication*>(QCoreApplication::instance()), documents);
  if (after) code = after(code);
  std::_Exit(code);
}

}  // namespace zol::test
