#include "ui/chrome/ListBox.h"

#include "platform/Fonts.h"

#include <QAbstractTableModel>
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

// The list's rows as the view reads them.
class ListBox::Rows : public QAbstractTableModel {
 public:
  explicit Rows(ListBox* list) : QAbstractTableModel(list), list_(list) {}

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : list_->rowCount(); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : list_->columns_; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || !list_->hasRow(index.row())) return {};
    const ListRow& row = list_->rows_[static_cast<std::size_t>(index.row())];
    const int c = index.column();
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
        return c < row.texts.size() ? row.texts[c] : QString();
      case Qt::DecorationRole:
        if (c != 0 || row.picture == -1) return {};
        if (const QIcon icon = list_->rowIcon(index.row()); !icon.isNull()) return icon;
        return {};
      case Qt::CheckStateRole:
        if (!(row.checkable & (1u << c))) return {};
        return (row.checked & (1u << c)) ? Qt::Checked : Qt::Unchecked;
      case kTagRole:
        return c < row.tags.size() ? row.tags[c] : QVariant();
      default:
        return {};
    }
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::CheckStateRole || !index.isValid() || !list_->hasRow(index.row())) return false;
    ListRow& row = list_->rows_[static_cast<std::size_t>(index.row())];
    const quint16 bit = static_cast<quint16>(1u << index.column());
    if (!(row.checkable & bit)) return false;
    if (value.toInt() == Qt::Checked) {
      row.checked |= bit;
    } else {
      row.checked &= static_cast<quint16>(~bit);
    }
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid() || !list_->hasRow(index.row())) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (list_->rows_[static_cast<std::size_t>(index.row())].checkable & (1u << index.column())) {
      flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Columns without a heading are numbered from 1, as list headers are by default.
    return section < list_->headings_.size() && !list_->headings_[section].isNull() ? list_->headings_[section]
                                                                                     : QString::number(section + 1);
  }

  void beginInsert(int first, int last) { beginInsertRows({}, first, last); }
  void endInsert() { endInsertRows(); }
  void beginRemove(int row) { beginRemoveRows({}, row, row); }
  void endRemove() { endRemoveRows(); }
  void beginReset() { beginResetModel(); }
  void endReset() { endResetModel(); }
  void cellsChanged(int row, int first, int last) { emit dataChanged(index(row, first), index(row, last)); }
  void headingChanged(int column) { emit headerDataChanged(Qt::Horizontal, column, column); }

 private:
  ListBox* list_;
};

