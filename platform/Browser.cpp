#include "platform/Browser.h"

#include <QDesktopServices>
#include <QRegularExpression>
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

QString BrowserAddress(const QString& address) {
  // A scheme is tested at the start only: "://" further on, in a query, makes none.
  static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]*://");
  return scheme.match(address).hasMatch() ? address : "http://" + address;
}

bool OpenAddress(const QString& address) {
  const QString ready = BrowserAddress(address);
  // An address that only looks like one once "http://" stands before it ("http://",
  // "http://javascript:...") names no place the browser could go to.
  const QUrl url(ready);
  if (!url.isValid() || url.host().isEmpty()) return false;
  return OpenURL(ready);
}

}  // namespace zol::platform
