#pragma once

#include "ui/chrome/WindowBuilder.h"

namespace zol {

// The program's own controls as kinds of the window builder, by their class names.
Kinds chromeKinds();

}  // namespace zol
