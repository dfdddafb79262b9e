#pragma once

#include <QString>

namespace zol::Tabs {

// The active view, "Bookmarks" or "Downloads" (any letter case); empty until the first switch of
// the run, and while there is no run. The engines read it here; the main window's tab strip
// writes it. A value, not a reference: an assignment to it is refused, never lost.
const QString Active();
// Makes view the active one for the run, which is made when there is none.
void SetActive(const QString& view);

bool isBookmarks(const QString& view);
bool isDownloads(const QString& view);

}  // namespace zol::Tabs
