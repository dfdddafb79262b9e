#include "resources/EmbeddedArt.h"

#include <QDir>
#include <QHash>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerEmbeddedArt() { Q_INIT_RESOURCE(embedded_art); }

namespace zol {

namespace {

const QString kPrefix = QStringLiteral(":/embedded/");
const QString kSuffix = QStringLiteral(".png");

// Lower-case name to the name as stored, read once from the registered resources.
const QHash<QString, QString>& namesByLowerCase() {
  static const QHash<QString, QString> names = [] {
    initEmbeddedArt();
    QHash<QString, QString> map;
    const QStringList files = QDir(kPrefix).entryList(QDir::Files);
    for (const QString& file : files) {
      if (!file.endsWith(kSuffix)) continue;
      const QString name = file.chopped(kSuffix.size());
      map.insert(name.toLower(), name);
    }
    return map;
  }();
  return names;
}

}  // namespace

void initEmbeddedArt() {
  static const bool registered = (registerEmbeddedArt(), true);
  (void)registered;
}

QString embeddedPicturePath(const QString& name) {
  const auto& names = namesByLowerCase();
  const auto it = names.constFind(name.toLower());
  if (it == names.constEnd()) return {};
  return kPrefix + it.value() + kSuffix;
}

}  // namespace zol
