#include "prefs/Cache.h"

#include <QHash>

namespace zol::Cache {

bool Newbie = false;

namespace {
const QHash<QString, QVariant>& defaults() {
  static const QHash<QString, QVariant> table{
      {"QVMainWindowTitle", QString("Zol Tarnquill")},
      {"QVMainWindowPosition", QString("300 200 650 550")},
      {"QVLastSelectedTab", QString("Bookmarks")},
      {"QVManualBookmarkEntry", false},
      {"QVTransperancyValue", 1},
  };
  return table;
}
}  // namespace

QVariant Getprefs(const QString& key) { return defaults().value(key); }

void Prefsread(bool) {}

QString Mainposition(const QString& frame) { return frame; }

void Save() {}

}  // namespace zol::Cache
