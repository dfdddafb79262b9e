#include "ui/chrome/ListBox.h"

#include "platform/Fonts.h"
#include "platform/Memory.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGlyphRun>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QtWidgets/private/qtreeview_p.h>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace zol {

namespace {
// Lays out a cell's text in lines of the given width, as the style does: the size it takes.
QSizeF layOutLines(QTextLayout& layout, int lineWidth, int maxHeight = -1, int* lastVisibleLine = nullptr) {
  if (lastVisibleLine) *lastVisibleLine = -1;
  qreal height = 0;
  qreal widthUsed = 0;
  layout.beginLayout();
  for (int i = 0;; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(lineWidth);
    line.setPosition(QPointF(0, height));
    height += line.height();
    widthUsed = qMax(widthUsed, line.naturalTextWidth());
    if (maxHeight > 0 && lastVisibleLine && height + line.height() > maxHeight) {
      const QTextLine next = layout.createLine();
      *lastVisibleLine = next.isValid() ? i : -1;
      break;
    }
  }
  layout.endLayout();
  return {widthUsed, height};
}

// The cells' texts laid out once, elided and placed as the style places them, and drawn from
// here at every paint: the style's own drawing lays each text out three times a paint, which
// made a repaint of a full list cost more than storing its rows.
class LaidTexts {
 public:
  // Whether the style's drawing of this cell's text is one this cache repeats exactly: one line,
  // no wrapping, the text rectangle independent of the text, a style without style sheet rules.
  static bool repeats(const QStyleOptionViewItem& o, const QStyle* style) {
    if (o.text.isEmpty() || !o.showDecorationSelected || o.features.testFlag(QStyleOptionViewItem::WrapText) ||
        o.state.testFlag(QStyle::State_Editing) || style->inherits("QStyleSheetStyle")) {
      return false;
    }
    return std::none_of(o.text.begin(), o.text.end(), [](QChar c) {
      return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
             c == QChar(0x9C);
    });
  }

  // Draws the text in the rectangle the style gives it, in the painter's pen.
  void draw(QPainter* p, const QStyleOptionViewItem& o, const QRect& textRect) {
    if (o.font != font_) {
      entries_.clear();
      font_ = o.font;
    }
    Key key{o.text, textRect.size(), int(o.displayAlignment), int(o.direction), int(o.textElideMode)};
    auto found = entries_.find(key);
    if (found == entries_.end()) {
      if (entries_.size() >= kMostEntries) entries_.clear();
      found = entries_.emplace(std::move(key), layOut(o, textRect.size())).first;
    }
    // Its glyphs, placed once: a repaint only puts them where the layout would draw them.
    const QPointF at(textRect.x(), textRect.y() + found->second.top);
    for (const QGlyphRun& run : found->second.runs) p->drawGlyphRun(at, run);
  }

 private:
  static constexpr std::size_t kMostEntries = 4096;

  struct Key {
    QString text;
    QSize room;
    int alignment;
    int direction;
    int elide;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return qHashMulti(0, k.text, k.room.width(), k.room.height(), k.alignment, k.direction, k.elide);
    }
  };
  struct Entry {
    QList<QGlyphRun> runs;
    int top = 0;  // of the first line, from the text rectangle's top
  };

