/*
 * Substitutes font families by a linear search of a small constant table, with unlisted names
 * passed through.
 */
#include "platform/FontNames.h"

namespace zol::platform {

QString displayFamily(const QString& name) {
  struct Mapping {
    const char* name;
    const char* family;
  };
  static constexpr Mapping kMappings[] = {
      {"System", "DejaVu Sans"},
      {"Lucida Grande", "DejaVu Sans"},
      {"Verdana", "DejaVu Sans"},
  };
  // Case is ignored but the whole name must match: "VERDANA" is mapped, "Verdana Bold" is not.
  for (const Mapping& m : kMappings)
    if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0) return QString::fromLatin1(m.family);
  // An empty name also comes back unchanged.
  return name;
}

}  // namespace zol::platform
