/*
 * Holds the rows of a list as a table model for Qt's item views. A row's texts, tags and check
 * bits are packed into a single heap block by Writer and unpacked by Reader, so the two must agree
 * on the format byte for byte. Rows stand in a vector with a movable gap, so removals close
 * together move few rows. A row gets a rising serial when it joins and later rows join only at the
 * end, so serials stay sorted; the handle table maps a handle to serials, and a binary search
 * finds the row, which spares any renumbering after a removal.
 */
#include "app/RowStore.h"

#include "platform/Memory.h"

#include <QPixmap>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>


namespace zol {

namespace {

// A block: the check bits, the counts of texts and tags, whether it holds tags kept whole, then
// each text as a number (its length and its form) and its characters, then each tag as its form
// and what that form needs.
constexpr std::size_t kHeader = 8;
// Bytes 0 to 3 hold two 16-bit words, the checkable bits and then the checked bits; these are the
// offsets of the single bytes that follow them, and byte 7 is zero.
constexpr std::size_t kTextCount = 4;
constexpr std::size_t kTagCount = 5;
constexpr std::size_t kFlags = 6;
constexpr unsigned char kHoldsVariants = 1;
// A count is stored in one byte, so cells past the 255th are dropped.
constexpr int kMostCells = 255;

// The form takes the low two bits of the text's number and the length the bits above. "abc" gives
// 3 << 2 | 1 = 13, one byte before its three characters. A null text is the number 0 and an empty
// one is 1, so the two stay apart.
enum TextForm : unsigned { kNullText = 0, kNarrowText = 1, kWideText = 2 };
enum TagForm : unsigned char { kNoTag, kNarrowTag, kWideTag, kNullTextTag, kNumberTag, kVariantTag };

// Narrow means that every character fits in one Latin-1 byte; an empty text counts as narrow.
bool isNarrow(QStringView s) {
  bool narrow = true;
  for (const QChar c : s) narrow &= c.unicode() <= 0xFF;
  return narrow;
}

// A text of digits that reads back the same from its number: no sign, no leading zero.
bool isNumber(QStringView s, qint64& value) {
  // Eighteen digits at most stay below the limit of qint64, so the sum cannot overflow. "0"
  // passes, but "007" does not: it would read back as "7".
  if (s.isEmpty() || s.size() > 18 || (s.size() > 1 && s.front() == u'0')) return false;
  qint64 v = 0;
  for (const QChar c : s) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c.unicode() - u'0');
  }
  value = v;
  return true;
}

// Writes a block, or only counts its bytes when it has none yet.
struct Writer {
  // A null `at` makes this the measuring pass. Both passes must make the same calls in the same
  // order, since the block is exactly as large as the first pass counted.
  unsigned char* at = nullptr;
  std::size_t size = kHeader;
  bool holdsVariants = false;