  Entry layOut(const QStyleOptionViewItem& o, QSize room) const {
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(o.direction);
    option.setAlignment(QStyle::visualAlignment(o.direction, o.displayAlignment));
    const QRect rect(QPoint(0, 0), room);
    // The whole text first: where it stands, and whether it is cut.
    QTextLayout whole(o.text, o.font);
    whole.setTextOption(option);
    int lastVisible = -1;
    const bool centred = o.displayAlignment.testFlag(Qt::AlignVCenter);
    layOutLines(whole, room.width(), centred ? room.height() : -1, &lastVisible);
    const QRect placed =
        QStyle::alignedRect(Qt::LayoutDirectionAuto, o.displayAlignment, whole.boundingRect().size().toSize(), rect);
    QString shown;
    qreal height = 0;
    const int lines = whole.lineCount();
    for (int i = 0; i < lines; ++i) {
      const QTextLine line = whole.lineAt(i);
      height += line.height();
      if (height + placed.top() <= rect.top()) {
        if (i == lastVisible) break;
        continue;
      }
      const bool cut = line.naturalTextWidth() > room.width();
      bool cutLast = lastVisible == i;
      if (!cut && i + 1 < lines) {
        const int nextHeight = int(height + whole.lineAt(i + 1).height() / 2);
        if (nextHeight + placed.top() > rect.height() + rect.top()) cutLast = true;
      }
      QString part = whole.text().mid(line.textStart(), line.textLength());
      if (cut || cutLast) {
        if (cutLast) {
          if (part.endsWith(QChar::LineSeparator)) part.chop(1);
          part += QChar(0x2026);
        }
        shown += QFontMetrics(o.font).elidedText(part, o.textElideMode, room.width());
        if (i < lines - 1 && !shown.endsWith(QChar::LineSeparator)) shown += QChar::LineSeparator;
      } else {
        shown += part;
      }
      if (height + placed.top() >= rect.bottom() || (lastVisible >= 0 && lastVisible == i)) break;
    }
    QTextLayout layout(shown, o.font);
    layout.setTextOption(option);
    layOutLines(layout, room.width());
    return {layout.glyphRuns(), placed.top()};
  }

  QFont font_;
  std::unordered_map<Key, Entry, KeyHash> entries_;
};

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
    if (!LaidTexts::repeats(o, style)) {
      style->drawControl(QStyle::CE_ItemViewItem, &o, p, widget);
      return;
    }
    // The style draws the rest; the text goes where it would have drawn it, clipped to the cell.
    QStyleOptionViewItem textless = o;
    textless.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &textless, p, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect =
        style->subElementRect(QStyle::SE_ItemViewItemText, &textless, widget).adjusted(margin, 0, -margin, 0);
    p->save();
    p->setClipRect(o.rect);
    p->setPen(fore);
    texts_.draw(p, o, textRect);
    p->restore();
  }

 private:
  ListBox* list_;
  mutable LaidTexts texts_;
};
}  // namespace

