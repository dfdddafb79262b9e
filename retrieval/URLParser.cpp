#include "retrieval/URLParser.h"

namespace zol {

namespace {

// What a host in brackets may hold to be an IPv6 address.
bool ipv6Text(const QString& text) {
  if (!text.contains(QLatin1Char(':'))) return false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    if (!hex && u != u':' && u != u'.') return false;
  }
  return true;
}

}  // namespace

QString URLParser::Parse(const QString& url) {
  // The two prefixed characters turn the position of "://" into that of its last character.
  const QString probe = (QStringLiteral("00") + url).left(11);
  const qsizetype scheme = probe.indexOf(QStringLiteral("://"));
  IfHTTP = scheme < 0 ? 0 : int(scheme + 1);

  const QString rest = url.mid(IfHTTP);
  const qsizetype slash = rest.indexOf(QLatin1Char('/'));
  // A log-in before the host ends at the last "@" of the host part.
  const QString authority = slash < 0 ? rest : rest.left(slash);
  const QString host = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
  Domain = int(host.toUtf8().size());
  Location = slash < 0 ? QString() : rest.mid(slash);

  // A host in brackets is an IPv6 address: it ends at "]", and its port follows that.
  qsizetype colon = -1;
  const qsizetype close = host.startsWith(QLatin1Char('[')) ? host.indexOf(QLatin1Char(']')) : -1;
  if (close > 0) {
    const QString address = host.mid(1, close - 1);
    Hostname = ipv6Text(address) ? address : host.left(close + 1);
    if (host.mid(close + 1, 1) == QLatin1String(":")) colon = close + 1;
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
