#include "platform/Browser.h"

#include <QDesktopServices>

namespace zol::platform {

namespace {
std::function<bool(const QUrl&)>& replacement() {
  static std::function<bool(const QUrl&)> browser;
  return browser;
}
}  // namespace

bool openInBrowser(const QUrl& address) {
  const QString scheme = address.scheme().toLower();
  if (!address.isValid() || (scheme != "http" && scheme != "https" && scheme != "ftp")) return false;
  if (replacement()) return replacement()(address);
  return QDesktopServices::openUrl(address);
}

void setBrowser(std::function<bool(const QUrl&)> browser) { replacement() = std::move(browser); }

}  // namespace zol::platform
