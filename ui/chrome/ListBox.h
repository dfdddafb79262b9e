#pragma once

#include "app/RowStore.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>

#include <bit>
#include <cstddef>
#include <functional>
#include <vector>

class QPainter;

namespace zol {

// A list of rows and columns with a text and a hidden tag in every cell and a picture per
// row, as the program's lists use them.
class ListBox : public QTreeView {
  Q_OBJECT
  // The preference store's live targets, by these names.
  Q_PROPERTY(int TextSize READ TextSize WRITE setTextSize)
  Q_PROPERTY(QString TextFont READ TextFont WRITE setTextFont)
  Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE setDefaultRowHeight)

 public:
  explicit ListBox(int columns, QWidget* parent = nullptr);

  // The rows and the selection this list shows; the engines change them there.
  RowStore& store() const { return *store_; }

  // The store's calls, for the windows' code.
  int rowCount() const { return store_->rowCount(); }
  int lastIndex() const { return store_->lastIndex(); }
  int columnCount() const { return store_->columnCount(); }
  void addRow(const QString& firstCell = QString()) { store_->addRow(firstCell); }
  ListRow makeRow(const QImage& picture, const QStringList& cells, const QVariantList& tags) {
    return store_->makeRow(picture, cells, tags);
  }
  using PictureWhenDrawn = RowStore::PictureWhenDrawn;
  ListRow makeRow(PictureWhenDrawn, const QStringList& cells, const QVariantList& tags) {
    return store_->makeRow(PictureWhenDrawn{}, cells, tags);
  }
  void appendRows(std::vector<ListRow>&& rows) { store_->appendRows(std::move(rows)); }
  void removeRow(int row) { store_->removeRow(row); }
  qint64 rowKey(int row) const { return store_->rowKey(row); }
  // The store keeps its change quiet while it empties, and tells one when a selection went.
  void deleteAllRows() { store_->deleteAllRows(); }
  quint64 fills() const { return store_->fills(); }
  QString cell(int row, int column) const { return store_->cell(row, column); }
  void setCell(int row, int column, const QString& text) { store_->setCell(row, column, text); }
  QVariant cellTag(int row, int column) const { return store_->cellTag(row, column); }
  void setCellTag(int row, int column, const QVariant& tag) { store_->setCellTag(row, column, tag); }
  void setCellCheck(int row, int column, bool ticked) { store_->setCellCheck(row, column, ticked); }
  bool cellCheck(int row, int column) const { return store_->cellCheck(row, column); }
  void setRowPicture(int row, const QImage& picture) { store_->setRowPicture(row, picture); }
  QImage rowPicture(int row) const;
  QIcon rowIcon(int row) const { return store_->rowIcon(row); }
  void setHeading(int column, const QString& text) { store_->setHeading(column, text); }
  QString heading(int column) const { return store_->heading(column); }

  // Whether the user can take the selection away (a click beside the rows, Ctrl+click on the
  // selected row); code can still clear it.
  bool RequiresSelection() const { return requiresSelection_; }
  void setRequiresSelection(bool required) { requiresSelection_ = required; }

  int listIndex() const { return store_->listIndex(); }
  // Selects the row and scrolls to it, as the view's own current row: a Shift+click then
  // extends the selection from there.
  void setListIndex(int row);
  // Selects the row where the list stands, without scrolling: a refill keeps the place the
  // user scrolled to.
  void restoreListIndex(int row);
  bool isRowSelected(int row) const { return store_->isRowSelected(row); }
  void setRowSelected(int row, bool selected) { store_->setRowSelected(row, selected); }
  void setCurrentRow(int row, QItemSelectionModel::SelectionFlags command = QItemSelectionModel::NoUpdate) {
    store_->setCurrentRow(row, command);
  }
  // The row at a point of the viewport, -1 when there is none.
  int rowAt(const QPoint& at) const;
  QRect rowRect(int row) const;
  // A long list's layout writes a table of all its rows at once, grown when the rows outgrow
  // it: new memory, which costs a fault a page to touch first. While rows come in, the list
  // keeps room for that table's next growth and makes it resident a little at a time: this
  // makes up to `most` bytes more of it resident, for code that reads rows in on the main
  // stack (the list also does so at each turn of the event loop). Rows being read are rows
  // still coming: the room stays however long the read takes before they join.
  void touchLayoutRoom(std::size_t most);
  // The room Qt's tree view makes for its table at a layout of this many rows: an item of 40
  // bytes a row behind a short header, in a block of a power of two bytes.
  static std::size_t layoutTableBytes(std::size_t rows) { return std::bit_ceil(rows * 40 + 16); }
  void doItemsLayout() override;
  // Lays the rows out now rather than on the next pass of the event loop, so that the scroll
  // range fits the rows the list has.
  void layOutNow() { executeDelayedItemsLayout(); }

  // The text size in points of the rows; 0 is the platform's default size.
  int TextSize() const { return textSize_; }
  void setTextSize(int points);
  // The typeface of the rows.
  QString TextFont() const { return textFont_; }
  void setTextFont(const QString& family);
  // The face of the headings: the list's designed one, kept when the rows' size or face changes.
  void setHeadingFont(const QFont& font);
  // A cell's drawing without the style's mark of the current row, which looks like a selection
  // on a row that is not selected.
  static QStyleOptionViewItem withoutFocusMark(QStyleOptionViewItem option) {
    option.state &= ~QStyle::State_HasFocus;
    return option;
  }
  // The height of every row in pixels; 0 or less lets the rows take their natural height.
  // A delegate that paints the rows itself should take its height from here.
  int DefaultRowHeight() const { return rowHeight_; }
  void setDefaultRowHeight(int pixels);

  // The painting hooks, called for each cell the list draws, with the painter's origin at the
  // cell's top left corner and clipped to the cell. The background painter answers whether it
  // has painted the background (false: the list's own applies); it is also called for the
  // empty rows below the last row that fill the visible height. The text painter may change
  // the colour the list draws the cell's text in, and answers whether it has drawn the text
  // itself. A selected row's body is drawn by the list before the background painter runs.
  std::function<bool(QPainter& g, QSize cell, int row, int column)> CellBackgroundPaint;
  std::function<bool(QPainter& g, QSize cell, int row, int column, QColor& fore)> CellTextPaint;
  // The height of the rows as drawn, also when the list has none.
  int rowHeight() const;

 signals:
  // The selection changed, by a click or from code.
  void change();
  // Something was dropped on the list.
  void dropObject(const QMimeData* data);

 protected:
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;

 private:
  void applyFont();
  void keepLayoutRoom();
  // No more rows are coming for now (the store says so, or none came for a while): the room
  // goes back to the system.
  void dropLayoutRoom();

  RowStore* store_ = nullptr;
  int textSize_ = 0;
  QString textFont_;
  QFont headingFont_ = platform::font(QString(), 11);
  int rowHeight_ = 0;
  bool requiresSelection_ = false;
  platform::HeapRoom layoutRoom_;
  QTimer roomTouch_;  // makes a step of the room resident at each turn
  QTimer rowsQuiet_;  // no rows have come in for a while: the room goes
};

}  // namespace zol
