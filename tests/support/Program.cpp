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

Program::Program(const ResourcesLayout& resources) : home_(std::in_place) {
  resources_ = makeResources(home_->path() + "/bundle", resources);
}

Program::Program(const QString& resourcesFolder) : Program(resourcesFolder, Home::Fresh) {}

Program::Program(const QString& resourcesFolder, Home home) : resources_(resourcesFolder) {
  if (home == Home::Fresh) home_.emplace();
}

Program::~Program() { stop(); }

bool Program::start() {
  stop();
  started_ = true;
  platform::setResourcesFolder(resources_);
  return StartRun();
}

void Program::stop() {
  if (!started_) return;
  started_ = false;
  endRun();
}

void showView(Program&, const QString& name) { Tabs::Swap(name); }

void setAutoRetrieval(Program&, bool on) { Main::get().Dryswitch->setValue(on); }

bool statusShown(Program&) { return Main::get().Statusbkg->isVisible(); }

bool loaderDone(int ms) {
  return Fiber::waitFor([] { return Main::exists() && !Main::get().Loader->isRunning(); }, ms);
}

[[noreturn]] void runProgramHere(std::function<void()> script, std::function<int(int)> after) {
  alarm(60);
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, script] {
    if (QThread::currentThread()->loopLevel() < 1 || !Main::exists() || Main::get().Loader->isRunning()) return;
    poll->stop();
    script();
  });
  poll->start(10);
  int code = RunProgram(*static_cast<QApplication*>(QCoreApplication::instance()), {});
  if (after) code = after(code);
  std::_Exit(code);
}

}  // namespace zol::test
