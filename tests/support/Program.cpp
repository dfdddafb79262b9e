#include "tests/support/Program.h"

#include "app/App.h"
#include "app/Box.h"
#include "app/Dataflow.h"
#include "downloads/Sharing.h"
#include "platform/Fiber.h"
#include "platform/NetworkStatus.h"
#include "platform/Paths.h"
#include "retrieval/FaviconSocket.h"
#include "retrieval/General.h"
#include "retrieval/NetSocket.h"
#include "retrieval/Processor.h"
#include "retrieval/Manager.h"
#include "ui/chrome/Accepted.h"
#include "ui/chrome/MUBookmark.h"
#include "ui/chrome/MenuHandlers.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QCoreApplication>

namespace zol::test {

Program::Program(const ResourcesLayout& resources) {
  resources_ = makeResources(home_.path() + "/bundle", resources);
}

Program::Program(const QString& resourcesFolder) : resources_(resourcesFolder) {}

Program::~Program() { stop(); }

bool Program::start() {
  stop();
  started_ = true;
  platform::setResourcesFolder(resources_);
  Accepted::_Initialize();
  App& app = App::get();
  MUBookmark::get();
  app.RegisterMenuHandlers();
  if (!app.Event_Open()) return false;
  Main::get();
  return true;
}

void Program::stop() {
  if (!started_) return;
  started_ = false;
  Processor::KillAll();
  General::KillAll();
  Sharing::Reset();
  Dataflow::BrokenHandle.clear();
  // The sockets live as long as the program; they go with it here, before the window.
  for (auto* socket : Manager::NetSockets) delete socket;
  for (auto* socket : Manager::FaviconSockets) delete socket;
  Manager::NetSockets.clear();
  Manager::FaviconSockets.clear();
  Main::destroy();
  Settings::destroy();
  MUBookmark::destroy();
  MenuHandlers::clear();
  Dataflow::MaxDB.reset();
  Dataflow::MAXDBTables.reset();
  Dataflow::DBRecord = RecordSet();
  Tabs::Active.clear();
  Manager::Reset();
  Box::Reset();
  platform::setNetworkAvailableForTesting(std::nullopt);
  App::reset();
  platform::setResourcesFolder(QString());
  QCoreApplication::processEvents();
}

bool loaderDone(int ms) {
  return Fiber::waitFor([] { return Main::exists() && !Main::get().Loader->isRunning(); }, ms);
}

QString builtProgram(const QString& name) { return QStringLiteral(ZOL_BIN_DIR) + "/" + name; }

}  // namespace zol::test
