#include "ui/chrome/ListBox.h"

#include "platform/Fonts.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <algorithm>

namespace zol {

namespace {
// Gives every row the list's default row height when one is set, and paints the cells
// through the list's painting hooks when it has them.
class RowHeightDelegate : public QStyledItemDelegate {
 public:
  explicit RowHeightDelegate(ListBox* list) : QStyledItemDelegate(list), list_(list) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (list_->DefaultRowHeight() > 0) size.setHeight(list_->DefaultRowHeight());
    return size;
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!list_->CellBackgroundPaint && !list_->CellTextPaint) {
      QStyledItemDelegate::paint(p, ListBox::withoutFocusMark(option), index);
      return;
    }
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const bool selected = o.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group = list_->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const int row = index.row();
    const int column = index.column();
    QColor fore = o.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    p->save();
    p->setClipRect(o.rect);
    p->translate(o.rect.topLeft());
    if (selected) p->fillRect(QRect(QPoint(), o.rect.size()), o.palette.brush(group, QPalette::Highlight));
    if (list_->CellBackgroundPaint) list_->CellBackgroundPaint(*p, o.rect.size(), row, column);
    const bool textDrawn = list_->CellTextPaint && list_->CellTextPaint(*p, o.rect.size(), row, column, fore);
    p->restore();
    // The picture and the text, over the background just painted.
    o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    o.backgroundBrush = Qt::NoBrush;
    o.features &= ~QStyleOptionViewItem::Alternate;
    o.palette.setColor(QPalette::Text, fore);
    o.palette.setColor(QPalette::WindowText, fore);
    if (textDrawn) o.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, p, widget);
  }

 private:
  ListBox* list_;
};
}  // namespace

ListBox::ListBox(int columns, QWidget* parent) : QTreeView(parent) {
  store_ = new RowStore(columns, this);
  setModel(store_);
  // The store keeps the selection, so that the engines read and change it without the view.
  QItemSelectionModel* made = selectionModel();
  setSelectionModel(store_->selection());
  delete made;
  // The heading marks no selected column (the rows are what is selected), and with a
  // selection of its own, always empty, it does not ask row by row at every paint whether a
  // long selection covers a whole column.
  header()->setSelectionModel(new QItemSelectionModel(store_, header()));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Signals blocked on the list also keep its change quiet, as for any of its own signals.
  connect(store_, &RowStore::selectionChange, this, [this] {
    if (!signalsBlocked()) emit change();
  });
  connect(store_, &RowStore::scrollRequest, this, [this](int row) {
    if (hasAutoScroll()) scrollTo(store_->index(row, 0));
  });
  connect(store_, &RowStore::redrawRequest, this, [this](int row, int column) {
    if (row < 0) {
      viewport()->update();
    } else {
      update(store_->index(row, column));
    }
  });
  setItemDelegate(new RowHeightDelegate(this));
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
  if (!requiresSelection_ || !selectionModel() || !selectionModel()->hasSelection()) return command;
  // Nothing outside the rows replaces the selection, and the selected row stays selected.
  if (!index.isValid()) return QItemSelectionModel::NoUpdate;
  const bool takesAway =
      command.testFlag(QItemSelectionModel::Deselect) || command.testFlag(QItemSelectionModel::Toggle);
  if (takesAway && selectionModel()->isSelected(index)) return QItemSelectionModel::NoUpdate;
  return command;
}

void ListBox::setTextSize(int points) {
  textSize_ = points;
  applyFont();
}

void ListBox::setTextFont(const QString& family) {
  textFont_ = family;
  applyFont();
}

void ListBox::applyFont() {
  setFont(platform::font(textFont_, textSize_));
  header()->setFont(headingFont_);
}

void ListBox::setHeadingFont(const QFont& font) {
  headingFont_ = font;
  header()->setFont(headingFont_);
}

void ListBox::setDefaultRowHeight(int pixels) {
  rowHeight_ = pixels;
  // Uniform row heights cache the first row's size: make the view measure again.
  scheduleDelayedItemsLayout();
  viewport()->update();
}

QImage ListBox::rowPicture(int row) const {
  return store_->rowPicture(row, iconSize().isValid() ? iconSize() : QSize(16, 16));
}

void ListBox::setListIndex(int row) {
  if (row < 0 || row >= rowCount()) {
    clearSelection();
    return;
  }
  setCurrentIndex(store_->index(row, 0));
  setRowSelected(row, true);
}

void ListBox::restoreListIndex(int row) {
  const bool scrolls = hasAutoScroll();
  setAutoScroll(false);
  setListIndex(row);
  setAutoScroll(scrolls);
}

int ListBox::rowAt(const QPoint& at) const {
  const QModelIndex index = indexAt(at);
  return index.isValid() ? index.row() : -1;
}

QRect ListBox::rowRect(int row) const {
  return row >= 0 && row < rowCount() ? visualRect(store_->index(row, 0)) : QRect();
}

int ListBox::rowHeight() const {
  if (rowHeight_ > 0) return rowHeight_;
  if (rowCount() > 0) return qMax(1, sizeHintForRow(0));
  return fontMetrics().height() + 4;
}

void ListBox::paintEvent(QPaintEvent* e) {
  QTreeView::paintEvent(e);
  if (!CellBackgroundPaint) return;
  // The empty rows below the last row, down to the bottom of the visible area.
  const int h = rowHeight();
  int y = rowCount() > 0 ? rowRect(rowCount() - 1).bottom() + 1 : 0;
  if (y >= viewport()->height()) return;
  QPainter p(viewport());
  for (int row = rowCount(); y < viewport()->height(); ++row, y += h) {
    for (int c = 0; c < columnCount(); ++c) {
      if (isColumnHidden(c)) continue;
      const QRect cell(columnViewportPosition(c), y, columnWidth(c), h);
      if (!cell.intersects(e->rect())) continue;
      p.save();
      p.setClipRect(cell);
      p.translate(cell.topLeft());
      CellBackgroundPaint(p, cell.size(), row, c);
      p.restore();
    }
  }
}

void ListBox::dragEnterEvent(QDragEnterEvent* e) {
  if (acceptDrops() && (e->mimeData()->hasUrls() || e->mimeData()->hasText())) {
    e->acceptProposedAction();
  } else {
    QTreeView::dragEnterEvent(e);
  }
}

void ListBox::dragMoveEvent(QDragMoveEvent* e) {
  if (acceptDrops() && (e->mimeData()->hasUrls() || e->mimeData()->hasText())) {
    e->acceptProposedAction();
  } else {
    QTreeView::dragMoveEvent(e);
  }
}

void ListBox::dropEvent(QDropEvent* e) {
  if (acceptDrops() && (e->mimeData()->hasUrls() || e->mimeData()->hasText())) {
    e->acceptProposedAction();
    emit dropObject(e->mimeData());
  } else {
    QTreeView::dropEvent(e);
  }
}

}  // namespace zol
