// Narrow mode, below 560 pixels: short action-bar labels, the two right-most sites of the
// favourites bar hidden and the tab-options link collapsed. And the favourites bar itself,
// whose site labels open their sites in the browser.
#include "ui/main/Main.h"

#include "platform/Browser.h"
#include "ui/chrome/AccessibleControls.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/EventHook.h"
#include "ui/main/Tabs.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace zol {

namespace {

constexpr int kTabLinkWidth = 78;
constexpr int kHeart = 19;

void setTextColour(QLabel* label, QRgb colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(colour));
  label->setPalette(palette);
}

bool isFace(int index) { return index % 2 == 1; }

}  // namespace

void Main::Shorten(bool narrow) {
  // Set first: a resize that arrives while the bar is rebuilt sees the new mode and does not
  // switch a second time.
  Minimized = narrow;
  DestroyActionbar();
  if (Minimized != narrow) return;  // a later crossing has taken over meanwhile
  for (std::size_t i = 14; i <= 17; ++i) {
    if (narrow) {
      Favorite[i]->hide();
    } else if (Tabs::isBookmarks(Tabs::Active())) {
      Favorite[i]->show();
    }
  }
  Actionbar();
  TabLink->resize(narrow ? 0 : kTabLinkWidth, TabLink->height());
}

void Main::Favorite_MouseEnter(int index) {
  if (isFace(index)) setTextColour(Favorite[static_cast<std::size_t>(index)], 0xEEEEEE);
}

void Main::Favorite_MouseExit(int index) {
  if (isFace(index)) setTextColour(Favorite[static_cast<std::size_t>(index)], 0xD0D0D0);
}

bool Main::Favorite_MouseDown(int index) {
  if (isFace(index)) setTextColour(Favorite[static_cast<std::size_t>(index)], 0xFFFFFF);
  return true;
}

void Main::Favorite_MouseUp(int index) {
  if (!isFace(index)) return;
  QLabel* face = Favorite[static_cast<std::size_t>(index)];
  setTextColour(face, 0xD0D0D0);
  // The release opens the site wherever it happens; the heart opens nothing.
  if (index != kHeart) platform::OpenAddress("http://" + face->text() + ".com");
}

void Main::CreateFavourites() {
  for (int i = 0; i < 20; ++i) {
    QLabel* label = Favorite[static_cast<std::size_t>(i)];
    if (isFace(i)) {
      handlePress(
          label, [this, i] { Favorite_MouseDown(i); }, [this, i] { Favorite_MouseUp(i); });
      hookEvents(label, [this, i](QEvent* e) {
        if (e->type() == QEvent::Enter) Favorite_MouseEnter(i);
        if (e->type() == QEvent::Leave) Favorite_MouseExit(i);
        return false;
      });
    } else {
      // A shadow takes its presses and does nothing with them, and is no second name to read.
      drawnAsShadow(label);
      hookEvents(label, [this, i](QEvent* e) {
        const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
        if (press && Favorite_MouseDown(i)) return true;
        return e->type() == QEvent::MouseButtonRelease;
      });
    }
  }
}

}  // namespace zol
