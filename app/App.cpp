#include "app/App.h"

#include "app/ActiveView.h"
#include "app/Additions.h"
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/Items.h"
#include "app/Logins.h"
#include "app/MainView.h"
#include "app/Objects.h"
#include "app/Progress.h"
#include "app/RowStore.h"
#include "downloads/Launcher.h"
#include "downloads/Sharing.h"
#include "downloads/Unfinished.h"
#include "platform/Fiber.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/System.h"
#include "prefs/Cache.h"
#include "resources/EmbeddedArt.h"
#include "retrieval/Admission.h"
#include "retrieval/General.h"
#include "retrieval/Manager.h"
#include "retrieval/Processor.h"
#include "retrieval/Sockets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

#include <memory>
#include <utility>

namespace zol {

namespace {
// The run's end deletes it (reset), while Qt's globals still stand.
App*& instance() {
  static constinit App* app = nullptr;
  return app;
}

// The windows' part of the reset, handed in once at start.
void (*windowsReset)() = nullptr;

bool exists(const QString& path) { return QFileInfo::exists(path); }

// The program's icon at the sizes frames, task bars and switchers ask for.
QIcon programIcon() {
  QIcon icon;
  for (const char* name : {"AppIcon16", "AppIcon32", "AppIcon48", "AppIcon256"})
    icon.addFile(embeddedPicturePath(QString::fromLatin1(name)));
  return icon;
}

// The items reach the engines through what is handed in here.
void wireEngines() {
  Manager::Engines engines;
  engines.admit = [] { Admission::Submitter_Action(); };
  engines.release = [](int shelf) { ReleaseSockets(shelf); };
  engines.download = [](const QString& url, int shelf) { Launcher::Download(url, shelf); };
  engines.batchStart = [] {
    Sharing::ForgetSettled();
    return Sharing::Membership();
  };
  Manager::SetEngines(std::move(engines));
}
}  // namespace

App& App::get() {
  if (!instance()) instance() = new App();
  return *instance();
}

void App::Identify() {
  QCoreApplication::setApplicationName("Zol Tarnquill");
  QCoreApplication::setOrganizationDomain("zolvane.com");
  // Wayland docks match the windows to the desktop entry by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("zol-tarnquill"));
  // Every window, sheet and dialog shows it; none sets an icon of its own.
  QGuiApplication::setWindowIcon(programIcon());
}

void App::reset() { delete std::exchange(instance(), nullptr); }

void App::SetWindowsReset(void (*reset)()) { windowsReset = reset; }

void App::ResetRun() {
  Processor::KillAll();
  General::KillAll();
  Sharing::Reset();
  // The sockets live as long as the run; they go before the window.
  ResetSockets();
  if (windowsReset) windowsReset();
  MainView::destroy();
  EngineRun::Reset();
  Cache::Reset();
  reset();
}

void App::LeaveToProcessEnd() {
  if (Manager::itemsExist()) Manager::items().LeaveToProcessEnd();
  Dataflow::LeaveToProcessEnd();
  if (MainView::exists()) MainView::get().Bookmarks->leaveRowsToProcessEnd();
}

QString App::forumAddress() { return QStringLiteral("http://www.zolvane.com/phpbb/viewforum.php?f=2"); }

bool App::Event_Open() {
  // The engines' timers run their own passes; the run is made on first use, window or not.
  EngineRun::Register({.Submitter = Admission::Submitter_Action,
                       .Resub = Admission::Resub_Action,
                       .Favsub = Admission::Favsub_Action,
                       .Totalspeed = Launcher::Totalspeed_Action,
                       .MakeLookupSlots = Admission::CreateLookupSlots});
  wireEngines();
  Diction.clear();
  Dataflow::MakeDatabases();
  return Dependencies();
}

bool App::Dependencies() {
  MMSupportFolder = platform::applicationDataFolder() + "/Zol Tarnquill";
  Resources = platform::resourcesFolder();
  if (!CheckTree()) return false;
  Dataflow::ConnectDatabases(platform::childIgnoringCase(MMSupportFolder, "data"));
  // What downloads of the last run left unfinished goes, and their records show them ended.
  Unfinished::Recover(MMSupportFolder);
  return true;
}

bool App::CheckTree() {
  // Names in the support folder match ignoring case: the data folder, asked for as "Data", is
  // resolved afresh at every look, whatever case it was made with.
  const auto data = [this] { return platform::childIgnoringCase(MMSupportFolder, "Data"); };
  // The first missing item, by its place in the order of the tests; 0 when nothing is missing.
  const auto firstMissing = [&]() -> int {
    if (!exists(MMSupportFolder)) return 1;
    if (!exists(data())) return 2;
    if (!exists(platform::childIgnoringCase(data(), "bookmarks.data"))) return 3;
    if (!exists(platform::childIgnoringCase(data(), "bookmarks_hierarchy.data"))) return 4;
    if (!exists(platform::childIgnoringCase(MMSupportFolder, "Bookmark Icon.png"))) return 5;
    return 0;
  };
  static const char* const kRepairs[] = {"", "ASFolder", "Data", "Bookmarks", "Bookmarks", "Generic"};
  int repaired = 0;
  for (int pass = 1; pass <= 99; ++pass) {
    const int missing = firstMissing();
    if (missing == 0) break;
    // A repair that left its item missing cannot succeed: trying it again would only repeat
    // its alerts, pass after pass.
    if (pass > 90 || missing == repaired) {
      Additions::Alert(QString("Error: Program Preflight Check Failure.") + "\r" + "Proceed with caution.");
      break;
    }
    NewStructure(kRepairs[missing]);
    repaired = missing;
    Fiber::yield();
  }
  if (!QFileInfo(Resources).isDir()) return false;
  if (!QFileInfo(platform::childIgnoringCase(Resources, "Images")).isDir()) return false;
  if (!QFileInfo(platform::childIgnoringCase(Resources, "The Others")).isDir()) return false;
  return true;
}

void App::NewStructure(const QString& kind) {
  const bool asFolder = kind == "ASFolder";
  const bool data = asFolder || kind == "Data";
  const bool bookmarks = data || kind == "Bookmarks";
  const bool generic = asFolder || kind == "Generic";
  const QString images = platform::childIgnoringCase(platform::resourcesFolder(), "Images");

  if (asFolder) {
    QDir().mkpath(MMSupportFolder);
    QDir(MMSupportFolder).mkdir("icons");
    QDir(MMSupportFolder).mkdir("user");
    QDir(MMSupportFolder + "/user").mkdir("icons");
    platform::replaceFile(MMSupportFolder + "/version", "Data version 2.1");
  }
  if (data) QDir(MMSupportFolder).mkdir("data");
  if (bookmarks) {
    const QString folder = platform::childIgnoringCase(MMSupportFolder, "data");
    Dataflow::MaxDB()->setFile(folder + "/bookmarks.data");
    Dataflow::MAXDBTables()->setFile(folder + "/bookmarks_hierarchy.data");
    if (!Dataflow::MaxDB()->createFile()) Additions::Alert("Error creating data file.");
    if (!Dataflow::MAXDBTables()->createFile()) Additions::Alert("Error creating structure file.");
  }
  if (generic) {
    QFile::copy(platform::childIgnoringCase(images, "Default Bookmark.png"), MMSupportFolder + "/Bookmark Icon.png");
  }
}

void App::Suicide() { platform::killSelf(); }

}  // namespace zol
