#include "retrieval/URLParser.h"

namespace zol {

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

  const qsizetype colon = host.indexOf(QLatin1Char(':'));
  Hostname = colon < 0 ? host : host.left(colon);
  Port = 80;
  if (colon >= 0) {
    bool ok = false;
    const int port = host.mid(colon + 1).toInt(&ok);
    if (ok && port > 0 && port < 65536) Port = port;
  }
  return Hostname;
}

}  // namespace zol
