#include "formats/cookie/CookieFile.h"
#include "fuzz/FuzzTarget.h"

#include <cstdlib>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool tagged(const QString& text) {
  return text.size() >= 17 && text.startsWith(QLatin1String("<string>")) && text.endsWith(QLatin1String("</string>"));
}

}  // namespace

// The browser's cookie file, as anything may have written it: the reader must not crash, and
// every cookie it keeps must go into a request header as one name and one value, with no
// character that could end the header or start another cookie.
ZOL_FUZZ_TARGET(cookie) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  QStringList jar;
  QHash<QString, int> diction;
  int steps = 0;
  const int n = zol::CookieFile::Read(bytes, jar, diction, [&steps] { ++steps; });
  check(n >= 0 && steps == n && jar.size() == n);
  for (auto it = diction.cbegin(); it != diction.cend(); ++it) {
    check(it.value() >= 0 && it.value() < n && !jar[it.value()].isEmpty());
    check(tagged(it.key()) && it.key() == it.key().toLower());
  }
  int kept = 0;
  for (const QString& entry : jar) {
    if (entry.isEmpty()) continue;
    for (const QString& cookie : entry.split(';')) {
      ++kept;
      check(cookie.count('\r') == 1);
      const QString name = cookie.section('\r', 0, 0);
      const QString value = cookie.section('\r', 1);
      check(tagged(name) && (value.isEmpty() || tagged(value)));
      check(!name.mid(8, name.size() - 17).contains('='));
      for (const QChar c : cookie) check(c == '\r' || (c.unicode() >= 0x20 && c.unicode() != 0x7f));
    }
  }
  check(kept <= n);
  return 0;
}
