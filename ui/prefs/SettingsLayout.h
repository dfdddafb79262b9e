#pragma once

#include "ui/chrome/WindowBuilder.h"

#include <deque>

namespace zol {

// The preferences window's layout table: every control in the order it is made, at its
// designed place in the window's content (the section containers' controls away from the
// visible area, as the containers are). Handlers are attached by the window itself.
std::deque<Row> settingsLayout();

}  // namespace zol
