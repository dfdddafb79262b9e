// The two ways back to a clean state on the General section's "Defaults" tab: the default
// preferences, or everything. Both ask first, then start the program again and end this run
// at once, so that the ordinary quit does not write the preferences back.

#include "ui/prefs/Settings.h"

#include "app/Additions.h"
#include "app/App.h"
#include "app/Dataflow.h"
#include "platform/Fiber.h"
#include "platform/Paths.h"
#include "platform/Restart.h"
#include "prefs/Cache.h"
#include "ui/chrome/Reentry.h"
#include "ui/chrome/TabPanel.h"
#include "ui/dialogs/Messenger.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

namespace zol {

namespace {

void showRestarting(QWidget* button) {
  if (auto* b = qobject_cast<QPushButton*>(button)) {
    b->setText("Restarting...");
    b->repaint();
  }
}

// Only the file itself: a link in its place goes, never what it points to.
void removePreferencesFile() { QFile::remove(Cache::PrefsFile()); }

}  // namespace

QString Settings::RelaunchFolder() { return platform::childIgnoringCase(platform::resourcesFolder(), "The Others"); }

void Settings::PushButton9_Action() {
  Director("ToolGeneral");
  TabPanel2->setValue(TabPanel2->pageCount() - 1);
  repaint();
}

void Settings::Revertlet6_Clicked() {
  const Reentry once(this, "Revert sample");
  if (!once) return;
  Additions::Alert("This is a sample of a revert to default button.");
}

void Settings::BevelButton17_Action() {
  // In a fiber of the window's own, which ends with it: the second before the restart lets
  // events run, so the answered sheet leaves the screen and the window shows "Restarting...",
  // while the handler's guard keeps the window's input waiting.
  Reentry::inFiber(this, "Restore defaults", [this] {
    const QString relaunch = RelaunchFolder();
    if (!Messenger::Ask("Defaults")) return;
    showRestarting(BevelButton17);
    Fiber::sleep(1000);
    removePreferencesFile();
    platform::Restart& restart = platform::restart();
    if (QFileInfo(relaunch).isDir()) restart.launch();
    restart.end();
  });
}

void Settings::BevelButton19_Action() {
  const Reentry once(this, "Reset");
  if (!once) return;
  if (!Messenger::Ask("Reset")) return;
  showRestarting(BevelButton19);
  removePreferencesFile();
  Dataflow::CloseFiles();
  // The support folder alone, found by its own path: a link in its place, or one inside it,
  // is removed as a link and what it leads to stays.
  Additions::DeleteFolder(App::get().MMSupportFolder);
  platform::Restart& restart = platform::restart();
  restart.launch();
  restart.end();
}

}  // namespace zol