  void byte(unsigned v) {
    if (at) at[size] = static_cast<unsigned char>(v);
    ++size;
  }
  // Seven bits go into a byte, the lowest first, and the top bit says that more follow: 300
  // becomes 0xAC 0x02. Text lengths up to 31 fit in one byte together with their form.
  void number(quint64 v) {
    while (v >= 0x80) {
      byte(static_cast<unsigned>(v & 0x7F) | 0x80);
      v >>= 7;
    }
    byte(static_cast<unsigned>(v));
  }
  void bytes(const void* from, std::size_t n) {
    if (at) std::memcpy(at + size, from, n);
    size += n;
  }
  void characters(QStringView s, bool narrow) {
    const auto n = static_cast<std::size_t>(s.size());
    // Wide characters are copied as raw bytes, since they may start at an odd place in the block.
    if (!narrow) return bytes(s.utf16(), 2 * n);
    if (at) {
      unsigned char* to = at + size;
      for (std::size_t i = 0; i < n; ++i) to[i] = static_cast<unsigned char>(s[static_cast<qsizetype>(i)].unicode());
    }
    size += n;
  }
  void text(const QString& s) {
    if (s.isNull()) return number(kNullText);
    const bool narrow = isNarrow(s);
    number((static_cast<quint64>(s.size()) << 2) | (narrow ? kNarrowText : kWideText));
    characters(s, narrow);
  }
  void tag(const QVariant& v) {
    if (!v.isValid()) return byte(kNoTag);
    // A null variant of string type is not taken here; it goes to the form kept whole, below.
    if (v.metaType().id() == QMetaType::QString && !v.isNull()) {
      const QString& s = *static_cast<const QString*>(v.constData());
      if (s.isNull()) return byte(kNullTextTag);
      // Digits cost nine bytes whatever their count: an 18-digit handle would take 20 as a narrow
      // tag. The form byte is what tells the reader to turn the number back into text.
      if (qint64 value = 0; isNumber(s, value)) {
        byte(kNumberTag);
        return bytes(&value, sizeof value);
      }
      const bool narrow = isNarrow(s);
      byte(narrow ? kNarrowTag : kWideTag);
      number(static_cast<quint64>(s.size()));
      return characters(s, narrow);
    }
    // Any other form is kept whole: the program gives none, so it costs nothing in practice.
    byte(kVariantTag);
    holdsVariants = true;
    // Only the writing pass makes the copy; the measuring pass counts the same pointer size with a
    // null. The block owns the copy, and the flag set above makes the destructor look for it.
    QVariant* held = at ? new QVariant(v) : nullptr;
    bytes(&held, sizeof held);
  }
};

// Walks a block from front to back without knowing its end, so callers must first check the counts
// in the header and step over every text before they reach the tags.
struct Reader {
  const unsigned char* at;

  quint64 number() {
    quint64 v = 0;
    for (int shift = 0;; shift += 7) {
      const unsigned char b = *at++;
      v |= static_cast<quint64>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
  }
  static QString characters(const unsigned char* from, qsizetype n, bool narrow) {
    if (narrow) return QString::fromLatin1(reinterpret_cast<const char*>(from), n);
    QString s(n, Qt::Uninitialized);
    std::memcpy(s.data(), from, static_cast<std::size_t>(n) * 2);
    return s;
  }
  void skipText() {
    // A null text has no characters after its number, so nothing more is skipped.
    const quint64 v = number();
    at += (v & 3) == kWideText ? 2 * (v >> 2) : (v & 3) == kNarrowText ? (v >> 2) : 0;
  }
  QString text() {
    const quint64 v = number();
    const auto n = static_cast<qsizetype>(v >> 2);
    if ((v & 3) == kNullText) return {};
    QString s = characters(at, n, (v & 3) == kNarrowText);
    at += (v & 3) == kWideText ? 2 * n : n;
    return s;
  }
  void skipTag() {
    switch (*at++) {
      case kNarrowTag:
        // The right side is evaluated first, so number() has already moved `at` past the length
        // when the length is added to it.
        at += number();
        break;
      case kWideTag:
        at += 2 * number();
        break;
      case kNumberTag:
        at += sizeof(qint64);
        break;
      case kVariantTag:
        at += sizeof(QVariant*);
        break;
      // No tag and a null text consist of the form byte alone, which the switch has passed
      // already.
      default:
        break;
    }
  }
  // Copied out byte by byte because the pointer may lie at any offset in the block. `at` stays
  // where it is: the destructor needs the pointer first and steps over it afterwards.
  const QVariant* held() const {
    const QVariant* v = nullptr;
    std::memcpy(&v, at, sizeof v);
    return v;
  }
  // The tag as a text; `variant` gets the one kept whole, if it is one.
  QString tagText(const QVariant** variant) {
    // Leaves `at` at the tag's body and not behind it, so this must be the last read made with a
    // Reader.
    const unsigned char form = *at++;
    switch (form) {
      case kNarrowTag:
      case kWideTag: {
        const auto n = static_cast<qsizetype>(number());
        return characters(at, n, form == kNarrowTag);
      }
      case kNumberTag: {
        qint64 value = 0;
        std::memcpy(&value, at, sizeof value);
        return QString::number(value);
      }
      case kVariantTag:
        *variant = held();
        return {};
      default:
        return {};
    }
  }
};

quint16 word(const unsigned char* at) {
  quint16 v = 0;
  std::memcpy(&v, at, sizeof v);
  return v;
}

}  // namespace

