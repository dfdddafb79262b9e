#pragma once

#include <QString>

namespace zol::platform {

// The installed family that shows a font name of the original platform: "System",
// "Lucida Grande" and "Verdana" are shown in DejaVu Sans; any other name is its own family.
QString displayFamily(const QString& name);

}  // namespace zol::platform
