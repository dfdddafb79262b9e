#pragma once

#include <QString>

namespace zol::Tabs {

// The active view, "Bookmarks" or "Downloads" (any letter case); empty until the first switch of
// the run. The engines read it here; the main window's tab strip writes it.
QString& Active();

bool isBookmarks(const QString& view);
bool isDownloads(const QString& view);

}  // namespace zol::Tabs
