#include "app/Logins.h"

#include <QList>
#include <QUrl>

namespace zol::Downloads {

namespace {
struct Held {
  QString address;
  Login login;
  int lastShelf;
};
QList<Held>& held() {
  static QList<Held> logins;
  return logins;
}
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

std::optional<Login> SplitLogin(QString& address) {
  // The host part starts after the "://" that comes before any "/", "?" or "#"; without one
  // curl guesses a scheme and reads the text from its start as host part.
  const auto partEnd = [&address](qsizetype from) {
    qsizetype end = from;
    while (end < address.size() && address[end] != '/' && address[end] != '?' && address[end] != '#') ++end;
    return end;
  };
  const qsizetype scheme = address.indexOf(QLatin1StringView("://"));
  const qsizetype start = scheme >= 0 && scheme < partEnd(0) ? scheme + 3 : 0;
  const qsizetype end = partEnd(start);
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
