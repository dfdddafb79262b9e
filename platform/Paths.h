#pragma once

#include <QString>

namespace zol::platform {

// The user's application-data folder; the support folder "Zol Tarnquill" lives in it.
QString applicationDataFolder();
// The folder that holds the preferences file.
QString preferencesFolder();
// The bundle's "Resources": beside the executable, else installed under share/.
QString resourcesFolder();
// Tests point the program at a resources folder of their own.
void setResourcesFolder(const QString& path);
// The user's Desktop, the default download folder.
QString desktopFolder();
// The user's home folder (browser cookie and bookmark files live below it).
QString homeFolder();
// The user's runtime folder, where the program's local sockets live: XDG_RUNTIME_DIR, else
// /run/user/<uid>; the temporary folder only when the system offers neither. Unlike the
// temporary folder it does not change with TMPDIR.
QString runtimeFolder();

// The child of folder that matches name ignoring letter case, so that support and resource
// files are found whatever capitals their names were given; when none exists, folder + "/" + name.
QString childIgnoringCase(const QString& folder, const QString& name);

}  // namespace zol::platform