// Goes over the cells twice, first to learn the size and then to fill a block of just that size.
// Later changes to a text or tag therefore need a new block; only the check bits can be changed in
// place.
RowCells::RowCells(const QStringList& texts, const QVariantList& tags, quint16 checkable, quint16 checked) {
  const int textCount = static_cast<int>(std::min<qsizetype>(texts.size(), kMostCells));
  const int tagCount = static_cast<int>(std::min<qsizetype>(tags.size(), kMostCells));
  Writer measure;
  for (int i = 0; i < textCount; ++i) measure.text(texts[i]);
  for (int i = 0; i < tagCount; ++i) measure.tag(tags[i]);
  block_ = static_cast<unsigned char*>(std::malloc(measure.size));
  if (!block_) throw std::bad_alloc();
  Writer write{block_};
  std::memcpy(block_, &checkable, sizeof checkable);
  std::memcpy(block_ + 2, &checked, sizeof checked);
  block_[kTextCount] = static_cast<unsigned char>(textCount);
  block_[kTagCount] = static_cast<unsigned char>(tagCount);
  // Taken from the measuring pass, which has seen all the tags by now, while the writing pass has
  // not started on them.
  block_[kFlags] = measure.holdsVariants ? kHoldsVariants : 0;
  block_[kFlags + 1] = 0;
  for (int i = 0; i < textCount; ++i) write.text(texts[i]);
  for (int i = 0; i < tagCount; ++i) write.tag(tags[i]);
}

RowCells::~RowCells() {
  if (!block_) return;
  // Without a tag kept whole there is nothing inside the block to free, so the walk is left out.
  if (block_[kFlags] & kHoldsVariants) {
    Reader read{block_ + kHeader};
    for (int i = 0; i < block_[kTextCount]; ++i) read.skipText();
    for (int i = 0; i < block_[kTagCount]; ++i) {
      if (*read.at == kVariantTag) {
        ++read.at;
        delete read.held();
        read.at += sizeof(QVariant*);
      } else {
        read.skipTag();
      }
    }
  }
  std::free(block_);
}

int RowCells::textCount() const { return block_ ? block_[kTextCount] : 0; }

int RowCells::tagCount() const { return block_ ? block_[kTagCount] : 0; }

quint16 RowCells::checkable() const { return block_ ? word(block_) : 0; }

quint16 RowCells::checked() const { return block_ ? word(block_ + 2) : 0; }

void RowCells::setChecks(quint16 checkable, quint16 checked) {
  // Cells without a block get an empty one, just the eight header bytes, so that the bits have a
  // place to go.
  if (!block_) *this = RowCells({}, {});
  std::memcpy(block_, &checkable, sizeof checkable);
  std::memcpy(block_ + 2, &checked, sizeof checked);
}

// Steps over the texts before the column, since their lengths differ and no offsets are stored. A
// column past the stored ones gives a null text, so a row may hold fewer texts than the list has
// columns.
QString RowCells::text(int column) const {
  if (column < 0 || column >= textCount()) return {};
  Reader read{block_ + kHeader};
  for (int i = 0; i < column; ++i) read.skipText();
  return read.text();
}

QString RowCells::tagText(int column) const {
  if (column < 0 || column >= tagCount()) return {};
  Reader read{block_ + kHeader};
  for (int i = 0; i < textCount(); ++i) read.skipText();
  for (int i = 0; i < column; ++i) read.skipTag();
  const QVariant* held = nullptr;
  QString text = read.tagText(&held);
  return held ? held->toString() : text;
}

