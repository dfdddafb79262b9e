#pragma once

#include "app/RowStore.h"
#include "platform/Fonts.h"

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QStyleOptionViewItem>
#include <QTreeView>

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
  // Lays the rows out now rather than on the next pass of the event loop, so that the scroll
  // range fits the rows the list has. Rows appended to a list laid out are laid out as they
  // join (on the Qt it was built against), so this has nothing left to do after them.
  void layOutNow() { executeDelayedItemsLayout(); }
  // The Qt version running, as qVersion() gives it: the list lays out rows that join it itself
  // only on the Qt it was built against, whose private layout table it writes; on any other it
  // leaves them to the view. Tests hand another version.
  void setRunningQt(const char* version);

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
  // The rows every layout of the whole list has gone through so far: what the tests count as
  // the work a change of the rows cost the list.
  quint64 rowsLaidOut() const { return rowsLaidOut_; }

 signals:
  // The selection changed, by a click or from code.
  void change();
  // Something was dropped on the list.
  void dropObject(const QMimeData* data);

 protected:
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
  void doItemsLayout() override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;

 private:
  void applyFont();
  // Lays out rows appended below the rows laid out, where nothing else of the layout changes;
  // false where the whole list has to be laid out again.
  bool layOutAppended(const QModelIndex& parent, int start, int end);
  // Makes room in the layout for this many rows in all, where a fill or a batch knows them.
  void expectRows(std::size_t rows);
  // Whether rows about to go from a list laid out can leave the layout where they stand, the
  // rows below them moved up, rather than have the whole list laid out again.
  bool removableInPlace(const QModelIndex& parent, int start, int end) const;
  // Rows gone from the store: out of the layout in place where rowsAboutToBeRemoved found
  // that they could go so, else the tree view's own way.
  void removedRows(const QModelIndex& parent, int first, int last);
  void layOutRemoved(int first, int last);

  RowStore* store_ = nullptr;
  bool ownLayout_ = false;  // running on the Qt this was built against
  int textSize_ = 0;
  QString textFont_;
  QFont headingFont_ = platform::font(QString(), 11);
  int rowHeight_ = 0;
  bool requiresSelection_ = false;
  quint64 rowsLaidOut_ = 0;
  // The rows announced to go in place, first and last; -1 when none are.
  int removingFirst_ = -1;
  int removingLast_ = -1;
  // The rows moved up by removals in place since the event loop's last turn: past the list's
  // length, a whole layout costs less than moving them again.
  qsizetype movedInPlace_ = 0;
};

}  // namespace zol
