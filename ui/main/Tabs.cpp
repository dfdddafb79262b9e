#include "ui/main/Tabs.h"

#include "app/Objects.h"
#include "ui/main/Main.h"

#include "ui/chrome/Switchex.h"

#include <QLabel>

namespace zol::Tabs {

QString Active;

void Reset() { Active.clear(); }

bool isBookmarks(const QString& view) { return view.compare("Bookmarks", Qt::CaseInsensitive) == 0; }
bool isDownloads(const QString& view) { return view.compare("Downloads", Qt::CaseInsensitive) == 0; }

void Swap(const QString& name) {
  Active = name;
  Main& main = Main::get();
  if (isBookmarks(name)) {
    Objects::Icon4Now = Objects::Icon4Links;
    main.Bookmarks->setHeading(0, "Title");
    main.Bookmarks->setHeading(1, "Hostname");
    main.Dryswitch->setVisible(true);
    main.StaticText12->setVisible(true);
  } else if (isDownloads(name)) {
    Objects::Icon4Now = Objects::Icon4Files;
    main.Bookmarks->setHeading(0, "Filename");
    main.Bookmarks->setHeading(1, "Status");
    main.Dryswitch->setVisible(false);
    main.StaticText12->setVisible(false);
  }
  main.DisplayTables(0);
  main.RBScroller(0);
  main.DebriefList();
}

}  // namespace zol::Tabs
