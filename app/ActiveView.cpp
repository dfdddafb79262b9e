#include "app/ActiveView.h"

namespace zol::Tabs {

QString Active;

void Reset() { Active.clear(); }

bool isBookmarks(const QString& view) { return view.compare("Bookmarks", Qt::CaseInsensitive) == 0; }
bool isDownloads(const QString& view) { return view.compare("Downloads", Qt::CaseInsensitive) == 0; }

}  // namespace zol::Tabs
