#pragma once

#include <QHash>

namespace zol::Sharing {

// Shelves whose file-host link the resolution has taken over; each new batch starts afresh.
extern QHash<int, bool> Linksgot;

}  // namespace zol::Sharing