QVariant RowCells::tag(int column) const {
  if (column < 0 || column >= tagCount()) return {};
  Reader read{block_ + kHeader};
  for (int i = 0; i < textCount(); ++i) read.skipText();
  for (int i = 0; i < column; ++i) read.skipTag();
  // A missing tag must come back as an invalid variant. The read below would give a null text for
  // it, which is a valid variant and what a null text tag gives.
  if (*read.at == kNoTag) return {};
  const QVariant* held = nullptr;
  QString text = read.tagText(&held);
  if (held) return *held;
  // A tag stored as a number is returned as the text of digits it came from.
  return text;
}

QStringList RowCells::texts() const {
  QStringList all;
  all.reserve(textCount());
  // With no block the count is 0, so the null reader is not used.
  Reader read{block_ ? block_ + kHeader : nullptr};
  for (int i = 0; i < textCount(); ++i) all.append(read.text());
  return all;
}

QVariantList RowCells::tags() const {
  QVariantList all;
  all.reserve(tagCount());
  for (int i = 0; i < tagCount(); ++i) all.append(tag(i));
  return all;
}

namespace {

// The current cell kept in the store's name column, whatever cell of the row was made current.
class NamedRowSelection : public QItemSelectionModel {
 public:
  explicit NamedRowSelection(RowStore* store) : QItemSelectionModel(store, store), store_(store) {}

  void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override {
    const int column = store_->nameColumn();
    // With name column 2, making cell (5, 0) current makes (5, 2) current instead. An invalid
    // index, which clears the current cell, passes unchanged.
    const bool elsewhere = index.isValid() && !index.parent().isValid() && index.column() != column;
    QItemSelectionModel::setCurrentIndex(elsewhere ? index.siblingAtColumn(column) : index, command);
  }

 private:
  RowStore* store_;
};

}  // namespace

// At most 16 columns, because a row's check bits are 16-bit words with one bit to a column.
RowStore::RowStore(int columns, QObject* parent) : QAbstractTableModel(parent), columns_(qBound(1, columns, 16)) {
  selection_ = new NamedRowSelection(this);
  connect(selection_, &QItemSelectionModel::selectionChanged, this, [this] {
    // While the model is being reset, the store holds this signal back; deleteAllRows sends its
    // own when it is done.
    if (!quiet_) emit selectionChange();
  });
}

void RowStore::addRow(const QString& firstCell) {
  std::vector<ListRow> row(1);
  row.front().cells = RowCells({firstCell}, {});
  appendRows(std::move(row));
}

ListRow RowStore::makeRow(const QImage& picture, const QStringList& cells, const QVariantList& tags) {
  ListRow row;
  if (!picture.isNull()) row.picture = pictureOf(picture);
  row.cells = RowCells(cells, tags);
  return row;
}

ListRow RowStore::makeRow(PictureWhenDrawn, const QStringList& cells, const QVariantList& tags) {
  ListRow row = makeRow(QImage(), cells, tags);
  // Marks a picture still to be asked for: rowIcon gets it from RowPictureSupply when the icon is
  // first wanted.
  row.picture = kLazy;
  return row;
}

