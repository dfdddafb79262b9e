#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

namespace zol::test {

// One cookie as the browser's cookie file keeps it.
struct BrowserCookie {
  QString domain;
  QString name;
  QString value;
};

// The browser's cookie file: an XML property list of cookie dictionaries whose keys stand in
// the browser's order (Created, Domain, Expires, Name, Path, Value).
inline QByteArray cookieFile(const QList<BrowserCookie>& cookies) {
  QByteArray out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<array>\n";
  const auto string = [](const QString& text) {
    return text.isEmpty() ? QByteArray("<string/>") : "<string>" + text.toHtmlEscaped().toUtf8() + "</string>";
  };
  for (const BrowserCookie& c : cookies) {
    out += "\t<dict>\n"
           "\t\t<key>Created</key>\n\t\t<real>222222222.5</real>\n"
           "\t\t<key>Domain</key>\n\t\t" + string(c.domain) + "\n"
           "\t\t<key>Expires</key>\n\t\t<date>2030-01-01T00:00:00Z</date>\n"
           "\t\t<key>Name</key>\n\t\t" + string(c.name) + "\n"
           "\t\t<key>Path</key>\n\t\t<string>/</string>\n"
           "\t\t<key>Value</key>\n\t\t" + string(c.value) + "\n"
           "\t</dict>\n";
  }
  return out + "</array>\n</plist>\n";
}

// Puts the cookie file where the program looks for it below home.
inline bool writeCookieFile(const QString& home, const QByteArray& bytes) {
  QDir().mkpath(home + "/Library/Cookies");
  QFile f(home + "/Library/Cookies/Cookies.plist");
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace zol::test
