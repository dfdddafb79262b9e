#include "program/EngineStart.h"

#include "app/App.h"
#include "app/EngineRun.h"
#include "app/Items.h"
#include "app/Logins.h"
#include "app/MainView.h"
#include "app/Preferences.h"
#include "downloads/DownloadEngine.h"
#include "downloads/Launcher.h"
#include "downloads/Sharing.h"
#include "downloads/Unfinished.h"
#include "prefs/Cache.h"
#include "retrieval/PageEngine.h"

#include <utility>

namespace zol::EngineStart {

namespace {
// The windows' part of the reset, handed in once at start.
void (*windowsReset)() = nullptr;

// The items reach the engines through what is handed in here; the calls belong to this run
// and go with it, so they hold its page and download engines by reference.
void wireEngines(ItemRun& items, PageEngine& pages, DownloadEngine& downloads) {
  Manager::Engines engines;
  engines.admit = [&pages] { pages.Submitter_Action(); };
  engines.release = [&pages](int shelf) { pages.ReleaseSockets(shelf); };
  engines.download = [&downloads](const QString& url, int shelf) { Launcher::Download(downloads, url, shelf); };
  engines.batchStart = [&downloads] {
    downloads.ForgetSettled();
    return Sharing::Membership(downloads);
  };
  engines.quit = [&downloads] { Launcher::EndWithProgram(downloads); };
  items.Engines = std::move(engines);
}

DownloadEngine* makeDownloads(EngineRun& run) { return new DownloadEngine(run.Items, run.Data(), run.Shown(), &run); }
PageEngine* makePages(EngineRun& run) { return new PageEngine(run.Items, run.Data(), &run); }
}  // namespace

bool Open() {
  // The engines make their own timers; the run is made on first use, window or not.
  EngineRun::Register({.MakeDownloads = makeDownloads, .MakePages = makePages});
  EngineRun& run = EngineRun::get();
  wireEngines(run.Items, run.Pages(), run.Downloads());
  Downloads::KeepLoginsIn([](bool make) -> Downloads::HeldLogins* {
    return make || EngineRun::exists() ? &EngineRun::get().Logins : nullptr;
  });
  Preferences::Use({.read = [] { Cache::Prefsread(true); },
                    .value = Cache::Getprefs,
                    .boolean = Cache::GetBoolean,
                    .showsFavicons = [] { return Cache::HeldBoolean(Cache::Showfavicons(), "QVDisplayFavicons"); },
                    .chosenIcon = [] { return Cache::ChosenIcon(); }});
  App& app = App::get();
  if (!app.Event_Open()) return false;
  // What downloads of the last run left unfinished goes, and their records show them ended.
  run.Downloads().Unfinished().Recover(app.MMSupportFolder);
  return true;
}

void ResetRun() {
  if (EngineRun::exists()) {
    EngineRun& run = EngineRun::get();
    run.Pages().KillBatches();
    run.Pages().KillJobs();
    run.Downloads().StopResolving();
    // The sockets live as long as the run; they go before the window.
    run.Pages().ResetSockets();
  }
  if (windowsReset) windowsReset();
  MainView::destroy();
  EngineRun::Reset();
  Cache::Reset();
  App::reset();
}

void SetWindowsReset(void (*reset)()) { windowsReset = reset; }

}  // namespace zol::EngineStart
