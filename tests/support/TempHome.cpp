/*
 * Points the home and XDG variables at a temporary folder for an object's lifetime, and builds
 * small resource folders on request. The variables belong to the whole process, so code that reads
 * them sees the new values only after construction, and overlapping objects must end in reverse
 * order.
 */
#include "tests/support/TempHome.h"

#include <QDir>
#include <QImage>

#include <cstdlib>

namespace zol::test {

namespace {
const char* const kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
}

TempHome::TempHome() {
  for (const char* name : kVariables) {
    // Only variables that were set are saved; a missing entry tells the destructor to unset the
    // name rather than leave it empty.
    if (const char* v = std::getenv(name)) saved_[name] = v;
  }
  const QByteArray home = dir_.path().toUtf8();
  setenv("HOME", home.constData(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
  QDir(dir_.path()).mkpath(".local/share");
  QDir(dir_.path()).mkpath(".config");
}

TempHome::~TempHome() {
  for (const char* name : kVariables) {
    const auto it = saved_.find(name);
    if (it == saved_.end()) {
      unsetenv(name);
    } else {
      setenv(name, it->second.constData(), 1);
    }
  }
}

QString TempHome::supportFolder() const { return dir_.path() + "/.local/share/Zol Tarnquill"; }
QString TempHome::configFolder() const { return dir_.path() + "/.config"; }

QString makeResources(const QString& parent, const ResourcesLayout& layout) {
  const QString root = parent + "/Resources";
  QDir().mkpath(root);
  if (layout.images) {
    QDir().mkpath(root + "/Images");
    // The picture lives inside Images, so without that folder defaultBookmark has no effect.
    if (layout.defaultBookmark) {
      QImage icon(16, 16, QImage::Format_ARGB32);
      icon.fill(QColor(40, 110, 200));
      icon.save(root + "/Images/Default Bookmark.png");
    }
  }
  if (layout.others) QDir().mkpath(root + "/The Others");
  return root;
}

}  // namespace zol::test
