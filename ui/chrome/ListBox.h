#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QTreeWidget>
#include <QVariant>

#include <functional>

class QPainter;

namespace zol {

// A list of rows and columns with a text and a hidden tag in every cell and a picture per
// row, as the program's lists use them.
class ListBox : public QTreeWidget {
  Q_OBJECT
  // The preference store's live targets, by these names.
  Q_PROPERTY(int TextSize READ TextSize WRITE setTextSize)
  Q_PROPERTY(QString TextFont READ TextFont WRITE setTextFont)
  Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE setDefaultRowHeight)

 public:
  explicit ListBox(int columns, QWidget* parent = nullptr);

  int rowCount() const { return topLevelItemCount(); }
  int lastIndex() const { return rowCount() - 1; }
  void addRow(const QString& firstCell = QString());
  // A row made apart from the list: its cells' texts and tags and its picture. appendRows adds
  // such rows together, so that a long batch costs the list one layout, not one per row.
  QTreeWidgetItem* makeRow(const QImage& picture, const QStringList& cells, const QVariantList& tags);
  void appendRows(const QList<QTreeWidgetItem*>& rows);
  void removeRow(int row);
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
  void setHeading(int column, const QString& text);

  // Whether the user can take the selection away (a click beside the rows, Ctrl+click on the
  // selected row); code can still clear it.
  bool RequiresSelection() const { return requiresSelection_; }
  void setRequiresSelection(bool required) { requiresSelection_ = required; }

  // The first selected row from the top, -1 when none; a row outside the list selects nothing.
  int listIndex() const;
  void setListIndex(int row);

  // The text size in points of the rows; 0 is the platform's default size.
  int TextSize() const { return textSize_; }
  void setTextSize(int points);
  // The typeface of the rows.
  QString TextFont() const { return textFont_; }
  void setTextFont(const QString& family);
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
  static constexpr int kTagRole = Qt::UserRole + 1;
  void applyFont();
  // The icon of a picture; rows that show the same picture share one icon.
  QIcon iconOf(const QImage& picture);

  int textSize_ = 0;
  QString textFont_;
  int rowHeight_ = 0;
  bool requiresSelection_ = false;
  quint64 fills_ = 0;
  // The icons of the pictures the rows show, by the picture's key: rows with the same picture
  // share one icon until the list is emptied.
  QHash<qint64, QIcon> icons_;
};

}  // namespace zol
