#include "app/ActiveView.h"

#include "platform/RunState.h"

namespace zol::Tabs {

namespace {
struct ActiveView {
  QString name;
};
}  // namespace

QString& Active() { return platform::RunState::of<ActiveView>().name; }

bool isBookmarks(const QString& view) { return view.compare("Bookmarks", Qt::CaseInsensitive) == 0; }
bool isDownloads(const QString& view) { return view.compare("Downloads", Qt::CaseInsensitive) == 0; }

}  // namespace zol::Tabs