ListBox::ListBox(int columns, QWidget* parent) : QTreeView(parent) {
  setRunningQt(qVersion());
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
  connect(store_, &RowStore::rowsExpected, this, &ListBox::expectRows);
  // The tree view lays every row out again after any removal: removals come here instead.
  disconnect(store_, SIGNAL(rowsRemoved(QModelIndex, int, int)), this, nullptr);
  connect(store_, &RowStore::rowsRemoved, this, &ListBox::removedRows);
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

void ListBox::setRunningQt(const char* version) {
  // The private classes' symbols carry Qt's major version alone, so any Qt 6 loads this code:
  // their layout is known only for the release it was built against.
  ownLayout_ = qstrcmp(version, QT_VERSION_STR) == 0;
}

void ListBox::rowsInserted(const QModelIndex& parent, int start, int end) {
  if (layOutAppended(parent, start, end)) {
    QAbstractItemView::rowsInserted(parent, start, end);
  } else {
    QTreeView::rowsInserted(parent, start, end);
  }
}

namespace {
// The tree view's own layout state: its table of laid-out rows, one item a row. Qt keeps the
// type information of its private classes to itself, which the undefined-behaviour sanitizer's
// check of dynamic types needs: code that reaches them goes without that check.
#define ZOL_TREE_PRIVATE __attribute__((no_sanitize("vptr")))
ZOL_TREE_PRIVATE QTreeViewPrivate& treeOf(QTreeView* view) {
  return *static_cast<QTreeViewPrivate*>(QObjectPrivate::get(view));
}
}  // namespace

ZOL_TREE_PRIVATE bool ListBox::layOutAppended(const QModelIndex& parent, int start, int end) {
  // The tree view lays every row out again after rows join at the top level, which at a
  // million rows holds the window for a tenth of a second and more: rows that join below the
  // rows laid out get their items here, as that layout would make them, and the rest stands.
  if (!ownLayout_) return false;
  QTreeViewPrivate& d = treeOf(this);
  if (parent.isValid() || rootIndex().isValid() || d.delayedPendingLayout || start == 0 ||
      start != d.viewItems.size() || end < start || !d.hiddenIndexes.isEmpty() || !d.spanningIndexes.isEmpty() ||
      !d.expandedIndexes.isEmpty() || d.viewItems.constLast().parentItem != -1) {
    return false;
  }
  d.viewItems.last().hasMoreSiblings = true;
  // Grown by doublings where no room was made for the rows beforehand.
  d.viewItems.resize(qsizetype(end) + 1);
  for (int row = start; row <= end; ++row) {
    QTreeViewItem& item = d.viewItems[row];
    item.index = store_->index(row, 0);
    item.hasMoreSiblings = row < end;
  }
  // The scroll range takes the rows in; only rows that join within sight are painted.
  updateGeometries();
  const int lastShown = d.lastVisibleItem();
  if (lastShown < 0 || lastShown >= start - 1) viewport()->update();
  return true;
}

ZOL_TREE_PRIVATE bool ListBox::removableInPlace(const QModelIndex& parent, int start, int end) const {
  if (!ownLayout_) return false;
  QTreeViewPrivate& d = treeOf(const_cast<ListBox*>(this));
  if (parent.isValid() || rootIndex().isValid() || d.delayedPendingLayout || start < 0 || end < start ||
      d.viewItems.size() != store_->rowCount() || !d.hiddenIndexes.isEmpty() || !d.spanningIndexes.isEmpty() ||
      !d.expandedIndexes.isEmpty() || d.viewItems.constLast().parentItem != -1) {
    return false;
  }
  // Rows moved up many times over before a turn cost more than one layout of them all.
  return movedInPlace_ + (d.viewItems.size() - end) <= d.viewItems.size();
}

void ListBox::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  if (!removableInPlace(parent, start, end)) {
    removingFirst_ = removingLast_ = -1;
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
    return;
  }
  removingFirst_ = start;
  removingLast_ = end;
  // The current row and the editors move off the rows that go, the layout still whole.
  QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void ListBox::removedRows(const QModelIndex& parent, int first, int last) {
  const bool inPlace = !parent.isValid() && first == removingFirst_ && last == removingLast_;
  removingFirst_ = removingLast_ = -1;
  if (inPlace) {
    layOutRemoved(first, last);
  } else {
    QTreeView::rowsRemoved(parent, first, last);
  }
}

ZOL_TREE_PRIVATE void ListBox::layOutRemoved(int first, int last) {
  // The items of the rows that went leave the table; the rows below keep their items, each
  // given its row's new number. Nothing else of the layout changes in a list of rows alone.
  QTreeViewPrivate& d = treeOf(this);
  if (movedInPlace_ == 0) QTimer::singleShot(0, this, [this] { movedInPlace_ = 0; });
  d.viewItems.remove(first, qsizetype(last) - first + 1);
  movedInPlace_ += d.viewItems.size() - first;
  for (qsizetype row = first; row < d.viewItems.size(); ++row) d.viewItems[row].index = store_->index(int(row), 0);
  if (!d.viewItems.isEmpty()) d.viewItems.last().hasMoreSiblings = false;
  if (d.lastViewedItem >= d.viewItems.size()) d.lastViewedItem = 0;
  d._q_rowsRemoved(QModelIndex(), first, last);
  updateGeometries();
  viewport()->update();
}

void ListBox::doItemsLayout() {
  rowsLaidOut_ += quint64(store_->rowCount());
  QTreeView::doItemsLayout();
}

ZOL_TREE_PRIVATE void ListBox::expectRows(std::size_t rows) {
  if (!ownLayout_) return;
  QTreeViewPrivate& d = treeOf(this);
  // A number past what the list can show is no number of rows the layout can make room for.
  if (rows > std::size_t(std::numeric_limits<int>::max()) || qsizetype(rows) <= d.viewItems.capacity()) return;
  // Room made now for a layout that holds rows copies them all into it, where the layout's own
  // growth as rows join moves its block whole: a batch would cost the rows it joins.
  if (!d.viewItems.isEmpty()) return;
  if (!platform::roomFor(rows * sizeof(QTreeViewItem))) return;
  d.viewItems.reserve(qsizetype(rows));
}

void ListBox::setListIndex(int row) {
  if (row < 0 || row >= rowCount()) {
    clearSelection();
    return;
  }
  setCurrentIndex(store_->index(row, store_->nameColumn()));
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
