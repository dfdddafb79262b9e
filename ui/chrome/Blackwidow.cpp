#include "ui/chrome/Blackwidow.h"

#include "app/Additions.h"
#include "ui/chrome/Pictures.h"

#include <QPainter>

namespace zol {

Blackwidow::Blackwidow(QWidget* parent) : QWindow(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  // Whatever the body leaves clear shows what lies behind the sheet.
  setAttribute(Qt::WA_TranslucentBackground);
}

void Blackwidow::Event_Open() {
  const int w = width();
  const int h = height();
  QImage body(w, h, QImage::Format_RGB32);
  body.fill(Additions::Gray(50));
  QImage mask(w, h, QImage::Format_Grayscale8);
  mask.fill(Additions::Gray(50));
  {
    // The corner pictures are greys themselves: drawn into the mask, they set the opacity
    // of the lower corners.
    QPainter p(&mask);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QImage& left = Pictures::wbookmarks_ledge();
    const QImage& right = Pictures::wbookmarks_redge();
    if (!left.isNull()) p.drawImage(0, h - 12, left);
    if (!right.isNull()) p.drawImage(w - 12, h - 12, right);
  }
  pict_ = Additions::WithMask(body, mask);
  emit Open();
}

void Blackwidow::showEvent(QShowEvent* e) {
  // Built once: a sheet made larger afterwards keeps the body of its opening size.
  if (pict_.isNull()) Event_Open();
  QWindow::showEvent(e);
}

void Blackwidow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), Qt::transparent);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!pict_.isNull()) p.drawImage(0, 0, pict_);
}

}  // namespace zol
