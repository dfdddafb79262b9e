/*
 * Presents a ListBox to screen readers as a table of headings and cells. The list's interface
 * makes each part when it is first asked for, registers it with Qt and remembers only its id. A
 * part holds no data of its own beyond its position and, for a cell, the last tick told: each
 * question goes back to the list's model, view or header. When the model changes, modelChange
 * either drops the remembered parts or reports ticks that differ, so positions held by the parts
 * do not outlive the rows they were made for.
 */
#include "ui/chrome/AccessibleList.h"

#include "ui/chrome/ListBox.h"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace zol {

namespace {

bool headingsShown(const ListBox* list) { return list && !list->isHeaderHidden(); }

// A part of a list that has no parts of its own and is read, never written: a heading, a cell.
class ListPartAccessible : public QAccessibleInterface {
 public:
  // The list is held through a guarded pointer that turns null when the list is destroyed, so a
  // part still held by a screen reader answers as invalid instead of reaching a dead widget.
  explicit ListPartAccessible(ListBox* list) : list_(list) {}

  // A part has no QObject behind it, so Qt can find it only by the id it gets when registered.
  QObject* object() const override { return nullptr; }
  ::QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

 protected:
  QPointer<ListBox> list_;
};

// A column's heading, as the column header of its table.
class HeadingAccessible : public ListPartAccessible {
 public:
  HeadingAccessible(ListBox* list, int column) : ListPartAccessible(list), column_(column) {}

  bool isValid() const override {
    // Columns are counted under the list's root index, the same root that the cells and the table
    // use.
    return list_ && list_->model() && column_ < list_->model()->columnCount(list_->rootIndex());
  }
  QString text(QAccessible::Text t) const override {
    if (!isValid() || t != QAccessible::Name) return {};
    return list_->model()->headerData(column_, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  QRect rect() const override {
    if (!isValid() || !headingsShown(list_)) return {};
    const QHeaderView* header = list_->header();
    // The section's position already allows for sideways scrolling, so it is relative to the
    // header's viewport and only needs moving to screen coordinates.
    const QRect r(header->sectionViewportPosition(column_), 0, header->sectionSize(column_), header->height());
    return r.translated(header->viewport()->mapToGlobal(QPoint(0, 0)));
  }
  QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid() || !headingsShown(list_) || !list_->isVisible()) s.invisible = true;
    return s;
  }

 private:
  int column_;
};

// One cell, by its row and column: it reads whatever the list holds there now.
class CellAccessible : public ListPartAccessible,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface {
 public:
  // The tick at creation is the baseline for tickChanged, so a cell made already ticked reports
  // nothing until its tick differs. Working it out calls index(), which needs row_ and column_:
  // they must stay declared before tickedSeen_, since members are set in declaration order.
  CellAccessible(ListBox* list, int row, int column)
      : ListPartAccessible(list), row_(row), column_(column), tickedSeen_(isValid() && checkedNow()) {}

  // Whether the tick changed since screen readers last heard of it; they hear of it now.
  bool tickChanged() {
    // Asking also moves the baseline: after a tick goes from off to on, the first call returns
    // true and a second returns false. Call it only when the change will be announced. A cell that
    // is no longer valid counts as unticked.
    const bool now = isValid() && checkedNow();
    if (now == tickedSeen_) return false;
    tickedSeen_ = now;
    return true;
  }

