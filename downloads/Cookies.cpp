#include "downloads/Cookies.h"

#include "app/Addresses.h"
#include "app/App.h"
#include "downloads/Sharing.h"
#include "formats/cookie/CookieFile.h"
#include "prefs/Cache.h"

#include <optional>

namespace zol::Manager {

namespace {
// The host of an address as the cookie look-up sees it: the next-to-last field of its base.
QString cookieHost(const QString& url) {
  const QStringList fields = Basepath(url).split('/');
  return fields.value(fields.size() - 2);
}

// A host without its port: a cookie belongs to its host whatever the port.
QString withoutPort(const QString& host) {
  const qsizetype colon = host.indexOf(':', host.startsWith('[') ? qMax<qsizetype>(0, host.indexOf(']')) : 0);
  return colon < 0 ? host : host.left(colon);
}

QString cookiesOf(const QString& host) {
  const App& app = App::get();
  const int labels = static_cast<int>(host.split('.').size());
  const QString key = labels == 2 ? "." + host : host;
  const auto entry = [&app](const QString& domain) {
    const auto it = app.Diction.constFind(CookieFile::DomainKey(domain));
    return it == app.Diction.constEnd() ? std::optional<QString>() : std::optional<QString>(app.CookieJar.value(*it));
  };
  QString result;
  if (const auto own = entry(key)) {
    result = *own;
    if (labels == 3) result += ";";
  }
  if (labels == 3) {
    if (const auto parent = entry(key.mid(key.indexOf('.')))) result += *parent;
  }
  return result;
}
}  // namespace

QString FindCookies(const QString& url) {
  // A cookie file entry that names the port is taken as it stands; otherwise the host's own.
  const QString host = cookieHost(url);
  const QString result = cookiesOf(host);
  const QString bare = withoutPort(host);
  return result.isEmpty() && bare != host ? cookiesOf(bare) : result;
}

QString Kukis2Req(const QString& url) {
  QString cookies = FindCookies(url);
  cookies.replace('\r', '=');
  cookies.remove("</string>");
  cookies.remove("<string>");
  return cookies;
}

bool CookiesAllowed(const DownloadEngine& engine, const QString& url) {
  const QString policy = Cache::GetText("QVSendCookiesOption").trimmed();
  if (policy.compare("Always", Qt::CaseInsensitive) == 0) return true;
  const QString host = cookieHost(url);
  const bool listed = Sharing::Listed(engine, host) || Sharing::Listed(engine, withoutPort(host));
  if (policy.compare("All Except", Qt::CaseInsensitive) == 0) return !listed;
  // "Listed Only", and any other word as the policy sheet reads it.
  return listed;
}

QString CookiesFor(const DownloadEngine& engine, const QString& url) {
  return CookiesAllowed(engine, url) ? Kukis2Req(url) : QString();
}

}  // namespace zol::Manager
