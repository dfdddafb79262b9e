#include "retrieval/URLParser.h"

#include <QList>
#include <QStringView>

namespace zol {

namespace {

bool hexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Four decimal numbers up to 255, without leading zeros, joined by ".".
bool ipv4Text(QStringView text) {
  const QList<QStringView> parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return false;
  for (const QStringView part : parts) {
    if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part[0] == QLatin1Char('0'))) return false;
    int value = 0;
    for (const QChar c : part) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
      value = value * 10 + (c.unicode() - u'0');
    }
    if (value > 255) return false;
  }
  return true;
}

// An IPv6 address as RFC 3986 writes one between brackets: eight groups of up to four hex
// digits, or fewer with one "::", the last two of them possibly an IPv4 address.
bool ipv6Text(QStringView text) {
  const qsizetype n = text.size();
  qsizetype i = 0;
  int groups = 0;
  bool gap = false;
  if (text.startsWith(QLatin1String("::"))) {
    gap = true;
    i = 2;
  } else if (n == 0 || text[0] == QLatin1Char(':')) {
    return false;
  }
  while (i < n) {
    qsizetype j = i;
    while (j < n && hexDigit(text[j])) ++j;
    if (j < n && text[j] == QLatin1Char('.')) {
      if (!ipv4Text(text.mid(i))) return false;
      groups += 2;
      break;
    }
    if (j == i || j - i > 4) return false;
    ++groups;
    i = j;
    if (i == n) break;
    if (text[i] != QLatin1Char(':')) return false;
    ++i;
    if (i < n && text[i] == QLatin1Char(':')) {
      if (gap) return false;
      gap = true;
      ++i;
    } else if (i == n) {
      return false;
    }
  }
  return gap ? groups < 8 : groups == 8;
}

}  // namespace

QString URLParser::Parse(const QString& url) {
  // The two prefixed characters turn the position of "://" into that of its last character.
  const QString probe = (QStringLiteral("00") + url).left(11);
  const qsizetype scheme = probe.indexOf(QStringLiteral("://"));
  IfHTTP = scheme < 0 ? 0 : int(scheme + 1);
  Scheme = scheme < 0 ? QString() : url.left(IfHTTP - 3).toLower();

  const QString rest = url.mid(IfHTTP);
  // The host part ends where the path, the query or the fragment begins.
  qsizetype end = 0;
  while (end < rest.size() && rest[end] != QLatin1Char('/') && rest[end] != QLatin1Char('?') &&
         rest[end] != QLatin1Char('#'))
    ++end;
  // A log-in before the host ends at the last "@" of the host part.
  const QString authority = rest.left(end);
  const QString host = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
  Domain = int(host.toUtf8().size());
  Location = rest.mid(end);
  // A path-less address asks for "/", with its query.
  if (!Location.isEmpty() && Location[0] != QLatin1Char('/')) Location.prepend(QLatin1Char('/'));

  // A host in brackets is an IPv6 address: it ends at "]", and its port follows that.
  // Brackets around anything else make the address a bad one, which has no host.
  qsizetype colon = -1;
  const qsizetype close = host.startsWith(QLatin1Char('[')) ? host.indexOf(QLatin1Char(']')) : -1;
  if (host.startsWith(QLatin1Char('['))) {
    const QString address = close < 0 ? QString() : host.mid(1, close - 1);
    Hostname = ipv6Text(address) ? address : QString();
    if (close >= 0 && host.mid(close + 1, 1) == QLatin1String(":")) colon = close + 1;
  } else {
    colon = host.indexOf(QLatin1Char(':'));
    Hostname = colon < 0 ? host : host.left(colon);
  }
  Port = 80;
  if (colon >= 0) {
    bool ok = false;
    const int port = host.mid(colon + 1).toInt(&ok);
    if (ok && port > 0 && port < 65536) Port = port;
  }
  return Hostname;
}

}  // namespace zol