  bool isValid() const override { return list_ && index().isValid(); }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    const QModelIndex at = index();
    if (t == QAccessible::Name) {
      // Text the model supplies for screen readers wins over the text drawn; an empty one falls
      // back to the drawn text.
      const QString spoken = at.data(Qt::AccessibleTextRole).toString();
      return spoken.isEmpty() ? at.data(Qt::DisplayRole).toString() : spoken;
    }
    if (t == QAccessible::Description) return at.data(Qt::AccessibleDescriptionRole).toString();
    return {};
  }

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = list_->visualRect(index());
    // An item with no area on show gives a null rectangle, not an empty one moved to some screen
    // position.
    return r.isEmpty() ? QRect() : r.translated(list_->viewport()->mapToGlobal(QPoint(0, 0)));
  }

  QAccessible::Role role() const override { return QAccessible::Cell; }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    const QModelIndex at = index();
    // Both rectangles are in screen coordinates, so they can be compared. A cell with a null
    // rectangle meets nothing and is therefore offscreen.
    const QRect shown(list_->viewport()->mapToGlobal(QPoint(0, 0)), list_->viewport()->size());
    if (!list_->isVisible()) s.invisible = true;
    if (!shown.intersects(rect())) s.offscreen = true;
    const Qt::ItemFlags flags = at.flags();
    if (flags & Qt::ItemIsSelectable) {
      s.selectable = true;
      s.focusable = true;
      if (list_->selectionMode() != QAbstractItemView::SingleSelection) s.multiSelectable = true;
    }
    if (list_->selectionModel()->isSelected(at)) s.selected = true;
    // The comparison includes the column, so at most one cell of the current row is focused, and
    // only while the list itself has the keyboard.
    if (list_->currentIndex() == at) s.focused = list_->hasFocus();
    if (!(flags & Qt::ItemIsEnabled) || !list_->isEnabled()) s.disabled = true;
    if (ticked()) {
      s.checkable = true;
      // A partly checked box reads as not checked, and doAction then turns it to checked.
      s.checked = at.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast must name the exact base: the result travels as a bare void pointer, and with
    // several bases each one sits at a different address in the object.
    if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  bool isSelected() const override { return isValid() && list_->selectionModel()->isSelected(index()); }
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    QAccessibleInterface* list = table();
    if (!isValid() || !headingsShown(list_) || !list) return {};
    // Headings are the first children of the table, so a heading's child number equals its column.
    QAccessibleInterface* heading = list->child(column_);
    return heading ? QList<QAccessibleInterface*>{heading} : QList<QAccessibleInterface*>{};
  }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return column_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

  // One action name serves both kinds of cell: doAction flips the tick in a tick box and selects
  // or unselects the whole row from any other cell.
  QStringList actionNames() const override {
    if (!isValid() || !list_->isEnabled()) return {};
    return {toggleAction()};
  }

  void doAction(const QString& name) override {
    if (name != toggleAction() || !isValid() || !list_->isEnabled()) return;
    const QModelIndex at = index();
    if (ticked()) {
      // As a click on the box: the model takes the other state.
      const bool on = at.data(Qt::CheckStateRole).toInt() == Qt::Checked;
      // The change goes through the model, which may refuse it; tickedSeen_ is left alone here so
      // that modelChange still finds the difference and announces it.
      list_->model()->setData(at, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
      return;
    }
    if (QAccessibleInterface* list = table(); list && list->tableInterface()) {
      if (isSelected()) {
        // The table's own methods are used so that their rules on selection mode and required
        // selection hold here too.
        list->tableInterface()->unselectRow(row_);
      } else {
        list->tableInterface()->selectRow(row_);
      }
    }
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QModelIndex index() const {
    if (!list_ || !list_->model()) return {};
    // The index is looked up afresh on each call and never stored, since a plain QModelIndex goes
    // stale when the model changes. A position past the end gives an invalid index, which is what
    // isValid tests.
    return list_->model()->index(row_, column_, list_->rootIndex());
  }
  // The cell is a tick box that the user can tick.
  bool ticked() const {
    const QModelIndex at = index();
    // The flag alone is not enough: without a check state in the model, the cell is treated as
    // ordinary text.
    return (at.flags() & Qt::ItemIsUserCheckable) && at.data(Qt::CheckStateRole).isValid();
  }
  bool checkedNow() const { return ticked() && index().data(Qt::CheckStateRole).toInt() == Qt::Checked; }

  int row_;
  int column_;
  bool tickedSeen_;
};

// The table itself, which owns the bookkeeping for its parts. Its rows are those directly under
// the list's root index.
class ListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit ListAccessible(ListBox* list) : QAccessibleWidget(list, QAccessible::Table) {}
  // The parts are registered with Qt separately and would stay registered after the table is gone.
  ~ListAccessible() override { forgetCells(); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // The view names a row in its events by child number, counting a row of headings first
  // whether the headings show or not: child n of a list with c columns is heading n when
  // n < c, else the cell (n / c - 1, n % c).
  int childCount() const override { return (rowCount() + 1) * columnCount(); }
  // With 3 columns, child 2 is heading 2, and child 7 is the cell at row 7 / 3 - 1 = 1, column 7 %
  // 3 = 1. With 4 rows there are (4 + 1) * 3 = 15 children, numbered 0 to 14.
  QAccessibleInterface* child(int i) const override {
    const int columns = columnCount();
    if (columns == 0 || i < 0 || i >= childCount()) return nullptr;
    if (i < columns) return headingAt(i);
    return cellAt(i / columns - 1, i % columns);
  }
  // The reverse of child(): with 3 columns, the cell at row 1, column 1 gives (1 + 1) * 3 + 1 = 7.
  // A heading is matched by identity among those already made, while a cell is asked for its own
  // row and column.
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    if (child->role() == QAccessible::ColumnHeader) {
      for (const auto& [column, id] : headings_) {
        if (QAccessible::accessibleInterface(id) == child) return column;
      }
      return -1;
    }
    if (child->role() != QAccessible::Cell) return -1;
    auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    return cell ? (cell->rowIndex() + 1) * columnCount() + cell->columnIndex() : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // The point arrives in screen coordinates, but indexAt expects them relative to the viewport.
    const QModelIndex at = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? cellAt(at.row(), at.column()) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const QModelIndex at = list()->currentIndex();
    return at.isValid() && list()->hasFocus() ? cellAt(at.row(), at.column()) : nullptr;
  }

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  // Repeated calls give the same interface for a position, so its id stays steady for a screen
  // reader. The id is looked up each time because the interface may have been deleted since; then
  // a new one takes its place in the map.
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
    const auto key = std::make_pair(row, column);
    if (const auto it = cells_.find(key); it != cells_.end()) {
      if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second)) return known;
    }
    auto* cell = new CellAccessible(list(), row, column);
    // Registering hands the cell to Qt, which owns it from here; it must be removed through its
    // id, not with delete.
    cells_[key] = QAccessible::registerAccessibleInterface(cell);
    return cell;
  }
  QAccessibleInterface* headingAt(int column) const {
    if (column < 0 || column >= columnCount()) return nullptr;
    if (const auto it = headings_.find(column); it != headings_.end()) {
      if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second)) return known;
    }
    auto* heading = new HeadingAccessible(list(), column);
    headings_[column] = QAccessible::registerAccessibleInterface(heading);
    return heading;
  }
  // Selection is counted by whole rows: 2 selected rows of 3 columns make 6 cells.
  int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (int row : selectedRows()) {
      for (int column = 0; column < columnCount(); ++column) cells << cellAt(row, column);
    }
    return cells;
  }
  QString columnDescription(int column) const override {
    return list()->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
  int columnCount() const override { return list()->model() ? list()->model()->columnCount(list()->rootIndex()) : 0; }
  int rowCount() const override { return list()->model() ? list()->model()->rowCount(list()->rootIndex()) : 0; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override {
    QList<int> rows;
    for (const QModelIndex& at : list()->selectionModel()->selectedRows()) rows << at.row();
    // The selection model promises no order, so the rows are sorted to be read from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int row) const override {
    return list()->selectionModel()->isRowSelected(row, list()->rootIndex());
  }
  bool selectRow(int row) override {
    const QModelIndex at = list()->model()->index(row, 0, list()->rootIndex());
    if (!at.isValid() || list()->selectionMode() == QAbstractItemView::NoSelection) return false;
    // The selection model does not enforce the view's single-selection mode, so the old row is
    // cleared first. In the other modes the row is added to what is already selected.
    if (list()->selectionMode() == QAbstractItemView::SingleSelection) list()->clearSelection();
    list()->selectionModel()->select(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
  }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int row) override {
    const QModelIndex at = list()->model()->index(row, 0, list()->rootIndex());
    // A list that requires a selection refuses this for any row, however many are selected.
    if (!at.isValid() || list()->RequiresSelection()) return false;
    list()->selectionModel()->select(at, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
  }
  bool unselectColumn(int) override { return false; }
  // The cells read by row and column: rows that went take their cells with them. A cell whose
  // data changed stays, and a tick that changed in it is told, as a reader hears a check box.
  void modelChange(QAccessibleTableModelChangeEvent* event) override {
    // Rows or columns may have moved, and a kept cell would then speak for another row at its old
    // number. All parts are dropped, headings included, and made again when next asked for.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) {
      forgetCells();
      return;
    }
    // A negative bound is open: first -1 and last 4 take in everything up to 4, and -1 for both
    // takes in everything.
    const auto inside = [](int at, int first, int last) {
      return (first < 0 || at >= first) && (last < 0 || at <= last);
    };
    // The ids are gathered first and told afterwards, because telling can call back into this
    // table and change cells_ during the loop.
    std::vector<QAccessible::Id> changed;
    for (const auto& [key, id] : cells_) {
      if (!inside(key.first, event->firstRow(), event->lastRow()) ||
          !inside(key.second, event->firstColumn(), event->lastColumn())) {
        continue;
      }
      // The cast relies on cellAt being the one place that fills cells_, with CellAccessible
      // objects only.
      auto* cell = static_cast<CellAccessible*>(QAccessible::accessibleInterface(id));
      if (cell && cell->tickChanged()) changed.push_back(id);
    }
    for (const QAccessible::Id id : changed) {
      QAccessibleInterface* cell = QAccessible::accessibleInterface(id);
      // An earlier announcement may have led to this cell being dropped.
      if (!cell) continue;
      QAccessible::State states;
      // This marks which state changed, not its new value: it is true for an unticked box as well,
      // and the reader asks state() for the result.
      states.checked = true;
      QAccessibleStateChangeEvent told(cell, states);
      QAccessible::updateAccessibility(&told);
    }
  }

 private:
  ListBox* list() const { return static_cast<ListBox*>(widget()); }
  void forgetCells() {
    for (const auto& [key, id] : cells_) {
      // Qt may already have dropped a part, so each id is checked before it is deleted.
      if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
    }
    cells_.clear();
    for (const auto& [column, id] : headings_) {
      if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
    }
    headings_.clear();
  }

  // Mutable because the const lookups fill them as parts are asked for. They hold ids rather than
  // pointers, so a deleted part is noticed instead of used.
  mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
  mutable std::map<int, QAccessible::Id> headings_;
};

}  // namespace

// The accessibility factory passes the new object on to Qt, which then owns it.
QAccessibleInterface* accessibleList(ListBox* list) { return new ListAccessible(list); }

}  // namespace zol
