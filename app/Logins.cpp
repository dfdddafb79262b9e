#include "app/Logins.h"

#include <QList>
#include <QUrl>

#include <utility>

namespace zol::Downloads {

void HeldLogins::Hold(const QString& address, const Login& login, int lastShelf) {
  held_.append({address, login, lastShelf});
}

std::optional<Login> HeldLogins::Claim(int shelf, const QString& address) {
  for (qsizetype i = 0; i < held_.size(); ++i) {
    if (shelf > held_[i].lastShelf && held_[i].address == address) {
      Login login = held_[i].login;
      held_.removeAt(i);
      return login;
    }
  }
  return std::nullopt;
}

namespace {
using Keeper = HeldLogins* (*)(bool make);
Keeper& keeper() {
  static Keeper where = nullptr;
  return where;
}
HeldLogins* kept(bool make) { return keeper() ? keeper()(make) : nullptr; }
}  // namespace

void KeepLoginsIn(HeldLogins* (*where)(bool make)) { keeper() = where; }

void HoldLogin(const QString& address, const Login& login, int lastShelf) {
  if (HeldLogins* logins = kept(true)) logins->Hold(address, login, lastShelf);
}

std::optional<Login> ClaimLogin(int shelf, const QString& address) {
  HeldLogins* logins = kept(false);
  return logins ? logins->Claim(shelf, address) : std::nullopt;
}

void ForgetLogins() {
  if (HeldLogins* logins = kept(false)) logins->Forget();
}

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