// Moves the gap so that it starts before row `to`, shifting only the rows between its old and new
// place. With the gap at places 7 and 8, a move to 3 shifts places 3 to 6 up to 5 to 8 and leaves
// the gap at 3 and 4. Places inside the gap hold no row and must not be read.
void RowStore::moveGap(std::size_t to) {
  if (gapSize() == 0) {
    gapStart_ = gapEnd_ = to;
    return;
  }
  const auto begin = rows_.begin();
  if (to < gapStart_) {
    const std::size_t n = gapStart_ - to;
    // Source and target may overlap, so rows going up are moved from the last one back, and rows
    // going down from the first one on.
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

void RowStore::reserveRows(std::size_t rows) {
  expectRows(rows);
  // The gap's places stay where they are, so room is made for them too.
  std::size_t places = rows + gapSize();
  if (places <= rows_.capacity()) return;
  // A list that holds rows grows by halves at least: each batch that joins it would move all
  // its rows into new room otherwise.
  places = std::max(places, rows_.capacity() + rows_.capacity() / 2);
  // The new room is made by hand, so that large pages can be asked for before the first row is
  // moved into it.
  std::vector<ListRow> grown;
  grown.reserve(places);
  // A long list's room is a mapping of its own, faulted in a small page at a time as the rows
  // are moved in: most of a join's time at a million rows, unless in large pages.
  platform::preferLargePages(grown.data(), grown.capacity() * sizeof(ListRow));
  // The gap's places move along with the rows, so gapStart_ and gapEnd_ stay right.
  std::move(rows_.begin(), rows_.end(), std::back_inserter(grown));
  rowsMoved_ += rows_.size();
  rows_ = std::move(grown);
}

void RowStore::appendRows(std::vector<ListRow>&& rows) {
  // An empty batch must stop here: the range told to the views would end before it starts.
  if (rows.empty()) return;
  const int first = rowCount();
  beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
  // The gap closes at the end before the rows join there.
  moveGap(static_cast<std::size_t>(first));
  // The gap now reaches to the end of the vector, so cutting the vector at its start drops the gap
  // and no row.
  rows_.resize(gapStart_);
  gapEnd_ = gapStart_;
  const std::size_t from = rows_.size();
  // The batch's own buffer is taken only when it is at least as large, so room reserved beforehand
  // for a long fill is not given up.
  if (rows_.empty() && rows.capacity() >= rows_.capacity()) {
    // An empty list takes the rows where they are: no copy, no new room.
    rows_ = std::move(rows);
  } else {
    // Room grows by halves at least (reserveRows), so that a list filled in slices is not moved
    // per slice.
    if (const std::size_t needed = rows_.size() + rows.size(); needed > rows_.capacity()) reserveRows(needed);
    std::move(rows.begin(), rows.end(), std::back_inserter(rows_));
  }
  for (std::size_t i = from; i < rows_.size(); ++i) {
    ListRow& row = rows_[i];
    // Serials must keep rising from row to row: placeOfSerial searches by halves and relies on it.
    row.serial = ++serials_;
    if (handlesKept_) handles_.insert(row.cells.tagText(0), row.serial);
  }
  gapStart_ = gapEnd_ = rows_.size();
  endInsertRows();
}

qint32 RowStore::pictureOf(const QImage& picture) {
  // Copies of one QImage share a cache key and so share one icon; equal pictures decoded
  // separately do not.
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
  // Two caches serve here: one by row serial, which spares asking for the picture again, and one
  // by picture, which lets rows with the same picture share an icon. An icon that has dropped out
  // of both is simply asked for anew.
  if (const QIcon* read = readIcons_.object(r.serial)) return *read;
  const QImage picture = RowPictureSupply(row);
  // No picture is not remembered, so the next request for this row's icon asks the supply again.
  if (picture.isNull()) return {};
  const QIcon* shared = readPictures_.object(picture.cacheKey());
  const QIcon icon = shared ? *shared : QIcon(QPixmap::fromImage(picture));
  if (!shared) readPictures_.insert(picture.cacheKey(), new QIcon(icon));
  readIcons_.insert(r.serial, new QIcon(icon));
  return icon;
}

void RowStore::changed(int row, int column) {
  // A negative column stands for the whole row.
  emit dataChanged(index(row, column < 0 ? 0 : column), index(row, column < 0 ? columns_ - 1 : column));
}

void RowStore::forgetHandle(const ListRow& row) {
  // The old tag is the key of the entry, so this must run before the tag in column 0 is replaced.
  if (handlesKept_) handles_.remove(row.cells.tagText(0), row.serial);
}

void RowStore::removeRow(int row) { removeRun(row, row); }

// Removes rows by widening the gap over them. If rows 7 and 8 of ten go first and then row 3, the
// second call shifts four rows and clears one place, and nothing below the gap moves. Bounds
// outside the list are cut to it, and an empty range does nothing.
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
    // Entries left behind do no harm, as rowOfSerial answers -1 for a serial that has gone. Of 100
    // rows, removing 50 keeps the table (50 against 50 left), and one more drops it.
    goneHandles_ += count;
    if (goneHandles_ > static_cast<std::size_t>(rowCount())) {
      handles_.clear();
      handlesKept_ = false;
      goneHandles_ = 0;
    }
  }
  endRemoveRows();
}

