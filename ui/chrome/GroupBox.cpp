#include "ui/chrome/GroupBox.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionGroupBox>

namespace zol {

namespace {

// The rows the style leaves empty above an untitled box's frame: its frame drawn on a clear
// picture, counted down to the first row with ink in the middle.
int emptyRowsAbove(const GroupBox& box, QStyleOptionGroupBox option) {
  const QSize size(64, 64);
  option.rect = QRect(QPoint(), size);
  QImage probe(size, QImage::Format_ARGB32_Premultiplied);
  probe.fill(Qt::transparent);
  {
    QPainter p(&probe);
    box.style()->drawComplexControl(QStyle::CC_GroupBox, &option, &p, &box);
  }
  for (int y = 0; y < size.height() / 2; ++y) {
    if (qAlpha(probe.pixel(size.width() / 2, y)) > 0) return y;
  }
  return 0;
}

}  // namespace

GroupBox::GroupBox(QWidget* parent) : QGroupBox(parent) {}

void GroupBox::paintEvent(QPaintEvent* e) {
  if (!title().isEmpty() || isCheckable()) {
    QGroupBox::paintEvent(e);
    return;
  }
  QStyleOptionGroupBox option;
  initStyleOption(&option);
  const int empty = emptyRowsAbove(*this, option);
  QPainter p(this);
  option.rect = rect().adjusted(0, -empty, 0, 0);
  style()->drawComplexControl(QStyle::CC_GroupBox, &option, &p, this);
}

}  // namespace zol
