#include "app/Logins.h"

#include "platform/RunState.h"

#include <QList>
#include <QUrl>

#include <utility>

namespace zol::Downloads {

namespace {
struct Held {
  QString address;
  Login login;
  int lastShelf;
};
// Kept for the run: a log-in never outlives it.
struct HeldLogins {
  QList<Held> logins;
};
QList<Held>& held() { return platform::RunState::of<HeldLogins>().logins; }
}  // namespace

void HoldLogin(const QString& address, const Login& login, int lastShelf) {
  held().append({address, login, lastShelf});
}

std::optional<Login> ClaimLogin(int shelf, const QString& address) {
  QList<Held>& logins = held();
  for (qsizetype i = 0; i < logins.size(); ++i) {
    if (shelf > logins[i].lastShelf && logins[i].address == address) {
      Login login = logins[i].login;
      logins.removeAt(i);
      return login;
    }
  }
  return std::nullopt;
}

void ForgetLogins() { held().clear(); }

namespace {
// Where the host part of an address starts and ends: after the "://" that comes before any
// "/", "?" or "#"; without one curl guesses a scheme and reads the text from its start as
// host part. It ends at the next "/", "?" or "#".
std::pair<qsizetype, qsizetype> hostPart(const QString& address) {
  const auto partEnd = [&address](qsizetype from) {
    qsizetype end = from;
    while (end < address.size() && address[end] != '/' && address[end] != '?' && address[end] != '#') ++end;
    return end;
  };
  const qsizetype scheme = address.indexOf(QLatin1StringView("://"));
  const qsizetype start = scheme >= 0 && scheme < partEnd(0) ? scheme + 3 : 0;
  return {start, partEnd(start)};
}
}  // namespace

bool MalformedLogin(const QString& address) {
  if (!address.contains('@')) return false;
  const auto [start, end] = hostPart(address);
  const QStringView part = QStringView(address).mid(start, end - start);
  const qsizetype at = part.lastIndexOf('@');
  if (at >= 0 && (part.indexOf('@') != at || part.left(at).count(':') > 1)) return true;
  const QStringView host = part.mid(at + 1);
  // An IPv6 address in brackets holds colons of its own: the port follows its "]".
  const qsizetype close = host.startsWith('[') ? host.indexOf(']') : -1;
  const qsizetype colon = host.indexOf(':', close < 0 ? 0 : close);
  if (colon < 0) return false;
  for (const QChar c : host.mid(colon + 1)) {
    if (c < '0' || c > '9') return true;
  }
  return false;
}

std::optional<Login> SplitLogin(QString& address) {
  const auto [start, end] = hostPart(address);
  if (end == start) return std::nullopt;
  // Up to the last "@" of the host part: nothing of a log-in is left in the address.
  const qsizetype at = address.lastIndexOf('@', end - 1);
  if (at < start) return std::nullopt;
  const QString userinfo = address.mid(start, at - start);
  const qsizetype colon = userinfo.indexOf(':');
  const auto decoded = [](const QString& text) { return QUrl::fromPercentEncoding(text.toUtf8()); };
  Login login{decoded(colon < 0 ? userinfo : userinfo.left(colon)),
              colon < 0 ? QString() : decoded(userinfo.mid(colon + 1))};
  address.remove(start, at + 1 - start);
  return login;
}

void TakeLogin(QString& address, int shelf) {
  if (const auto login = SplitLogin(address)) HoldLogin(address, *login, shelf - 1);
}

}  // namespace zol::Downloads
