#include "ui/chrome/Parking.h"

#include "ui/chrome/Locks.h"

#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>

namespace zol {

namespace {

constexpr char kParked[] = "zolParked";

// Parks or shows the container after each resize of its parent, once its locks have placed it.
class ParkingWatch : public QObject {
 public:
  explicit ParkingWatch(QWidget* container) : QObject(container), container_(container) {
    container->parentWidget()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && container_ && watched == container_->parentWidget()) {
      // The locks' own watch may come after this one: the places are made now.
      applyLocks(container_->parentWidget());
      parkIfOutside(container_);
    }
    return false;
  }

 private:
  QPointer<QWidget> container_;
};

}  // namespace

void placeOrPark(QWidget* container, const QPoint& place) {
  if (!container) return;
  container->move(place);
  parkIfOutside(container);
}

void parkIfOutside(QWidget* container) {
  if (!container) return;
  const QWidget* parent = container->parentWidget();
  const bool inView = !parent || container->geometry().intersects(parent->rect());
  if (inView) {
    if (!isParked(container)) return;
    container->setProperty(kParked, QVariant());
    container->setVisible(true);
  } else if (!isParked(container)) {
    // Hidden by code of its own, it is no parked container: the next move in keeps it hidden.
    if (container->isHidden() && container->testAttribute(Qt::WA_WState_ExplicitShowHide)) return;
    container->setProperty(kParked, true);
    container->setVisible(false);
  }
}

void parkWhileOutside(QWidget* container) {
  if (!container || !container->parentWidget()) return;
  new ParkingWatch(container);
  parkIfOutside(container);
}

bool isParked(const QWidget* container) { return container && container->property(kParked).toBool(); }

}  // namespace zol
