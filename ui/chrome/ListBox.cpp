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
      QStyledItemDelegate::paint(p, option, index);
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

ListBox::ListBox(int columns, QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(columns);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  connect(this, &QTreeWidget::itemSelectionChanged, this, &ListBox::change);
  setItemDelegate(new RowHeightDelegate(this));
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags command = QTreeWidget::selectionCommand(index, event);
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
  header()->setFont(QApplication::font(header()));
}

void ListBox::setDefaultRowHeight(int pixels) {
  rowHeight_ = pixels;
  // Uniform row heights cache the first row's size: make the view measure again.
  scheduleDelayedItemsLayout();
  viewport()->update();
}

void ListBox::addRow(const QString& firstCell) {
  auto* item = new QTreeWidgetItem(this);
  item->setText(0, firstCell);
}

QTreeWidgetItem* ListBox::makeRow(const QImage& picture, const QStringList& cells, const QVariantList& tags) {
  auto* item = new QTreeWidgetItem();
  if (!picture.isNull()) item->setIcon(0, iconOf(picture));
  for (int c = 0; c < cells.size(); ++c) item->setText(c, cells[c]);
  for (int c = 0; c < tags.size(); ++c) {
    if (tags[c].isValid()) item->setData(c, kTagRole, tags[c]);
  }
  return item;
}

void ListBox::appendRows(const QList<QTreeWidgetItem*>& rows) {
  if (!rows.isEmpty()) addTopLevelItems(rows);
}

QIcon ListBox::iconOf(const QImage& picture) {
  auto known = icons_.find(picture.cacheKey());
  if (known == icons_.end()) known = icons_.insert(picture.cacheKey(), QIcon(QPixmap::fromImage(picture)));
  return *known;
}

void ListBox::removeRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  delete takeTopLevelItem(row);
}

void ListBox::deleteAllRows() {
  ++fills_;
  blockSignals(true);
  const bool hadSelection = listIndex() >= 0;
  clear();
  icons_.clear();
  blockSignals(false);
  if (hadSelection) emit change();
}

QString ListBox::cell(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? item->text(column) : QString();
}

void ListBox::setCell(int row, int column, const QString& text) {
  if (QTreeWidgetItem* item = topLevelItem(row)) item->setText(column, text);
}

QVariant ListBox::cellTag(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? item->data(column, kTagRole) : QVariant();
}

void ListBox::setCellTag(int row, int column, const QVariant& tag) {
  if (QTreeWidgetItem* item = topLevelItem(row)) item->setData(column, kTagRole, tag);
}

void ListBox::setCellCheck(int row, int column, bool ticked) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (!item) return;
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(column, ticked ? Qt::Checked : Qt::Unchecked);
}

bool ListBox::cellCheck(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item && item->data(column, Qt::CheckStateRole).isValid() && item->checkState(column) == Qt::Checked;
}

void ListBox::setRowPicture(int row, const QImage& picture) {
  if (QTreeWidgetItem* item = topLevelItem(row)) item->setIcon(0, iconOf(picture));
}

QImage ListBox::rowPicture(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  if (!item || item->icon(0).isNull()) return {};
  return item->icon(0).pixmap(iconSize().isValid() ? iconSize() : QSize(16, 16)).toImage();
}

void ListBox::setHeading(int column, const QString& text) { headerItem()->setText(column, text); }

int ListBox::listIndex() const {
  // The highest selected row on screen, whatever order the rows were selected in.
  int lowest = -1;
  const QItemSelection selection = selectionModel()->selection();
  for (const QItemSelectionRange& range : selection) {
    if (range.parent().isValid()) continue;
    if (lowest < 0 || range.top() < lowest) lowest = range.top();
  }
  return lowest;
}

void ListBox::setListIndex(int row) {
  if (row < 0 || row >= rowCount()) {
    clearSelection();
    return;
  }
  QTreeWidgetItem* item = topLevelItem(row);
  setCurrentItem(item);
  item->setSelected(true);
}

int ListBox::rowHeight() const {
  if (rowHeight_ > 0) return rowHeight_;
  if (rowCount() > 0) return qMax(1, sizeHintForRow(0));
  return fontMetrics().height() + 4;
}

void ListBox::paintEvent(QPaintEvent* e) {
  QTreeWidget::paintEvent(e);
  if (!CellBackgroundPaint) return;
  // The empty rows below the last row, down to the bottom of the visible area.
  const int h = rowHeight();
  int y = rowCount() > 0 ? visualItemRect(topLevelItem(rowCount() - 1)).bottom() + 1 : 0;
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
    QTreeWidget::dragEnterEvent(e);
  }
}

void ListBox::dragMoveEvent(QDragMoveEvent* e) {
  if (acceptDrops() && (e->mimeData()->hasUrls() || e->mimeData()->hasText())) {
    e->acceptProposedAction();
  } else {
    QTreeWidget::dragMoveEvent(e);
  }
}

void ListBox::dropEvent(QDropEvent* e) {
  if (acceptDrops() && (e->mimeData()->hasUrls() || e->mimeData()->hasText())) {
    e->acceptProposedAction();
    emit dropObject(e->mimeData());
  } else {
    QTreeWidget::dropEvent(e);
  }
}

}  // namespace zol
