#pragma once

#include <QFont>
#include <QString>

namespace zol::platform {

// The text size that a size of 0 stands for: the regular size the layouts are drawn for.
inline constexpr int kDefaultTextSize = 13;

// The face installed here for a font name that layouts, preferences and documents use ("System",
// "Lucida Grande", "Verdana", "Monaco", ...), matched ignoring letter case; an empty name is the
// system font. Any other name is a face of this machine and stays as it is.
QString fontFamily(const QString& name);

// A font of that name. The sizes are the layouts' points, 72 to the inch, which are pixels
// here: they are set as pixel sizes, or text overflows its designed box.
QFont font(const QString& name, int size = 0, bool bold = false);

}  // namespace zol::platform
