#pragma once

#include <QPointer>
#include <QWidget>

namespace zol {

// The edge and shadow of a light sheet, drawn on the window the sheet belongs to, around the
// sheet's sides and bottom: without them a light sheet's body runs into the light rows under
// it. It takes no input and follows the sheet as it shows, hides, moves and is resized.
class SheetEdge : public QWidget {
  Q_OBJECT

 public:
  // Gives the sheet its edge on that window, once; a sheet moved to another window takes its
  // edge along.
  static void follow(QWidget* sheet, QWidget* host);

  static constexpr int kShadow = 8;  // how far the shadow reaches beyond the sheet

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  SheetEdge(QWidget* sheet, QWidget* host);
  void place();
  // The sheet's rectangle in this widget's coordinates.
  QRect sheetRect() const;

  QPointer<QWidget> sheet_;
};

}  // namespace zol
