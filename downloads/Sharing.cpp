#include "downloads/Sharing.h"

namespace zol::Sharing {

QHash<int, bool> Linksgot;

}  // namespace zol::Sharing
