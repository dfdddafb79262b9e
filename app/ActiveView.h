#pragma once

#include <QString>

namespace zol::Tabs {

// The active view, "Bookmarks" or "Downloads" (any letter case); empty until the first switch.
// The engines read it here; the main window's tab strip writes it.
extern QString Active;

// Back to no view, for a new run.
void Reset();

bool isBookmarks(const QString& view);
bool isDownloads(const QString& view);

}  // namespace zol::Tabs
