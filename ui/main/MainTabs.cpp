// The main window's tab strip: one tab per view, the selected one in front, the link after
// them, and the spur in the active tab colour at the right end of the row.
#include "ui/main/Main.h"

#include "app/Additions.h"
#include "prefs/Cache.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Tablet.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QPainter>

namespace zol {

namespace {

// A clone of the tab template, with the template's designed values.
Tablet* cloneTab(Main& main, int index) {
  auto* tab = new Tablet(main.content());
  tab->setObjectName("Tabbed");
  tab->setProperty("controlIndex", index);
  tab->Text = "UNTITLED";
  tab->setGeometry(-112, 3, 100, 18);
  tab->setFocusPolicy(Qt::NoFocus);
  tab->hide();
  return tab;
}

// A clone goes at once from the strip; it is deleted later, since a press on it may be what
// rebuilds the strip.
void closeTab(Tablet* tab) {
  tab->hide();
  tab->setObjectName(QString());
  tab->setProperty("controlIndex", QVariant());
  tab->deleteLater();
}

}  // namespace

void Main::Createtabs() {
  const QString views[2] = {QStringLiteral("Bookmarks"), QStringLiteral("Downloads")};
  const QImage icons[2] = {Pictures::bookmark_icon(), Pictures::downloads_icon()};
  for (Tablet* tab : content()->findChildren<Tablet*>("Tabbed", Qt::FindDirectChildrenOnly)) {
    if (tab == Tabbed0) continue;
    closeTab(tab);
  }
  int x = 0;
  int s = 0;
  Tablet* made[2] = {nullptr, nullptr};
  for (int i = 1; i <= 2; ++i) {
    if (views[i - 1].compare(Tabs::Active(), Qt::CaseInsensitive) == 0) s = i;
    Tablet* tab = cloneTab(*this, i);
    made[i - 1] = tab;
    tab->move(x + 10, tab->y());
    tab->Icon = icons[i - 1];
    tab->Text = views[i - 1].toUpper();
    tab->Assemble();
    x += tab->Tabwidth - 10;
    if (i != s) tab->show();
  }
  if (s != 0) {
    // The selected tab is made last, so it lies in front of its neighbours.
    const Tablet* hidden = made[s - 1];
    Tablet* selected = cloneTab(*this, s);
    selected->Selected = true;
    selected->move(hidden->x(), selected->y());
    selected->Icon = hidden->Icon;
    selected->Text = hidden->Text;
    selected->Assemble();
    closeTab(made[s - 1]);
    selected->show();
  }
  TabLink->move(x + 20, TabLink->y());
}

void Main::Createspur() {
  const QSize size = Canvas21->size();
  QImage colour(size, QImage::Format_RGB32);
  colour.fill(Cache::GetColor("QVActiveTabColor"));
  // The mask: clear where nothing is drawn, the spur's shape, and an opaque block under the
  // list-options button.
  QImage mask(size, QImage::Format_RGB32);
  mask.fill(Qt::white);
  {
    QPainter p(&mask);
    p.drawImage(0, 0, Pictures::spur());
    p.fillRect(27, 0, 13, 18, Qt::black);
  }
  Canvas21->setBackdrop(Additions::WithMask(colour, mask.convertToFormat(QImage::Format_Grayscale8)));
}

void Main::RoundBKG_Changed(const QColor&) {
  Createtabs();
  Createspur();
}

void Main::TabLink_Clicked() {
  Settings& settings = Settings::get();
  settings.show();
  settings.raise();
  settings.Director("ToolInterface");
  settings.Selection("Tabs");
}

}  // namespace zol
