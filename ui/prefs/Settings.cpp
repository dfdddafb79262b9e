#include "ui/prefs/Settings.h"

#include <QPointer>

namespace zol {

namespace {
QPointer<Settings>& instance() {
  static QPointer<Settings> window;
  return window;
}
}  // namespace

Settings& Settings::get() {
  if (!instance()) instance() = new Settings();
  return *instance();
}

bool Settings::exists() { return !instance().isNull(); }

void Settings::closeWindow() {
  if (instance()) instance()->close();
}

void Settings::destroy() {
  delete instance().data();
  instance() = nullptr;
}

Settings::Settings() {
  setObjectName("Settings");
  setWindowTitle("Preferences");
  resize(600, 420);
}

}  // namespace zol
