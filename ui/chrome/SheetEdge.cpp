/*
 * Draws a shadow and a grey outline around one widget, the sheet, from a separate child of the
 * host window. follow() finds or makes that child, place() fits it to the sheet whenever a
 * filtered event reports a change, and paintEvent works out the sheet's position again before
 * drawing.
 */
#include "ui/chrome/SheetEdge.h"

#include <QEvent>
#include <QPainter>

namespace zol {

namespace {

const char* const kEdgeProperty = "zolSheetEdge";

}  // namespace

void SheetEdge::follow(QWidget* sheet, QWidget* host) {
  if (!sheet || !host) return;
  auto* edge = qobject_cast<SheetEdge*>(sheet->property(kEdgeProperty).value<QObject*>());
  if (!edge) {
    edge = new SheetEdge(sheet, host);
    sheet->setProperty(kEdgeProperty, QVariant::fromValue<QObject*>(edge));
  } else if (edge->parentWidget() != host) {
    // setParent() hides a widget, so the place() below is also what shows the edge again.
    edge->setParent(host);
  }
  edge->place();
}

SheetEdge::SheetEdge(QWidget* sheet, QWidget* host) : QWidget(host), sheet_(sheet) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  sheet->installEventFilter(this);
  // The edge is the host's child, not the sheet's, so the sheet's end would not delete it.
  connect(sheet, &QObject::destroyed, this, &QObject::deleteLater);
  hide();
}

QRect SheetEdge::sheetRect() const {
  if (!sheet_ || !parentWidget()) return {};
  const QPoint at = mapFromGlobal(sheet_->mapToGlobal(QPoint()));
  return QRect(at, sheet_->size());
}

void SheetEdge::place() {
  QWidget* host = parentWidget();
  if (!sheet_ || !host || !sheet_->isVisible()) {
    hide();
    return;
  }
  const QPoint at = host->mapFromGlobal(sheet_->mapToGlobal(QPoint()));
  // A 400 by 300 sheet at (100, 0) gives 416 by 308 at (92, 0), cut to the host. That cut is why
  // painting cannot assume the sheet starts kShadow in.
  const QRect around = QRect(at, sheet_->size()).adjusted(-kShadow, 0, kShadow, kShadow) & host->rect();
  setGeometry(around);
  show();
  raise();
  update();
}

bool SheetEdge::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sheet_) {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Move:
      case QEvent::Resize:
        place();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SheetEdge::paintEvent(QPaintEvent*) {
  const QRect body = sheetRect();
  if (body.isEmpty()) return;
  QPainter p(this);
  // The shadow fades out from the sheet's sides and bottom, darker close to it.
  for (int i = kShadow; i >= 2; --i) {
    // Squared, this takes the alpha from 1 at ring 8 to 53 at ring 2; ring 1 is left to the grey
    // line.
    const double near = 1.0 - double(i - 1) / kShadow;
    p.setPen(QColor(0, 0, 0, int(70 * near * near)));
    const QRect ring = body.adjusted(-i, 0, i, i);
    p.drawLine(ring.bottomLeft(), ring.bottomRight());
    p.drawLine(ring.topLeft(), ring.bottomLeft());
    p.drawLine(ring.topRight(), ring.bottomRight());
  }
  // The edge: one grey line around the sides and the bottom.
  p.setPen(QColor(0x80, 0x80, 0x80));
  // QRect's right and bottom are the last pixels inside, hence the added ones below.
  const QRect edge = body.adjusted(-1, 0, 0, 0);
  p.drawLine(edge.topLeft(), edge.bottomLeft() + QPoint(0, 1));
  p.drawLine(edge.topRight() + QPoint(1, 0), edge.bottomRight() + QPoint(1, 1));
  p.drawLine(edge.bottomLeft() + QPoint(0, 1), edge.bottomRight() + QPoint(1, 1));
}

}  // namespace zol
