#include "program/AppWiring.h"

#include "app/ActiveView.h"
#include "app/App.h"
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/MainView.h"
#include "app/RowStore.h"
#include "downloads/Launcher.h"
#include "platform/Browser.h"
#include "platform/WindowSystem.h"
#include "program/EngineStart.h"
#include "retrieval/Processor.h"
#include "ui/chrome/MUBookmark.h"
#include "ui/chrome/MenuHandlers.h"
#include "ui/chrome/WindowFront.h"
#include "ui/details/Showcase.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/Legends.h"
#include "ui/dialogs/Messenger.h"
#include "ui/dialogs/Service.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/CacheBinding.h"
#include "ui/prefs/Help.h"
#include "ui/prefs/Settings.h"

namespace zol::AppWiring {

namespace {

bool _EditPaste_Action() {
  if (Manager::WindowFront == "Main") MainView::get().Receptacle();
  return false;
}

bool _EditSettings_Action() {
  Settings::get().show();
  return false;
}

bool _FileAppkFileQuit_Action() {
  if (Manager::WindowFront.isEmpty()) App::Suicide();
  MainView::get().CloseRoutine();
  return false;
}

bool _FileClose_Action() {
  if (Manager::WindowFront == "Main") MainView::get().CloseRoutine();
  return false;
}

bool _HelpZolvaneForums_Action() {
  platform::OpenAddress(App::forumAddress());
  return false;
}

bool _FileAbout_Action() {
  About::get().setVisible(true);
  return false;
}

bool _scodes_Action() {
  Service::get().show();
  return true;
}

bool _keys_Action() {
  Legends& legends = Legends::get();
  legends.show();
  // In front with the keyboard, so that Escape closes it at once.
  legends.raise();
  legends.activateWindow();
  return true;
}

// The windows of their own go with the run, before the window that owns the floating ones.
void resetWindows() {
  Legends::destroy();
  Service::destroy();
  Help::destroy();
  Showcase::destroy();
  MainView::destroy();
  Settings::destroy();
  About::destroy();
  MUBookmark::destroy();
  Messenger::Reset();
  MenuHandlers::clear();
  Manager::WindowFront.clear();
  // The preferences window's scratch state of the store's accessors.
  Cache::Types::Reset();
}

}  // namespace

void Wire() {
  MenuHandlers::registerApp("EditPaste", _EditPaste_Action);
  MenuHandlers::registerApp("EditSettings", _EditSettings_Action);
  MenuHandlers::registerApp("FileAppkFileQuit", _FileAppkFileQuit_Action);
  MenuHandlers::registerApp("FileClose", _FileClose_Action);
  MenuHandlers::registerApp("HelpZolvaneForums", _HelpZolvaneForums_Action);
  MenuHandlers::registerApp("FileAbout", _FileAbout_Action);
  MenuHandlers::registerApp("scodes", _scodes_Action);
  MenuHandlers::registerApp("keys", _keys_Action);
  EngineStart::SetWindowsReset(resetWindows);
}

void WireMain(Main& main) {
  DownloadEngine& downloads = EngineRun::get().Downloads();
  main.SetCleanup([&downloads] { Launcher::Cleanup(downloads); });
}

void Event_OpenDocument(const QString& file) {
  platform::bringToFront();
  // The batch adds its own rows to the list: a category listed already is not read again.
  Tabs::Swap("Bookmarks", Tabs::Listing::UnlessListed);
  if (MainView::get().Categories->rowCount() == 0 && !Dataflow::AddTable("Untitled", Tabs::Active())) return;
  // Looked up again after the category's making, which may have told of a failure and waited.
  if (!MainView::exists()) return;
  const QString category = MainView::get().selectedTable();
  if (category.isEmpty()) return;  // a batch needs a table to go into
  auto* processor = new Processor(RunPages());
  processor->Dragged = file;
  processor->Category = category;
  Main::TakeInBeforeQuit(processor, {file});
  processor->Run();
}

}  // namespace zol::AppWiring
