#include "ui/chrome/Revertlet.h"

#include "app/Additions.h"
#include "ui/chrome/AccessibleControls.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/Reentry.h"

#include <QMouseEvent>
#include <QPainter>

namespace zol {

Revertlet::Revertlet(QWidget* parent) : Canvas(parent) {
  installAccessibleControls();
  setAccessibleName("Revert to Default");
  setBackdrop(Additions::DrawPNG("reverse.png"));
  pressByKeyboard(this, [this] {
    const Reentry once(this, "Clicked");
    if (once) emit Clicked();
  });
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

void Revertlet::paintEvent(QPaintEvent* e) {
  if (isEnabled()) {
    Canvas::paintEvent(e);
    return;
  }
  // Grey and faint, so that an arrow that does nothing does not read as one that does.
  QImage grey = Backdrop().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      const int level = qGray(line[x]);
      line[x] = qRgba(level, level, level, qAlpha(line[x]) * 2 / 5);
    }
  }
  QPainter p(this);
  p.drawImage(0, 0, grey);
}

}  // namespace zol
