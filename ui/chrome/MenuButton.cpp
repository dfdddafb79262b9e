#include "ui/chrome/MenuButton.h"

#include <QPainter>
#include <QPolygonF>

namespace zol {

MenuButton::MenuButton(QWidget* parent) : QPushButton(parent) { setAutoDefault(false); }

void MenuButton::paintEvent(QPaintEvent* e) {
  QPushButton::paintEvent(e);
  // A triangle 7 pixels wide and 4 high, 7 pixels from the right edge, in the caption's colour.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  const double right = width() - 7.0;
  const double top = height() / 2.0 - 2.0;
  p.drawPolygon(QPolygonF({QPointF(right - 7, top), QPointF(right, top), QPointF(right - 3.5, top + 4)}));
}

}  // namespace zol