// The rows must be in rising order, without duplicates and within the list: a row named twice
// would take its neighbour along. Neighbouring rows go as one run, so {2, 3, 4, 8} removes 8 and
// then 2 to 4, with two signals to the views instead of four.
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
  // The handles are all turned into rows before any row is removed, because a removal shifts row
  // numbers and may drop the table.
  keepHandles();
  QSet<int> taken;
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(handles.size()));
  for (const QString& handle : handles) {
    auto it = handles_.constFind(handle);
    if (it == handles_.constEnd()) continue;
    auto next = it;
    // Equal keys lie next to each other in the table, so a look at the next entry tells whether
    // the handle has only one.
    if (++next == handles_.constEnd() || next.key() != handle) {
      // One row shows it, as handles are made to be.
      if (const int row = rowOfSerial(it.value()); row >= 0) rows.push_back(row);
      continue;
    }
    // Rows that show the same handle go one per time it is named.
    int best = -1;
    for (; it != handles_.constEnd() && it.key() == handle; ++it) {
      const int row = rowOfSerial(it.value());
      // The topmost row not yet taken is chosen: a handle shown in rows 4 and 9 removes 4 when
      // named once and both when named twice.
      if (row >= 0 && !taken.contains(row) && (best < 0 || row < best)) best = row;
    }
    if (best < 0) continue;
    taken.insert(best);
    rows.push_back(best);
  }
  std::sort(rows.begin(), rows.end());
  // A handle shown by one row but named twice has put that row in twice.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return removeSortedRows(rows);
}

