// The grip under the category list moves the boundary between the two lists, between 90 and
// 200 pixels from the window's left edge. Where it stands is not kept from one run to the next.
#include "ui/main/Main.h"

#include "ui/chrome/Canvas.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/EventHook.h"

#include <QMouseEvent>

namespace zol {

namespace {

constexpr int kGripLeast = 90;
constexpr int kGripMost = 200;

}  // namespace

void Main::CreateSplitter() {
  Canvas13->setFocusPolicy(Qt::NoFocus);
  // The grip follows the pointer from its press to its release, outside the window too.
  hookEvents(Canvas13, [this](QEvent* e) {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        const auto* press = static_cast<QMouseEvent*>(e);
        if (press->button() != Qt::LeftButton) return false;
        const QPoint at = press->position().toPoint();
        if (Canvas13_MouseDown(at.x(), at.y())) {
          Canvas13_Drag(content()->mapFromGlobal(press->globalPosition()).toPoint().x());
        }
        return true;
      }
      case QEvent::MouseMove:
        if (gripPress_ >= 0 && (static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton)) {
          Canvas13_Drag(content()->mapFromGlobal(static_cast<QMouseEvent*>(e)->globalPosition()).toPoint().x());
          return true;
        }
        return false;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
        gripPress_ = -1;
        return true;
      default:
        return false;
    }
  });
}

bool Main::Canvas13_MouseDown(int x, int) {
  gripPress_ = x;
  return true;
}

void Main::Canvas13_Drag(int pointerX) {
  if (gripPress_ < 0) return;
  Canvas13->move(pointerX - gripPress_, Canvas13->y());
  if (Canvas13->x() > kGripMost) Canvas13->move(kGripMost, Canvas13->y());
  if (Canvas13->x() < kGripLeast) Canvas13->move(kGripLeast, Canvas13->y());
  const int l = Canvas13->x();
  const int w = content()->width();
  const auto left = [](QWidget* c, int x) { c->move(x, c->y()); };
  const auto width = [](QWidget* c, int wide) { c->resize(wide, c->height()); };
  left(Rectangle1, l + 11);
  left(BookmarkList, l + 11);
  left(Interbar, l + 12);
  left(Canvas19, l + 13);
  width(CategoryList, l + 13);
  width(ExtraLine, l + 12);
  width(BookmarkList, w - (l + 10));
  width(Interbar, w - (l + 11));
}

}  // namespace zol
