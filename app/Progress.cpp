#include "app/Progress.h"

namespace zol::Progress {

QHash<QString, Shown> Bar;

void Reset() { Bar.clear(); }

}  // namespace zol::Progress
