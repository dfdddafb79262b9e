#pragma once

#include <QToolBar>

#include <vector>

class QAction;

namespace zol {

// The main window's toolbar: ten items in a fixed order, each a tool item with its name,
// style (push button, separator or flexible space), caption under its icon, enabled state
// and no help tag. A click on an enabled push button raises Action with its item; the main
// window tells the items apart by their names. The toolbar paints no background of its own:
// the window's frame band shows through it.
class MainTB : public QToolBar {
  Q_OBJECT

 public:
  enum Style { PushButton = 0, Separator = 1, FlexibleSpace = 6 };

  explicit MainTB(QWidget* parent = nullptr);

  QAction* TBSettings = nullptr;
  QAction* TBStatz = nullptr;
  QAction* ToolItem2 = nullptr;
  QAction* TBPause = nullptr;
  QAction* TBCleanup = nullptr;
  QAction* ToolItem1 = nullptr;
  QAction* ToolItem4 = nullptr;
  QAction* ToolItem6 = nullptr;
  QAction* ToolItem5 = nullptr;
  QAction* TBSidebar = nullptr;

  // The items in order, from 0; null outside them.
  QAction* item(int index) const;
  int count() const { return static_cast<int>(items_.size()); }
  // An item's style and caption.
  static int styleOf(const QAction* item);
  static QString captionOf(const QAction* item);

 signals:
  void Action(QAction* item);

 protected:
  void paintEvent(QPaintEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<QAction*> items_;
};

}  // namespace zol
