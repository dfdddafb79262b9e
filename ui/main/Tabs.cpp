#include "ui/main/Tabs.h"

#include "app/Objects.h"
#include "ui/chrome/Locks.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Undertab.h"
#include "ui/main/Main.h"

#include <QLabel>
#include <QScrollBar>

namespace zol::Tabs {

namespace {

struct View {
  QImage icon;
  const char* heading0;
  const char* heading1;
  bool bookmarks;
  QStringList longLabels;
  QStringList shortLabels;
  std::vector<QImage> icons;
  int shift;  // how far the lists stand higher than in the "Bookmarks" view
  int strip;  // the height of the strip under the tabs
};

void apply(Main& main, const View& v) {
  Objects::SetIcon4Now(v.icon);
  main.BookmarkList->setHeading(0, v.heading0);
  main.BookmarkList->setHeading(1, v.heading1);
  // The one list shows either view's rows: a screen reader hears it named for the view shown.
  main.BookmarkList->setAccessibleName(v.bookmarks ? QStringLiteral("Bookmarks") : QStringLiteral("Downloads"));
  main.Context->setEnabled(3, v.bookmarks);
  main.Context->setEnabled(1, v.bookmarks);
  main.Dryswitch->setVisible(v.bookmarks);
  main.StaticText12->setVisible(v.bookmarks);
  Populate(v.longLabels, 0);
  Populate(v.shortLabels, 1);
  Temp(v.icons, 2);
  // The locked controls catch up with a size whose resize event is still pending (a hidden
  // window given its stored frame), so that the places below are not moved by it again.
  applyLocks(main.content());
  const int h = main.content()->height();
  const auto place = [](QWidget* w, int top, int height) { w->setGeometry(w->x(), top, w->width(), height); };
  place(main.CategoryList, 42 - v.shift, h - 88 + v.shift);
  place(main.Interbar, 43 - v.shift, main.Interbar->height());
  place(main.Rectangle1, 43 - v.shift, h - 67 + v.shift);
  place(main.BookmarkList, 65 - v.shift, h - 111 + v.shift);
  place(main.RoundBKG, main.RoundBKG->y(), v.strip);
  Defavorite(!v.bookmarks);
}

}  // namespace

void Swap(const QString& name, Listing listing) {
  const bool shown = !Active().isEmpty() && Active().compare(name, Qt::CaseInsensitive) == 0;
  SetActive(name);
  Main& main = Main::get();
  main.Createtabs();
  if (isBookmarks(name)) {
    apply(main, {Objects::Icon4Links(), "Title", "Hostname", true, {"Add Bookmark", "Properties", "Delete"},
                 {"Add", "Properties", "Delete"},
                 {Pictures::bookmark1(), Pictures::action_edit(), Pictures::action_delete()}, 0, 22});
  } else if (isDownloads(name)) {
    apply(main, {Objects::Icon4Files(), "Filename", "Status", false, {"Add Download", "Delete"}, {"Add", "Delete"},
                 {Pictures::bookmark1(), Pictures::action_delete()}, 10, 12});
  }
  // The bar first: a long fill may show the window before it ends.
  main.Actionbar();
  main.DisplayTables(0);
  main.BookmarkList->verticalScrollBar()->setValue(0);
  if (shown && listing == Listing::UnlessListed) {
    main.ListUnlessListed();
  } else {
    main.DebriefList();
  }
}

void Populate(const QStringList& labels, int column) {
  Main& main = Main::get();
  // The cells of the rows that remain keep what they hold.
  main.Abarprops.resize(static_cast<std::size_t>(labels.size()));
  for (int i = 0; i < labels.size(); ++i) {
    main.Abarprops[static_cast<std::size_t>(i)][static_cast<std::size_t>(column)] = labels[i];
  }
}

void Temp(const std::vector<QImage>& icons, int column) {
  Main& main = Main::get();
  for (std::size_t i = 0; i < icons.size() && i < main.Abarprops.size(); ++i) {
    main.Abarprops[i][static_cast<std::size_t>(column)] = icons[i];
  }
}

void Defavorite(bool hide) {
  Main& main = Main::get();
  const int last = main.Minimized ? 15 : 19;
  for (int i = 0; i <= last; ++i) {
    main.Favorite[static_cast<std::size_t>(i)]->setVisible(!hide);
  }
}

}  // namespace zol::Tabs
