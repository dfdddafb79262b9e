#pragma once

#include <QImage>
#include <QTreeWidget>
#include <QVariant>

namespace zol {

// A list of rows and columns with a text and a hidden tag in every cell and a picture per
// row, as the program's lists use them.
class ListBox : public QTreeWidget {
  Q_OBJECT

 public:
  explicit ListBox(int columns, QWidget* parent = nullptr);

  int rowCount() const { return topLevelItemCount(); }
  int lastIndex() const { return rowCount() - 1; }
  void addRow(const QString& firstCell = QString());
  void removeRow(int row);
  void deleteAllRows();

  QString cell(int row, int column) const;
  void setCell(int row, int column, const QString& text);
  QVariant cellTag(int row, int column) const;
  void setCellTag(int row, int column, const QVariant& tag);
  void setRowPicture(int row, const QImage& picture);
  QImage rowPicture(int row) const;
  void setHeading(int column, const QString& text);

  // The selected row, -1 when none; a row outside the list selects nothing.
  int listIndex() const;
  void setListIndex(int row);

 signals:
  // The selection changed, by a click or from code.
  void change();

 private:
  static constexpr int kTagRole = Qt::UserRole + 1;
};

}  // namespace zol
