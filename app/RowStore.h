#pragma once

#include <QAbstractTableModel>
#include <QCache>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QList>
#include <QMultiHash>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace zol {

// The cells of one row in one block of memory: the texts side by side with their lengths (one
// byte a character where every character fits in one, else two), the hidden tags in the forms
// the program gives them (a text, a handle of digits as its number, nothing), and which cells are
// check boxes. Any other tag is kept whole beside them. A row of two short cells so costs one
// small block instead of a list, a variant and a text block per cell.
class RowCells {
 public:
  RowCells() = default;
  RowCells(const QStringList& texts, const QVariantList& tags, quint16 checkable = 0, quint16 checked = 0);
  RowCells(RowCells&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  RowCells& operator=(RowCells&& other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  RowCells(const RowCells&) = delete;
  RowCells& operator=(const RowCells&) = delete;
  ~RowCells();

  int textCount() const;
  int tagCount() const;
  // A column past the last gives a null text and an invalid tag, as lists do.
  QString text(int column) const;
  QVariant tag(int column) const;
  // The tag as a text, without making a variant of the common forms.
  QString tagText(int column) const;
  QStringList texts() const;
  QVariantList tags() const;
  quint16 checkable() const;
  quint16 checked() const;
  // Sets the check bits in place; a row without cells gets an empty block to hold them.
  void setChecks(quint16 checkable, quint16 checked);

 private:
  unsigned char* block_ = nullptr;
};

// One row of a list as the list keeps it: its cells, its picture and its numbers.
struct ListRow {
  RowCells cells;
  qint64 key = 0;       // where its owner finds what the row shows
  quint32 serial = 0;   // the row's own number while it is in the list
  qint32 picture = -1;  // in the list's table of pictures; -1: none
};

// The rows of one shown list and their selection: what the engines change and the list
// widget views. Rows are only appended or removed, never moved, so their serials rise from
// the top down; a row is found by its record's handle (its first cell's tag).
class RowStore : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit RowStore(int columns, QObject* parent = nullptr);

  int rowCount() const { return static_cast<int>(rows_.size() - gapSize()); }
  int lastIndex() const { return rowCount() - 1; }
  int columnCount() const { return columns_; }
  void addRow(const QString& firstCell = QString());
  // A row made apart from the list: its cells' texts and tags and its picture. appendRows adds
  // such rows together, so that a long batch costs the list one layout, not one per row.
  ListRow makeRow(const QImage& picture, const QStringList& cells, const QVariantList& tags);
  // A row whose picture is asked of RowPictureSupply when the row is drawn.
  struct PictureWhenDrawn {};
  ListRow makeRow(PictureWhenDrawn, const QStringList& cells, const QVariantList& tags);
  void appendRows(std::vector<ListRow>&& rows);
  // Makes room for this many rows in all at once, where their number is known beforehand, so
  // that the rows appended up to it never move the list into new memory; views are told too.
  void reserveRows(std::size_t rows);
  void removeRow(int row);
  // Removes the rows from first to last as one change.
  void removeRun(int first, int last);
  // Removes the rows that show these handles, each run of neighbours as one change; answers
  // how many went. Rows of other records stay, wherever the list now stands.
  int removeHandles(const QStringList& handles);
  // The row's own number while it is in the list; 0 when there is no such row.
  quint32 rowSerial(int row) const { return hasRow(row) ? at(row).serial : 0; }
  // Removes the rows that still carry these serials, given from the top down, each run of
  // neighbours as one change; answers how many went. Rows gone already are passed over.
  int removeSerials(std::span<const quint32> serials);
  // The row that carries the serial, -1 when it has gone; the row `near` is looked at first.
  int rowOfSerial(quint32 serial, int near = -1) const;
  // Where the row of that serial stands, or stood: the first row whose serial is not below it
  // (rowCount() when none is).
  int placeOfSerial(quint32 serial) const;
  qint64 rowKey(int row) const { return hasRow(row) ? at(row).key : 0; }
  void deleteAllRows();
  // The program ends: the rows go as deleteAllRows takes them, but what they hold is left to the
  // process's end, which gives it back at once, where freeing a million rows one by one holds
  // the end up.
  void leaveRowsToProcessEnd();
  // This many rows in all are on their way (a fill or a batch knows their number): views make
  // their room for them once, rather than grow it as the rows join.
  void expectRows(std::size_t rows) { emit rowsExpected(rows); }
  // Counts the times the list was emptied to be filled afresh.
  quint64 fills() const { return fills_; }
  // The rows moved into new room so far, as the list grew: what the tests count as the work a
  // batch cost the list.
  quint64 rowsMoved() const { return rowsMoved_; }
  // The first row whose first cell's tag is the handle, -1 when none.
  int rowOfHandle(const QString& handle) const;

  QString cell(int row, int column) const;
  void setCell(int row, int column, const QString& text);
  QVariant cellTag(int row, int column) const;
  void setCellTag(int row, int column, const QVariant& tag);
  // Makes the cell a check box that the user can tick, ticked or not.
  void setCellCheck(int row, int column, bool ticked);
  // Whether the cell is a ticked check box.
  bool cellCheck(int row, int column) const;
  void setRowPicture(int row, const QImage& picture);
  QImage rowPicture(int row, QSize size = QSize(16, 16)) const;
  // The icon the row shows; rows that show the same picture share one icon.
  QIcon rowIcon(int row) const;
  // Asks the views to draw a cell again, or the whole list (row -1): what they draw beside
  // the rows' data (a download's bar) has changed.
  void redraw(int row = -1, int column = 0);
  void setHeading(int column, const QString& text);
  QString heading(int column) const;

  // Gives the picture of a row made with PictureWhenDrawn. The pictures read are kept for a
  // bounded number of rows, so that a long list costs the pictures on screen, not one per row.
  std::function<QImage(int row)> RowPictureSupply;

  // What a cell shows beyond its text (a download's bar with its text), as screen readers are
  // to read it; an empty answer leaves the cell's text.
  std::function<QString(int row, int column)> CellShownText;

  // The selection, which the list widget shows and changes.
  QItemSelectionModel* selection() const { return selection_; }
  // The column whose cell stands for its row: the current cell, the one screen readers are
  // on, is always in it, wherever a row was clicked or however it was reached. Column 0 unless
  // set (a list whose first column holds only a picture names its rows in another).
  int nameColumn() const { return nameColumn_; }
  void setNameColumn(int column);
  // The first selected row from the top, -1 when none; a row outside the list selects nothing.
  int listIndex() const;
  // Selects the row alone, makes it the current row and asks the view to scroll to it.
  void setListIndex(int row);
  bool isRowSelected(int row) const;
  // Adds the row to the selection or takes it out, leaving the other rows as they are.
  void setRowSelected(int row, bool selected);
  // Moves the current row without changing the selection, or with the given change.
  void setCurrentRow(int row, QItemSelectionModel::SelectionFlags command = QItemSelectionModel::NoUpdate);
  // The selected rows from the top.
  std::vector<int> selectedRows() const;

  // The model as views read it.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rowCount(); }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : columns_; }
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  static constexpr int kTagRole = Qt::UserRole + 1;

 signals:
  // The selection changed, by a click or from code; quiet while the list is emptied.
  void selectionChange();
  // Code selected the row: a view shows it.
  void scrollRequest(int row);
  // Something drawn over a cell, or over the list when the row is -1, changed.
  void redrawRequest(int row, int column);
  // See expectRows().
  void rowsExpected(std::size_t rows);

 private:
  static constexpr qint32 kLazy = -2;
  // How many rows keep the pictures read for them.
  static constexpr int kReadPictures = 2048;
  bool hasRow(int row) const { return row >= 0 && row < rowCount(); }
  // The rows lie in one vector with a gap at the last place rows were removed, so that a run
  // of removals from the same place moves each row once, not once per removal.
  std::size_t gapSize() const { return gapEnd_ - gapStart_; }
  std::size_t place(int row) const {
    const auto r = static_cast<std::size_t>(row);
    return r < gapStart_ ? r : r + gapSize();
  }
  ListRow& at(int row) { return rows_[place(row)]; }
  const ListRow& at(int row) const { return rows_[place(row)]; }
  void moveGap(std::size_t to);
  // The index of a picture in the table; rows that show the same picture share one entry.
  qint32 pictureOf(const QImage& picture);
  void changed(int row, int column = -1);
  void forgetHandle(const ListRow& row);
  // Removes the rows, sorted and distinct, from the bottom up in runs of neighbours.
  int removeSortedRows(const std::vector<int>& rows);
  // Makes handles_ at the first look-up by handle; the changes of rows keep it from then on.
  void keepHandles() const;

  int columns_ = 1;
  // The columns any row was ever given a check box in: a view asks every row's flags when it
  // lays a long list out, and most lists have none.
  quint16 checkColumns_ = 0;
  std::vector<ListRow> rows_;
  std::size_t gapStart_ = 0;
  std::size_t gapEnd_ = 0;
  quint32 serials_ = 0;
  QStringList headings_;
  QList<QIcon> pictures_;
  QHash<qint64, qint32> pictureIndex_;
  // The icons read for rows with a picture read when drawn, by the row's serial and by the
  // picture's own key (rows that show one picture share one icon).
  mutable QCache<quint32, QIcon> readIcons_{kReadPictures};
  mutable QCache<qint64, QIcon> readPictures_{kReadPictures};
  // The rows' serials by handle, made at the first look-up and kept from then on. Removed
  // rows leave their entries behind (a look-up passes over serials gone), counted in
  // goneHandles_, until they outnumber the rows and the table is made afresh.
  mutable QMultiHash<QString, quint32> handles_;
  mutable bool handlesKept_ = false;
  mutable std::size_t goneHandles_ = 0;
  QItemSelectionModel* selection_ = nullptr;
  int nameColumn_ = 0;
  bool quiet_ = false;
  quint64 fills_ = 0;
  quint64 rowsMoved_ = 0;
};

}  // namespace zol
