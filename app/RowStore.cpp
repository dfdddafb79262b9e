#include "app/RowStore.h"

#include <QPixmap>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace zol {

RowStore::RowStore(int columns, QObject* parent) : QAbstractTableModel(parent), columns_(qBound(1, columns, 16)) {
  selection_ = new QItemSelectionModel(this, this);
  connect(selection_, &QItemSelectionModel::selectionChanged, this, [this] {
    if (!quiet_) emit selectionChange();
  });
}

void RowStore::addRow(const QString& firstCell) {
  std::vector<ListRow> row(1);
  row.front().texts.append(firstCell);
  appendRows(std::move(row));
}

ListRow RowStore::makeRow(const QImage& picture, const QStringList& cells, const QVariantList& tags) {
  ListRow row;
  if (!picture.isNull()) row.picture = pictureOf(picture);
  row.texts = cells;
  row.tags = tags;
  return row;
}

ListRow RowStore::makeRow(PictureWhenDrawn, const QStringList& cells, const QVariantList& tags) {
  ListRow row = makeRow(QImage(), cells, tags);
  row.picture = kLazy;
  return row;
}

void RowStore::moveGap(std::size_t to) {
  if (gapSize() == 0) {
    gapStart_ = gapEnd_ = to;
    return;
  }
  const auto begin = rows_.begin();
  if (to < gapStart_) {
    const std::size_t n = gapStart_ - to;
    std::move_backward(begin + static_cast<std::ptrdiff_t>(to), begin + static_cast<std::ptrdiff_t>(gapStart_),
                       begin + static_cast<std::ptrdiff_t>(gapEnd_));
    gapStart_ = to;
    gapEnd_ -= n;
  } else if (to > gapStart_) {
    const std::size_t n = to - gapStart_;
    std::move(begin + static_cast<std::ptrdiff_t>(gapEnd_), begin + static_cast<std::ptrdiff_t>(gapEnd_ + n),
              begin + static_cast<std::ptrdiff_t>(gapStart_));
    gapStart_ = to;
    gapEnd_ += n;
  }
}

void RowStore::appendRows(std::vector<ListRow>&& rows) {
  if (rows.empty()) return;
  const int first = rowCount();
  beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
  // The gap closes at the end before the rows join there.
  moveGap(static_cast<std::size_t>(first));
  rows_.resize(gapStart_);
  gapEnd_ = gapStart_;
  const std::size_t from = rows_.size();
  if (rows_.empty()) {
    // An empty list takes the rows where they are: no copy, no new room.
    rows_ = std::move(rows);
  } else {
    // Room grows by halves at least, so that a list filled in slices is not moved per slice.
    if (const std::size_t needed = rows_.size() + rows.size(); needed > rows_.capacity()) {
      rows_.reserve(std::max(needed, rows_.capacity() + rows_.capacity() / 2));
    }
    std::move(rows.begin(), rows.end(), std::back_inserter(rows_));
  }
  for (std::size_t i = from; i < rows_.size(); ++i) {
    ListRow& row = rows_[i];
    row.serial = ++serials_;
    if (handlesKept_) handles_.insert(row.tags.value(0).toString(), row.serial);
  }
  gapStart_ = gapEnd_ = rows_.size();
  endInsertRows();
}

qint32 RowStore::pictureOf(const QImage& picture) {
  auto known = pictureIndex_.constFind(picture.cacheKey());
  if (known != pictureIndex_.constEnd()) return *known;
  pictures_.append(QIcon(QPixmap::fromImage(picture)));
  return pictureIndex_.insert(picture.cacheKey(), static_cast<qint32>(pictures_.size() - 1)).value();
}

QIcon RowStore::rowIcon(int row) const {
  if (!hasRow(row)) return {};
  const ListRow& r = at(row);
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

void RowStore::changed(int row, int column) {
  emit dataChanged(index(row, column < 0 ? 0 : column), index(row, column < 0 ? columns_ - 1 : column));
}

void RowStore::forgetHandle(const ListRow& row) {
  if (handlesKept_) handles_.remove(row.tags.value(0).toString(), row.serial);
}

void RowStore::removeRow(int row) { removeRun(row, row); }

void RowStore::removeRun(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, lastIndex());
  if (first > last) return;
  beginRemoveRows({}, first, last);
  moveGap(static_cast<std::size_t>(first));
  const auto count = static_cast<std::size_t>(last - first + 1);
  const std::size_t end = gapEnd_ + count;
  // An icon kept by a removed row's serial is never asked for again (serials are never given
  // twice); the cache lets it go as new ones come in.
  for (std::size_t i = gapEnd_; i < end; ++i) rows_[i] = ListRow();
  gapEnd_ = end;
  if (rowCount() == 0) {
    rows_.clear();
    gapStart_ = gapEnd_ = 0;
  }
  // The handles' entries stay until they outnumber the rows, then the table is made afresh
  // at the next look-up: a long removal costs no look-up per row.
  if (handlesKept_) {
    goneHandles_ += count;
    if (goneHandles_ > static_cast<std::size_t>(rowCount())) {
      handles_.clear();
      handlesKept_ = false;
      goneHandles_ = 0;
    }
  }
  endRemoveRows();
}

