#pragma once

#include <QString>

namespace zol::Manager {

// The window last brought to the front: "Main", "Settings", "Details", "Processing" or empty.
// The windows' own mark; the engines ask the prompts seam and know no window's name.
extern QString WindowFront;

}  // namespace zol::Manager
