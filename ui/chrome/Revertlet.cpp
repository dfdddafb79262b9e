#include "ui/chrome/Revertlet.h"

#include "app/Additions.h"
#include "ui/chrome/AccessibleControls.h"
#include "ui/chrome/Reentry.h"

#include <QMouseEvent>

namespace zol {

Revertlet::Revertlet(QWidget* parent) : Canvas(parent) {
  installAccessibleControls();
  setAccessibleName("Revert to Default");
  setBackdrop(Additions::DrawPNG("reverse.png"));
}

void Revertlet::mousePressEvent(QMouseEvent* e) {
  e->accept();
  pressed_ = e->button() == Qt::LeftButton;
}

void Revertlet::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  if (!pressed_ || e->button() != Qt::LeftButton) return;
  pressed_ = false;
  // A revert applies its value live and may wait while the main window follows.
  const Reentry once(this, "Clicked");
  if (!once) return;
  emit Clicked();
}

}  // namespace zol
