#include "app/App.h"

#include "app/Additions.h"
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/Items.h"
#include "app/MainView.h"
#include "app/Prompts.h"
#include "app/RowStore.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/System.h"
#include "resources/EmbeddedArt.h"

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

bool exists(const QString& path) { return QFileInfo::exists(path); }

// The program's icon at the sizes frames, task bars and switchers ask for.
QIcon programIcon() {
  QIcon icon;
  for (const char* name : {"AppIcon16", "AppIcon32", "AppIcon48", "AppIcon256"})
    icon.addFile(embeddedPicturePath(QString::fromLatin1(name)));
  return icon;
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

bool App::Quitting() const { return EngineRun::exists() && EngineRun::get().Quit.asked; }

void App::LeaveToProcessEnd() {
  if (Manager::itemsExist()) Manager::items().LeaveToProcessEnd();
  Dataflow::LeaveToProcessEnd();
  if (MainView::exists()) MainView::get().Bookmarks->leaveRowsToProcessEnd();
}

QString App::forumAddress() { return QStringLiteral("http://www.zolvane.com/phpbb/viewforum.php?f=2"); }

bool App::Event_Open() {
  Diction.clear();
  Dataflow::MakeDatabases();
  return Dependencies();
}

bool App::Dependencies() {
  MMSupportFolder = platform::applicationDataFolder() + "/Zol Tarnquill";
  Resources = platform::resourcesFolder();
  if (!CheckTree()) return false;
  Dataflow::ConnectDatabases(platform::childIgnoringCase(MMSupportFolder, "data"));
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
  // Data to be made where it cannot be written would only fail one repair after another, and
  // the start would end on damage it never had: the folder and the cause are told once instead.
  if (const int missing = firstMissing(); missing >= 1 && missing <= 4) {
    if (const auto refused = platform::unwritableFolder(missing == 1 ? MMSupportFolder : data())) {
      Additions::Alert(Prompts::UnwritableFolderText(refused->folder, refused->why));
      // A quit asked while it was shown ends the program as every quit does.
      Suicide(Quitting() ? 0 : 1);
    }
  }
  static const char* const kRepairs[] = {"", "ASFolder", "Data", "Bookmarks", "Bookmarks", "Generic"};
  int repaired = 0;
  for (int pass = 1; pass <= 99; ++pass) {
    const int missing = firstMissing();
    if (missing == 0) break;
    // The link icon alone cannot be put back into a support folder that takes no writes: the
    // default picture stands in for it (Objects), and the data goes on as it is.
    if (missing == 5 && platform::unwritableFolder(MMSupportFolder)) break;
    // A repair that left its item missing cannot succeed: trying it again would only repeat
    // its alerts, pass after pass.
    if (pass > 90 || missing == repaired) {
      Additions::Alert(QString("Error: Program Preflight Check Failure.") + "\r" + "Proceed with caution.");
      break;
    }
    NewStructure(kRepairs[missing]);
    repaired = missing;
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

void App::Suicide(int exitCode) { platform::endSelf(exitCode); }

}  // namespace zol
