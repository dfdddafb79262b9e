#include "ui/chrome/PrefsLink.h"

#include "ui/chrome/AccessibleControls.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/Reentry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QtMath>

namespace zol {

PrefsLink::PrefsLink(QWidget* parent) : QLabel(parent) {
  installAccessibleControls();
  // The keyboard follows a link as a click inside it does.
  pressByKeyboard(this, [this] {
    const Reentry once(this, "Clicked");
    if (!once) return;
    emit Clicked();
  });
}

QColor PrefsLink::textColor() const { return palette().color(QPalette::WindowText); }

void PrefsLink::setTextColor(const QColor& colour) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, colour);
  setPalette(p);
}

void PrefsLink::enterEvent(QEnterEvent* e) {
  Original = textColor();
  if (isEnabled()) setCursor(Qt::PointingHandCursor);
  QLabel::enterEvent(e);
}

void PrefsLink::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() == Qt::LeftButton) setTextColor(QColor(0xFF, 0x00, 0x00));
}

void PrefsLink::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() != Qt::LeftButton) return;
  setTextColor(Original);
  const int x = qFloor(e->position().x());
  const int y = qFloor(e->position().y());
  if (x < 0 || x > width() || y < 0 || y > height()) return;
  // The click's handler runs once at a time, also when a second click comes while it waits.
  const Reentry once(this, "Clicked");
  if (!once) return;
  // Its own colour back on the screen before the handler runs, without running the event loop.
  repaint();
  emit Clicked();
}

void PrefsLink::changeEvent(QEvent* e) {
  // A link that is no longer enabled keeps the standard cursor.
  if (e->type() == QEvent::EnabledChange && !isEnabled()) unsetCursor();
  QLabel::changeEvent(e);
}

void PrefsLink::paintEvent(QPaintEvent* e) {
  if (isEnabled()) {
    QLabel::paintEvent(e);
    return;
  }
  // A link that leads nowhere reads as a plain grey text.
  QFont plain = font();
  plain.setUnderline(false);
  QPainter p(this);
  p.setFont(plain);
  p.setPen(QColor(0x7F, 0x7F, 0x7F));
  const int wrap = wordWrap() ? int(Qt::TextWordWrap) : 0;
  p.drawText(contentsRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())) | wrap, text());
}

}  // namespace zol
