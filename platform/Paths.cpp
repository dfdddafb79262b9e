/*
 * Works out the program's folders from Qt's standard locations, the executable's place and the
 * environment. It creates none of them, so a returned path may not exist yet.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace zol::platform {

namespace {
QString& resourcesOverride() {
  static QString path;
  return path;
}
}  // namespace

QString applicationDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString preferencesFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString resourcesFolder() {
  // An empty override counts as none, so setting an empty path brings the search below back.
  if (!resourcesOverride().isEmpty()) return resourcesOverride();
  const QString exeDir = QCoreApplication::applicationDirPath();
  const QString beside = exeDir + "/Resources";
  if (QFileInfo(beside).isDir()) return beside;
  // An executable in /usr/bin gives /usr/share/zol-tarnquill/Resources.
  const QString installed = QDir::cleanPath(exeDir + "/../share/zol-tarnquill/Resources");
  if (QFileInfo(installed).isDir()) return installed;
  return beside;
}

void setResourcesFolder(const QString& path) { resourcesOverride() = path; }

QString runtimeFolder() {
  const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // A variable that names no existing folder is passed over like an unset one.
  if (!xdg.isEmpty() && QFileInfo(xdg).isDir()) return xdg;
  const QFileInfo run(QStringLiteral("/run/user/") + QString::number(::getuid()));
  if (run.isDir() && run.isWritable()) return run.filePath();
  return QDir::tempPath();
}

QString desktopFolder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

QString homeFolder() { return QDir::homePath(); }

QString childIgnoringCase(const QString& folder, const QString& name) {
  const QString exact = folder + "/" + name;
  // The exact spelling wins where names differing only in case lie side by side, and saves listing
  // the folder.
  if (QFileInfo::exists(exact)) return exact;
  const QDir dir(folder);
  const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder + "/" + entry;
  }
  // Reached for a missing folder too, whose listing is empty.
  return exact;
}

}  // namespace zol::platform
