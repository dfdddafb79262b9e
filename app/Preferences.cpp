/*
 * Forwards each preference call through one shared table of function pointers, testing each
 * pointer first, so a partly filled table works.
 */
#include "app/Preferences.h"

#include <QString>

namespace zol::Preferences {

namespace {
Reader& reader() {
  static Reader r;
  return r;
}
}  // namespace

void Use(const Reader& r) { reader() = r; }

void Read() {
  if (reader().read) reader().read();
}

QVariant Value(const QString& key) { return reader().value ? reader().value(key) : QVariant(); }

// With no function set this is false, even for a key whose default is true.
bool Boolean(const QString& key) { return reader().boolean && reader().boolean(key); }

bool ShowsFavicons() { return reader().showsFavicons && reader().showsFavicons(); }

std::array<QImage, 2> ChosenIcon() { return reader().chosenIcon ? reader().chosenIcon() : std::array<QImage, 2>{}; }

}  // namespace zol::Preferences
