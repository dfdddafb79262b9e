/*
 * The name is kept in the run object; comparing it with a view name ignores case but takes the
 * whole text, so "Bookmark" matches neither.
 */
#include "app/ActiveView.h"

#include "app/EngineRun.h"

namespace zol::Tabs {

const QString Active() { return EngineRun::exists() ? EngineRun::get().ActiveView : QString(); }

void SetActive(const QString& view) { EngineRun::get().ActiveView = view; }

bool isBookmarks(const QString& view) { return view.compare("Bookmarks", Qt::CaseInsensitive) == 0; }
bool isDownloads(const QString& view) { return view.compare("Downloads", Qt::CaseInsensitive) == 0; }

}  // namespace zol::Tabs