int RowStore::removeSortedRows(const std::vector<int>& rows) {
  // From the bottom up, so that the rows above keep their places.
  std::size_t end = rows.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && rows[start - 1] == rows[start] - 1) --start;
    removeRun(rows[start], rows[end - 1]);
    end = start;
  }
  return static_cast<int>(rows.size());
}

int RowStore::removeHandles(const QStringList& handles) {
  keepHandles();
  QSet<int> taken;
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(handles.size()));
  for (const QString& handle : handles) {
    auto it = handles_.constFind(handle);
    if (it == handles_.constEnd()) continue;
    auto next = it;
    if (++next == handles_.constEnd() || next.key() != handle) {
      // One row shows it, as handles are made to be.
      if (const int row = rowOfSerial(it.value()); row >= 0) rows.push_back(row);
      continue;
    }
    // Rows that show the same handle go one per time it is named.
    int best = -1;
    for (; it != handles_.constEnd() && it.key() == handle; ++it) {
      const int row = rowOfSerial(it.value());
      if (row >= 0 && !taken.contains(row) && (best < 0 || row < best)) best = row;
    }
    if (best < 0) continue;
    taken.insert(best);
    rows.push_back(best);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return removeSortedRows(rows);
}

int RowStore::removeSerials(std::span<const quint32> serials) {
  std::vector<int> rows;
  rows.reserve(serials.size());
  int next = 0;
  for (const quint32 serial : serials) {
    // Given from the top down, the row is most often the one after the row found before.
    const int row = next < rowCount() && at(next).serial == serial ? next : rowOfSerial(serial);
    if (row < 0) continue;
    rows.push_back(row);
    next = row + 1;
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return removeSortedRows(rows);
}

void RowStore::deleteAllRows() {
  ++fills_;
  quiet_ = true;
  const bool hadSelection = listIndex() >= 0;
  beginResetModel();
  rows_.clear();
  rows_.shrink_to_fit();
  gapStart_ = gapEnd_ = 0;
  pictures_.clear();
  pictureIndex_.clear();
  readIcons_.clear();
  readPictures_.clear();
  handles_.clear();
  handlesKept_ = false;
  goneHandles_ = 0;
  endResetModel();
  quiet_ = false;
  if (hadSelection) emit selectionChange();
}

int RowStore::rowOfSerial(quint32 serial) const {
  int low = 0;
  int high = rowCount();
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (at(mid).serial < serial) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low < rowCount() && at(low).serial == serial ? low : -1;
}

void RowStore::keepHandles() const {
  if (handlesKept_) return;
  handles_.clear();
  handles_.reserve(rowCount());
  for (int row = 0; row < rowCount(); ++row) handles_.insert(at(row).tags.value(0).toString(), at(row).serial);
  handlesKept_ = true;
  goneHandles_ = 0;
}

int RowStore::rowOfHandle(const QString& handle) const {
  keepHandles();
  int first = -1;
  for (auto it = handles_.constFind(handle); it != handles_.constEnd() && it.key() == handle; ++it) {
    const int row = rowOfSerial(it.value());
    if (row >= 0 && (first < 0 || row < first)) first = row;
  }
  return first;
}

QString RowStore::cell(int row, int column) const {
  if (!hasRow(row)) return {};
  return at(row).texts.value(column);
}

void RowStore::setCell(int row, int column, const QString& text) {
  if (!hasRow(row) || column < 0 || column >= columns_) return;
  QStringList& texts = at(row).texts;
  while (texts.size() <= column) texts.append(QString());
  texts[column] = text;
  changed(row, column);
}

QVariant RowStore::cellTag(int row, int column) const {
  if (!hasRow(row)) return {};
  return at(row).tags.value(column);
}

void RowStore::setCellTag(int row, int column, const QVariant& tag) {
  if (!hasRow(row) || column < 0 || column >= columns_) return;
  ListRow& r = at(row);
  if (column == 0) forgetHandle(r);
  while (r.tags.size() <= column) r.tags.append(QVariant());
  r.tags[column] = tag;
  if (column == 0 && handlesKept_) handles_.insert(tag.toString(), r.serial);
}

void RowStore::setCellCheck(int row, int column, bool ticked) {
  if (!hasRow(row) || column < 0 || column >= columns_) return;
  ListRow& r = at(row);
  const quint16 bit = static_cast<quint16>(1u << column);
  r.checkable |= bit;
  checkColumns_ |= bit;
  if (ticked) {
    r.checked |= bit;
  } else {
    r.checked &= static_cast<quint16>(~bit);
  }
  changed(row, column);
}

bool RowStore::cellCheck(int row, int column) const {
  if (!hasRow(row) || column < 0 || column >= columns_) return false;
  const ListRow& r = at(row);
  return (r.checkable & r.checked & (1u << column)) != 0;
}

void RowStore::setRowPicture(int row, const QImage& picture) {
  if (!hasRow(row)) return;
  ListRow& r = at(row);
  readIcons_.remove(r.serial);
  r.picture = picture.isNull() ? -1 : pictureOf(picture);
  changed(row, 0);
}

QImage RowStore::rowPicture(int row, QSize size) const {
  const QIcon icon = rowIcon(row);
  if (icon.isNull()) return {};
  return icon.pixmap(size).toImage();
}

void RowStore::redraw(int row, int column) {
  if (row < 0) {
    emit redrawRequest(-1, 0);
  } else if (hasRow(row) && column >= 0 && column < columns_) {
    emit redrawRequest(row, column);
  }
}

void RowStore::setHeading(int column, const QString& text) {
  if (column < 0 || column >= columns_) return;
  while (headings_.size() <= column) headings_.append(QString());
  headings_[column] = text;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

QString RowStore::heading(int column) const { return headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(); }

int RowStore::listIndex() const {
  // The highest selected row on screen, whatever order the rows were selected in.
  int lowest = -1;
  const QItemSelection chosen = selection_->selection();
  for (const QItemSelectionRange& range : chosen) {
    if (range.parent().isValid()) continue;
    if (lowest < 0 || range.top() < lowest) lowest = range.top();
  }
  return lowest;
}

void RowStore::setListIndex(int row) {
  if (!hasRow(row)) {
    selection_->clearSelection();
    return;
  }
  selection_->setCurrentIndex(index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  emit scrollRequest(row);
}

bool RowStore::isRowSelected(int row) const { return hasRow(row) && selection_->isSelected(index(row, 0)); }

void RowStore::setRowSelected(int row, bool selected) {
  if (!hasRow(row)) return;
  selection_->select(index(row, 0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                        QItemSelectionModel::Rows);
}

void RowStore::setCurrentRow(int row, QItemSelectionModel::SelectionFlags command) {
  if (hasRow(row)) selection_->setCurrentIndex(index(row, 0), command);
}

std::vector<int> RowStore::selectedRows() const {
  std::vector<int> rows;
  const QItemSelection chosen = selection_->selection();
  for (const QItemSelectionRange& range : chosen) {
    if (range.parent().isValid()) continue;
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

QVariant RowStore::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !hasRow(index.row())) return {};
  const ListRow& row = at(index.row());
  const int c = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return c < row.texts.size() ? row.texts[c] : QString();
    case Qt::AccessibleTextRole:
      if (CellShownText) {
        if (QString shown = CellShownText(index.row(), c); !shown.isEmpty()) return shown;
      }
      return {};
    case Qt::DecorationRole:
      if (c != 0 || row.picture == -1) return {};
      if (const QIcon icon = rowIcon(index.row()); !icon.isNull()) return icon;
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

bool RowStore::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || !hasRow(index.row())) return false;
  ListRow& row = at(index.row());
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

Qt::ItemFlags RowStore::flags(const QModelIndex& index) const {
  if (!index.isValid() || !hasRow(index.row())) return Qt::NoItemFlags;
  // Rows never have children: a tree view lays a long list out without asking each row.
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
  const unsigned bit = 1u << index.column();
  if ((checkColumns_ & bit) && (at(index.row()).checkable & bit)) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant RowStore::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // Columns without a heading are numbered from 1, as list headers are by default.
  return section < headings_.size() && !headings_[section].isNull() ? headings_[section] : QString::number(section + 1);
}

}  // namespace zol
