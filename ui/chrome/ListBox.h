#pragma once

#include "platform/Fonts.h"

#include <QCache>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QList>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QVariant>

#include <functional>
#include <vector>

class QPainter;

namespace zol {

// One row of a list as the list keeps it: the texts and hidden tags of its cells, which of
// them are check boxes, and its picture. A row costs what it shows.
struct ListRow {
  QStringList texts;
  QVariantList tags;
  qint32 picture = -1;  // in the list's table of pictures; -1: none
  quint32 serial = 0;   // the row's own number while it is in the list
  qint64 key = 0;       // where its owner finds what the row shows
  quint16 checkable = 0;
  quint16 checked = 0;
};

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

  int rowCount() const { return static_cast<int>(rows_.size()); }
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
  void removeRow(int row);
  qint64 rowKey(int row) const { return hasRow(row) ? rows_[static_cast<std::size_t>(row)].key : 0; }
  void deleteAllRows();
  // Counts the times the list was emptied to be filled afresh.
  quint64 fills() const { return fills_; }

  QString cell(int row, int column) const;
  void setCell(int row, int column, const QString& text);
  QVariant cellTag(int row, int column) const;
  void setCellTag(int row, int column, const QVariant& tag);
  // Makes the cell a check box that the user can tick, ticked or not.
  void setCellCheck(int row, int column, bool ticked);
  // Whether the cell is a ticked check box.
  bool cellCheck(int row, int column) const;
  void setRowPicture(int row, const QImage& picture);
  QImage rowPicture(int row) const;
  // The icon the row shows; rows that show the same picture share one icon.
  QIcon rowIcon(int row) const;
  void setHeading(int column, const QString& text);
  QString heading(int column) const;

  // Gives the picture of a row made with PictureWhenDrawn. The pictures read are kept for a
  // bounded number of rows, so that a long list costs the pictures on screen, not one per row.
  std::function<QImage(int row)> RowPictureSupply;

  // Whether the user can take the selection away (a click beside the rows, Ctrl+click on the
  // selected row); code can still clear it.
  bool RequiresSelection() const { return requiresSelection_; }
  void setRequiresSelection(bool required) { requiresSelection_ = required; }

  // The first selected row from the top, -1 when none; a row outside the list selects nothing.
  int listIndex() const;
  // Selects the row and scrolls to it.
  void setListIndex(int row);
  // Selects the row where the list stands, without scrolling: a refill keeps the place the
  // user scrolled to.
  void restoreListIndex(int row);
  bool isRowSelected(int row) const;
  // Adds the row to the selection or takes it out, leaving the other rows as they are.
  void setRowSelected(int row, bool selected);
  // Moves the current row without changing the selection, or with the given change.
  void setCurrentRow(int row, QItemSelectionModel::SelectionFlags command = QItemSelectionModel::NoUpdate);
  // The row at a point of the viewport, -1 when there is none.
  int rowAt(const QPoint& at) const;
  QRect rowRect(int row) const;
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
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;

 private:
  class Rows;
  friend class Rows;
  static constexpr int kTagRole = Qt::UserRole + 1;
  static constexpr qint32 kLazy = -2;
  // How many rows keep the pictures read for them.
  static constexpr int kReadPictures = 2048;
  void applyFont();
  // The index of a picture in the table; rows that show the same picture share one entry.
  qint32 pictureOf(const QImage& picture);
  void changed(int row, int column = -1);
  bool hasRow(int row) const { return row >= 0 && row < rowCount(); }

  Rows* model_ = nullptr;
  int columns_ = 1;
  std::vector<ListRow> rows_;
  quint32 serials_ = 0;
  QStringList headings_;
  QList<QIcon> pictures_;
  QHash<qint64, qint32> pictureIndex_;
  // The icons read for rows with a picture read when drawn, by the row's serial and by the
  // picture's own key (rows that show one picture share one icon).
  mutable QCache<quint32, QIcon> readIcons_{kReadPictures};
  mutable QCache<qint64, QIcon> readPictures_{kReadPictures};
  int textSize_ = 0;
  QString textFont_;
  QFont headingFont_ = platform::font(QString(), 11);
  int rowHeight_ = 0;
  bool requiresSelection_ = false;
  quint64 fills_ = 0;
};

}  // namespace zol
