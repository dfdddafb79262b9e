#pragma once

#include <QString>

namespace zol::Tabs {

// The active view, "Bookmarks" or "Downloads" (any letter case).
extern QString Active;

// Switches the main window to a view and refills both lists.
void Swap(const QString& name);

bool isBookmarks(const QString& view);
bool isDownloads(const QString& view);

// Program start state: no view yet.
void Reset();

}  // namespace zol::Tabs
