#pragma once

#include <QString>

namespace zol {

// Registers the pictures built into the program. The library is static, so its resources are
// not registered on their own; run this once before loading any of them (embeddedPicturePath
// does it too).
void initEmbeddedArt();

// Resource path of an embedded picture, ":/embedded/<name>.png", with the name matched
// ignoring letter case; an empty string when no picture has that name.
QString embeddedPicturePath(const QString& name);

}  // namespace zol
