#pragma once

#include <QString>

namespace zol {

// Splits a URL into its host and what follows the host. A URL without a scheme is read as
// host and path.
class URLParser {
 public:
  // Everything after the host part: the path with its leading "/" and the query; empty when
  // the URL ends after the host. A query or fragment right after the host gets the "/" a
  // request needs before it.
  QString Location;
  // The host part without its port; empty for a bad address (brackets around no IPv6 address).
  QString Hostname;
  // Position in the URL of the last character of "://"; 0 when the URL has no "://" ending
  // within its first 9 characters.
  int IfHTTP = 0;
  // Byte length of the host part, port included.
  int Domain = 0;
  // The port the URL names, 80 when it names none or none that can be used.
  int Port = 80;
  // The scheme before "://", in lower case; empty when the URL has none.
  QString Scheme;

  // Splits the URL; answers the host name.
  QString Parse(const QString& url);
};

}  // namespace zol
