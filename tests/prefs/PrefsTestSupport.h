#pragma once

#include "app/App.h"
#include "platform/Fiber.h"
#include "platform/Paths.h"
#include "prefs/Cache.h"
#include "tests/support/Program.h"
#include "ui/main/Main.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <utility>
#include <vector>

namespace zol::test {

using Pairs = std::vector<std::pair<QString, QString>>;

inline QString prefsPath() { return platform::preferencesFolder() + "/com.zolvane.tarnquill04.plist"; }
inline QString corruptPath() { return platform::preferencesFolder() + "/com.zolvane.tarnquill04.plist.corrupt"; }

inline QByteArray readBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

// The key/string pairs of a preferences file, in file order, read by an independent
// reader (QXmlStreamReader).
inline Pairs readPairs(const QString& path, bool* ok = nullptr) {
  Pairs pairs;
  QXmlStreamReader r(readBytes(path));
  QString key;
  bool haveKey = false;
  while (!r.atEnd()) {
    if (r.readNext() != QXmlStreamReader::StartElement) continue;
    if (r.name() == QLatin1String("key")) {
      key = r.readElementText();
      haveKey = true;
    } else if (r.name() == QLatin1String("string") && haveKey) {
      pairs.emplace_back(key, r.readElementText());
      haveKey = false;
    }
  }
  if (ok) *ok = !r.hasError();
  return pairs;
}

inline QString escape(const QString& text) { return text.toHtmlEscaped(); }

// A preferences file holding these pairs, as a hand editor might write it.
inline QByteArray plist(const Pairs& pairs, const QByteArray& head = {}) {
  QByteArray out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + head + "<plist version=\"1.0\">\n<dict>\n";
  for (const auto& [k, v] : pairs) {
    out += "\t<key>" + escape(k).toUtf8() + "</key>\n";
    out += "\t<string>" + escape(v).toUtf8() + "</string>\n";
  }
  out += "</dict>\n</plist>\n";
  return out;
}

// Every key with the stored text of its default, in catalog order: written out here, not
// taken from the store, so that a wrong key, place or default shows. The download folder's
// default is the Desktop of the test's home.
inline Pairs defaultPairs() {
  return {
      {"QVMainListBackground", "&h00FFFFFF"},
      {"QVMainListAlternateColor", "&h00F1F5FA"},
      {"QVMainListTextColor", "&h00000000"},
      {"QVMainListTextSize", "11"},
      {"QVMainListTextFont", "Lucida Grande"},
      {"QVMainListDefaultRowHeight", "18"},
      {"QVDownloadShellPath", QDir::cleanPath(platform::desktopFolder())},
      {"QVDownloadAcceleration", "True"},
      {"QVMaximumRedirects", "10"},
      {"QVLimitHTTPRedirects", "True"},
      {"QVAutoretDataCutoff", "True"},
      {"QVAutoretDataCutoffValue", "64"},
      {"QVMainWindowTitle", "Zol Tarnquill"},
      {"QVUserAgentString", "Zol Tarnquill/0.4 (Macintosh; N; Mac OS X)"},
      {"QVSendUserAgentString", "True"},
      {"QVAccelerationTreshold%", "70"},
      {"QVAccelerationTresholdState", "True"},
      {"QVMainWindowPosition", "300 200 650 550"},
      {"QVRememberWindowPosition", "True"},
      {"QVMainWindowLiveResize", "True"},
      {"QVActiveTabColor", "&h00555F70"},
      {"QVInactiveTabColor", "&h00EEEEEE"},
      {"QVRememberLastTab", "True"},
      {"QVLastSelectedTab", "Bookmarks"},
      {"QVShowTabLink", "True"},
      {"QVMaxDownloadConnections", "4"},
      {"QVMaxBookmarkConnections", "4"},
      {"QVManualBookmarkEntry", "False"},
      {"QVDisplayFavicons", "True"},
      {"QVShowHotzoneLinks", "True"},
      {"QVUseGenericFavicons", "False"},
      {"QVSpeedTestSpeedBracket", "0"},
      {"QVSpeedTestCity", "0"},
      {"QVMaximumDownloadSpeed", "28"},
      {"QVSendCookiesOption", "Listed Only"},
      {"QVTransperancyValue", "1"},
      {"QVTransperancyPosition", "100"},
      {"QVBoosterSegments", "6"},
      {"QVCategoriesBackroundColor", "&h00D1D7E2"},
  };
}

// The keys of pairs, in their order.
inline QStringList keysOf(const Pairs& pairs) {
  QStringList keys;
  for (const auto& pair : pairs) keys << pair.first;
  return keys;
}

// The 39 keys in catalog order.
inline QStringList catalogKeys() { return keysOf(defaultPairs()); }

inline QString valueIn(const Pairs& pairs, const QString& key) {
  for (const auto& [k, v] : pairs) {
    if (k == key) return v;
  }
  return QStringLiteral("<missing>");
}

// A program started from scratch for each test, also after a test that used the preference
// store without a program; stopping it resets the store with the rest of the run.
class PrefsProgram : public Program {
 public:
  explicit PrefsProgram(const ResourcesLayout& layout = {}) : Program(layout) { resetStore(); }
  static void resetStore() { Cache::Reset(); }
};

}  // namespace zol::test