int RowStore::removeSerials(std::span<const quint32> serials) {
  std::vector<int> rows;
  rows.reserve(serials.size());
  int next = 0;
  for (const quint32 serial : serials) {
    // Given from the top down, the row is most often the one after the row found before.
    const int row = rowOfSerial(serial, next);
    // Serials whose rows have gone meanwhile are passed over, so a list of serials may be kept
    // across other removals.
    if (row < 0) continue;
    rows.push_back(row);
    next = row + 1;
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return removeSortedRows(rows);
}

// The serial counter is not set back, so a serial kept from before a refill finds no row instead
// of a wrong one.
void RowStore::deleteAllRows() {
  ++fills_;
  quiet_ = true;
  // Read before the reset, which empties the selection; listeners then hear of the change once,
  // when the store is whole again.
  const bool hadSelection = listIndex() >= 0;
  beginResetModel();
  rows_.clear();
  rows_.shrink_to_fit();
  gapStart_ = gapEnd_ = 0;
  pictures_.clear();
  // Must go together with pictures_, as it holds positions in that list.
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

void RowStore::leaveRowsToProcessEnd() {
  quiet_ = true;
  beginResetModel();
  platform::leaveToProcessEnd(rows_, handles_);
  gapStart_ = gapEnd_ = 0;
  // handles_ was handed over with the rows, so the next look-up has to build its table anew. No
  // selectionChange is sent here, unlike in deleteAllRows.
  handlesKept_ = false;
  goneHandles_ = 0;
  endResetModel();
  quiet_ = false;
}

int RowStore::rowOfSerial(quint32 serial, int near) const {
  // `near` is a guess that saves the search when it is right; a wrong or impossible one costs only
  // this test.
  if (hasRow(near) && at(near).serial == serial) return near;
  const int low = placeOfSerial(serial);
  return low < rowCount() && at(low).serial == serial ? low : -1;
}

// Gives the first row whose serial is not below the one asked for, or the row count if there is
// none. With serials 3, 5 and 9, asking for 5 gives row 1 and asking for 6 gives row 2, which
// rowOfSerial then rejects because it holds 9.
int RowStore::placeOfSerial(quint32 serial) const {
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
  return low;
}

// Builds the handle table at the first look-up by handle, so a fill that is never searched does
// not pay for one. From then on appendRows and setCellTag keep it up to date.
void RowStore::keepHandles() const {
  if (handlesKept_) return;
  handles_.clear();
  handles_.reserve(rowCount());
  for (int row = 0; row < rowCount(); ++row) handles_.insert(at(row).cells.tagText(0), at(row).serial);
  handlesKept_ = true;
  goneHandles_ = 0;
}

// Where several rows show the handle, the topmost is given; the table's own order among equal keys
// says nothing about rows.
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
  return at(row).cells.text(column);
}

void RowStore::setCell(int row, int column, const QString& text) {
  if (!hasRow(row) || column < 0 || column >= columns_) return;
  RowCells& cells = at(row).cells;
  QStringList texts = cells.texts();
  while (texts.size() <= column) texts.append(QString());
  texts[column] = text;
  // The check bits are handed on, since the new block would start without them.
  cells = RowCells(texts, cells.tags(), cells.checkable(), cells.checked());
  changed(row, column);
}

QVariant RowStore::cellTag(int row, int column) const {
  if (!hasRow(row)) return {};
  return at(row).cells.tag(column);
}

void RowStore::setCellTag(int row, int column, const QVariant& tag) {
  if (!hasRow(row) || column < 0 || column >= columns_) return;
  ListRow& r = at(row);
  if (column == 0) forgetHandle(r);
  QVariantList tags = r.cells.tags();
  while (tags.size() <= column) tags.append(QVariant());
  tags[column] = tag;
  r.cells = RowCells(r.cells.texts(), tags, r.cells.checkable(), r.cells.checked());
  // Entered under the new tag with the same serial, and only while the table stands; otherwise
  // keepHandles will read the tag from the row.
  if (column == 0 && handlesKept_) handles_.insert(tag.toString(), r.serial);
}

void RowStore::setCellCheck(int row, int column, bool ticked) {
  if (!hasRow(row) || column < 0 || column >= columns_) return;
  ListRow& r = at(row);
  const quint16 bit = static_cast<quint16>(1u << column);
  // Remembers which columns have had a check box, so that flags() can pass over the others without
  // reading the row.
  checkColumns_ |= bit;
  const quint16 checked = ticked ? r.cells.checked() | bit : r.cells.checked() & ~bit;
  // Ticking or unticking a cell also gives it a check box if it had none.
  r.cells.setChecks(r.cells.checkable() | bit, checked);
  changed(row, column);
}

bool RowStore::cellCheck(int row, int column) const {
  if (!hasRow(row) || column < 0 || column >= columns_) return false;
  const ListRow& r = at(row);
  return (r.cells.checkable() & r.cells.checked() & (1u << column)) != 0;
}

void RowStore::setRowPicture(int row, const QImage& picture) {
  if (!hasRow(row)) return;
  ListRow& r = at(row);
  // An icon supplied earlier for this row is dropped, so it cannot be found should the row need
  // its picture supplied again.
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
  // A negative row asks for the whole list to be drawn again; a cell outside the list asks for
  // nothing.
  if (row < 0) {
    emit redrawRequest(-1, 0);
  } else if (hasRow(row) && column >= 0 && column < columns_) {
    emit redrawRequest(row, column);
  }
}

void RowStore::setHeading(int column, const QString& text) {
  if (column < 0 || column >= columns_) return;
  while (headings_.size() <= column) headings_.append(QString());
  // A heading set again as it stands changes nothing: its views would lay every row out again.
  if (headings_[column] == text && !text.isNull()) return;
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
    // A row outside the list, such as -1, means that nothing is to be selected.
    selection_->clearSelection();
    return;
  }
  selection_->setCurrentIndex(index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Sent even when the row was selected already, so it is brought into view again.
  emit scrollRequest(row);
}

// Column 0 stands for the row, as the selections made here span whole rows.
bool RowStore::isRowSelected(int row) const { return hasRow(row) && selection_->isSelected(index(row, 0)); }

void RowStore::setRowSelected(int row, bool selected) {
  if (!hasRow(row)) return;
  selection_->select(index(row, 0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                        QItemSelectionModel::Rows);
}

void RowStore::setNameColumn(int column) {
  nameColumn_ = qBound(0, column, columns_ - 1);
  const QModelIndex current = selection_->currentIndex();
  // Setting the current cell again sends it through NamedRowSelection, which moves it to the new
  // name column; NoUpdate leaves the selected rows alone.
  if (current.isValid()) selection_->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

void RowStore::setCurrentRow(int row, QItemSelectionModel::SelectionFlags command) {
  if (hasRow(row)) selection_->setCurrentIndex(index(row, 0), command);
}

std::vector<int> RowStore::selectedRows() const {
  std::vector<int> rows;
  const QItemSelection chosen = selection_->selection();
  std::size_t count = 0;
  for (const QItemSelectionRange& range : chosen) count += static_cast<std::size_t>(range.height());
  rows.reserve(count);
  for (const QItemSelectionRange& range : chosen) {
    if (range.parent().isValid()) continue;
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  }
  // One range, as a long selection most often is, is in order already.
  if (chosen.size() < 2) return rows;
  // Ranges come in the order of selection and may name a row more than once: 7 to 8 followed by 2
  // gives 7, 8, 2 until sorted. The result has the form removeSortedRows needs.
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
      return row.cells.text(c);
    case Qt::AccessibleTextRole:
      if (CellShownText) {
        // An empty answer falls through to no value, so the cell offers no accessible text apart
        // from its own.
        if (QString shown = CellShownText(index.row(), c); !shown.isEmpty()) return shown;
      }
      return {};
    case Qt::DecorationRole:
      // Only column 0 bears the picture. A lazy row passes this test, so its picture is fetched
      // when a view asks for the decoration and not when the list is filled.
      if (c != 0 || row.picture == -1) return {};
      if (const QIcon icon = rowIcon(index.row()); !icon.isNull()) return icon;
      return {};
    case Qt::CheckStateRole:
      // No value at all, rather than Unchecked, keeps a view from drawing a box in a cell that has
      // none.
      if (!(row.cells.checkable() & (1u << c))) return {};
      return (row.cells.checked() & (1u << c)) ? Qt::Checked : Qt::Unchecked;
    case kTagRole:
      return row.cells.tag(c);
    default:
      return {};
  }
}

bool RowStore::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Ticks are the only change a view may make through the model; texts and tags go through setCell
  // and setCellTag.
  if (role != Qt::CheckStateRole || !index.isValid() || !hasRow(index.row())) return false;
  ListRow& row = at(index.row());
  const quint16 bit = static_cast<quint16>(1u << index.column());
  if (!(row.cells.checkable() & bit)) return false;
  // A partly checked value counts as not ticked.
  const quint16 checked = value.toInt() == Qt::Checked ? row.cells.checked() | bit : row.cells.checked() & ~bit;
  row.cells.setChecks(row.cells.checkable(), checked);
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags RowStore::flags(const QModelIndex& index) const {
  if (!index.isValid() || !hasRow(index.row())) return Qt::NoItemFlags;
  // Rows never have children: a tree view lays a long list out without asking each row.
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
  const unsigned bit = 1u << index.column();
  // The test by column comes first, as it spares most lists a look into the row's block.
  if ((checkColumns_ & bit) && (at(index.row()).cells.checkable() & bit)) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant RowStore::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // Columns without a heading are numbered from 1, as list headers are by default.
  return section < headings_.size() && !headings_[section].isNull() ? headings_[section] : QString::number(section + 1);
}

}  // namespace zol