ListBox::ListBox(int columns, QWidget* parent) : QTreeView(parent), columns_(qBound(1, columns, 16)) {
  model_ = new Rows(this);
  setModel(model_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Signals blocked on the list also keep its change quiet, as for any of its own signals.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!signalsBlocked()) emit change();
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

void ListBox::addRow(const QString& firstCell) {
  std::vector<ListRow> row(1);
  row.front().texts.append(firstCell);
  appendRows(std::move(row));
}

ListRow ListBox::makeRow(const QImage& picture, const QStringList& cells, const QVariantList& tags) {
  ListRow row;
  if (!picture.isNull()) row.picture = pictureOf(picture);
  row.texts = cells;
  row.tags = tags;
  return row;
}

ListRow ListBox::makeRow(PictureWhenDrawn, const QStringList& cells, const QVariantList& tags) {
  ListRow row = makeRow(QImage(), cells, tags);
  row.picture = kLazy;
  return row;
}

void ListBox::appendRows(std::vector<ListRow>&& rows) {
  if (rows.empty()) return;
  const int first = rowCount();
  model_->beginInsert(first, first + static_cast<int>(rows.size()) - 1);
  // Room grows by halves at least, so that a list filled in slices is not moved per slice.
  if (const std::size_t needed = rows_.size() + rows.size(); needed > rows_.capacity()) {
    rows_.reserve(std::max(needed, rows_.capacity() + rows_.capacity() / 2));
  }
  for (ListRow& row : rows) {
    row.serial = ++serials_;
    rows_.push_back(std::move(row));
  }
  model_->endInsert();
}

qint32 ListBox::pictureOf(const QImage& picture) {
  auto known = pictureIndex_.constFind(picture.cacheKey());
  if (known != pictureIndex_.constEnd()) return *known;
  pictures_.append(QIcon(QPixmap::fromImage(picture)));
  return pictureIndex_.insert(picture.cacheKey(), static_cast<qint32>(pictures_.size() - 1)).value();
}

QIcon ListBox::rowIcon(int row) const {
  if (!hasRow(row)) return {};
  const ListRow& r = rows_[static_cast<std::size_t>(row)];
  if (r.picture >= 0) return pictures_.value(r.picture);
  if (r.picture != kLazy || !RowPictureSupply) return {};
  if (const QIcon* read = readIcons_.object(r.serial)) return *read;
  const QImage picture = RowPictureSupply(row);
  if (picture.isNull()) return {};
  const QIcon* shared = readPictures_.object(picture.cacheKey());
  const QIcon icon = shared ? *shared : QIcon(QPixmap::fromImage(picture));
  if (!shared) readPictures_.insert(picture.cacheKey(), new QIcon(icon));
  readIcons_.insert(r.serial, new QIcon(icon));
  return icon;
}

void ListBox::changed(int row, int column) {
  model_->cellsChanged(row, column < 0 ? 0 : column, column < 0 ? columns_ - 1 : column);
}

void ListBox::removeRow(int row) {
  if (!hasRow(row)) return;
  model_->beginRemove(row);
  readIcons_.remove(rows_[static_cast<std::size_t>(row)].serial);
  rows_.erase(rows_.begin() + row);
  model_->endRemove();
}

void ListBox::deleteAllRows() {
  ++fills_;
  blockSignals(true);
  const bool hadSelection = listIndex() >= 0;
  model_->beginReset();
  rows_.clear();
  rows_.shrink_to_fit();
  pictures_.clear();
  pictureIndex_.clear();
  readIcons_.clear();
  readPictures_.clear();
  model_->endReset();
  blockSignals(false);
  if (hadSelection) emit change();
}

QString ListBox::cell(int row, int column) const {
  if (!hasRow(row)) return {};
  return rows_[static_cast<std::size_t>(row)].texts.value(column);
}

void ListBox::setCell(int row, int column, const QString& text) {
  if (!hasRow(row) || column < 0 || column >= columns_) return;
  QStringList& texts = rows_[static_cast<std::size_t>(row)].texts;
  while (texts.size() <= column) texts.append(QString());
  texts[column] = text;
  changed(row, column);
}

QVariant ListBox::cellTag(int row, int column) const {
  if (!hasRow(row)) return {};
  return rows_[static_cast<std::size_t>(row)].tags.value(column);
}

void ListBox::setCellTag(int row, int column, const QVariant& tag) {
  if (!hasRow(row) || column < 0 || column >= columns_) return;
  QVariantList& tags = rows_[static_cast<std::size_t>(row)].tags;
  while (tags.size() <= column) tags.append(QVariant());
  tags[column] = tag;
}

void ListBox::setCellCheck(int row, int column, bool ticked) {
  if (!hasRow(row) || column < 0 || column >= columns_) return;
  ListRow& r = rows_[static_cast<std::size_t>(row)];
  const quint16 bit = static_cast<quint16>(1u << column);
  r.checkable |= bit;
  if (ticked) {
    r.checked |= bit;
  } else {
    r.checked &= static_cast<quint16>(~bit);
  }
  changed(row, column);
}

bool ListBox::cellCheck(int row, int column) const {
  if (!hasRow(row) || column < 0 || column >= columns_) return false;
  const ListRow& r = rows_[static_cast<std::size_t>(row)];
  return (r.checkable & r.checked & (1u << column)) != 0;
}

void ListBox::setRowPicture(int row, const QImage& picture) {
  if (!hasRow(row)) return;
  ListRow& r = rows_[static_cast<std::size_t>(row)];
  readIcons_.remove(r.serial);
  r.picture = picture.isNull() ? -1 : pictureOf(picture);
  changed(row, 0);
}

QImage ListBox::rowPicture(int row) const {
  const QIcon icon = rowIcon(row);
  if (icon.isNull()) return {};
  return icon.pixmap(iconSize().isValid() ? iconSize() : QSize(16, 16)).toImage();
}

void ListBox::setHeading(int column, const QString& text) {
  if (column < 0 || column >= columns_) return;
  while (headings_.size() <= column) headings_.append(QString());
  headings_[column] = text;
  model_->headingChanged(column);
}

QString ListBox::heading(int column) const { return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(); }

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
  if (!hasRow(row)) {
    clearSelection();
    return;
  }
  setCurrentIndex(model_->index(row, 0));
  setRowSelected(row, true);
}

void ListBox::restoreListIndex(int row) {
  const bool scrolls = hasAutoScroll();
  setAutoScroll(false);
  setListIndex(row);
  setAutoScroll(scrolls);
}

bool ListBox::isRowSelected(int row) const {
  return hasRow(row) && selectionModel()->isSelected(model_->index(row, 0));
}

void ListBox::setRowSelected(int row, bool selected) {
  if (!hasRow(row)) return;
  selectionModel()->select(model_->index(row, 0),
                           (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                               QItemSelectionModel::Rows);
}

void ListBox::setCurrentRow(int row, QItemSelectionModel::SelectionFlags command) {
  if (hasRow(row)) selectionModel()->setCurrentIndex(model_->index(row, 0), command);
}

int ListBox::rowAt(const QPoint& at) const {
  const QModelIndex index = indexAt(at);
  return index.isValid() ? index.row() : -1;
}

QRect ListBox::rowRect(int row) const { return hasRow(row) ? visualRect(model_->index(row, 0)) : QRect(); }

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
