// The installation of the icon collection, the Resources' "Showcase" copied
// into the support folder's "icons".

#include "prefs/Cache.h"

#include "app/App.h"
#include "platform/Fiber.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zol::Cache {

namespace {

QStringList listing(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name | QDir::IgnoreCase);
}

// Copies one item under its own name; an item already there is replaced, so a damaged
// icon is mended. Folders are copied with what they hold. Failures are passed over.
void copyItem(const QString& source, const QString& target) {
  const QFileInfo info(source);
  if (info.isDir() && !info.isSymLink()) {
    QDir().mkpath(target);
    for (const QString& name : listing(source)) copyItem(source + "/" + name, target + "/" + name);
    return;
  }
  if (QFileInfo(target).isFile() || QFileInfo(target).isSymLink()) QFile::remove(target);
  QFile::copy(source, target);
}

}  // namespace

void ExpandIcons(const std::function<void(int total)>& total,
                 const std::function<void(int number, const QString& target)>& copied,
                 const std::function<bool()>& stopped) {
  App& app = App::get();
  const QString resources = app.Resources.isEmpty() ? platform::resourcesFolder() : app.Resources;
  const QString source = platform::childIgnoringCase(resources, "Showcase");
  const QString support =
      app.MMSupportFolder.isEmpty() ? platform::applicationDataFolder() + "/Zol Tarnquill" : app.MMSupportFolder;
  const QString target = platform::childIgnoringCase(support, "icons");
  if (!QFileInfo(target).isDir()) QDir().mkpath(target);
  // The folder's path as the label shows it: the platform's path of the folder, ending in
  // its separator, with the item's name right after it.
  const QString shown = QDir(target).absolutePath() + "/";

  if (total) total(static_cast<int>(listing(source).size()));
  for (int i = 1;; ++i) {
    const QStringList items = listing(source);  // counted again before each pass
    if (i > items.size()) break;
    if (App::get().Quitting() || (stopped && stopped())) return;
    const QString name = items.at(i - 1);
    copyItem(source + "/" + name, target + "/" + name);
    if (copied) copied(i, "Target: " + shown + name);
    Fiber::yieldInFiber();
  }
}

}  // namespace zol::Cache
