#include "platform/Browser.h"

#include <QDesktopServices>
#include <QUrl>

namespace zol::platform {

UrlOpener& urlOpener() {
  static UrlOpener opener = [](const QString& address) { return QDesktopServices::openUrl(QUrl(address)); };
  return opener;
}

bool OpenURL(const QString& address) {
  const QString scheme = QUrl(address).scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("ftp")) {
    return false;
  }
  return urlOpener() ? urlOpener()(address) : false;
}

}  // namespace zol::platform
