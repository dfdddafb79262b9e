// The list-options button at the right end of the tab row: it turns white under the pointer
// and opens the column chooser.
#include "app/Additions.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/EventHook.h"
#include "ui/chrome/Pressable.h"
#include "ui/dialogs/Columns.h"
#include "ui/main/Main.h"

#include <QMouseEvent>

namespace zol {

void Main::CreateInterbar() {
  hookEvents(Canvas7, [this](QEvent* e) {
    switch (e->type()) {
      case QEvent::Enter:
        Canvas7_MouseEnter();
        return false;
      case QEvent::Leave:
        Canvas7_MouseExit();
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        const auto* press = static_cast<QMouseEvent*>(e);
        if (press->button() != Qt::LeftButton) return false;
        return Canvas7_MouseDown(press->position().toPoint().x(), press->position().toPoint().y());
      }
      case QEvent::MouseButtonRelease: {
        const auto* release = static_cast<QMouseEvent*>(e);
        if (release->button() != Qt::LeftButton) return false;
        Canvas7_MouseUp(release->position().toPoint().x(), release->position().toPoint().y());
        return true;
      }
      default:
        return false;
    }
  });
  handleScreenReaderPress(Canvas7, [this] {
    if (Canvas7_MouseDown(1, 1)) Canvas7_MouseUp(1, 1);
  });
  Canvas7_Open();
}

// The picture is read from the resources at every change.
void Main::Canvas7_Open() { Canvas7->setBackdrop(Additions::DrawPNG("list_options.png")); }

void Main::Canvas7_MouseEnter() {
  Canvas7->setBackdrop(Additions::Overlay(Additions::DrawPNG("list_options.png"), Additions::White, 100));
}

void Main::Canvas7_MouseExit() { Canvas7_Open(); }

bool Main::Canvas7_MouseDown(int, int) { return true; }

void Main::Canvas7_MouseUp(int x, int y) {
  // Only a release strictly inside opens the chooser: not on the first column or row.
  if (x > 0 && x < Canvas7->width() && y > 0 && y < Canvas7->height()) _ViewOptions_Action();
}

}  // namespace zol
