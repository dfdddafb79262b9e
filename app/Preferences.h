#pragma once

#include <QImage>
#include <QVariant>

#include <array>

class QString;

namespace zol {

// What the data layer reads of the preferences. What starts the engines hands the store's
// readers in once (program/EngineStart.cpp), so that app/ needs nothing of prefs/; until then
// every key reads as unset.
namespace Preferences {

struct Reader {
  // Reads the preferences file again, as the main window does when it opens.
  void (*read)() = nullptr;
  // A key's stored value.
  QVariant (*value)(const QString& key) = nullptr;
  // A key's stored Boolean, its default when it holds none.
  bool (*boolean)(const QString& key) = nullptr;
  // Whether the lists show favicons, as the preferences window shows it while it is open.
  bool (*showsFavicons)() = nullptr;
  // The icon and its mask that the icon chooser left to be saved with a record.
  std::array<QImage, 2> (*chosenIcon)() = nullptr;
};
void Use(const Reader& reader);

void Read();
QVariant Value(const QString& key);
bool Boolean(const QString& key);
bool ShowsFavicons();
std::array<QImage, 2> ChosenIcon();

}  // namespace Preferences

}  // namespace zol
