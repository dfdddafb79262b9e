#pragma once

#include "ui/chrome/SingleWindow.h"

#include <QWidget>

namespace zol {

class Canvas;

// The "Icon Legends" window: what the booster, the revert arrow and the padlock mean. A
// floating window above the main window, with the dialogs' Command-Q.
class Legends : public SingleWindow<Legends, QWidget> {
  Q_OBJECT
  friend SingleWindow;

 public:
  Canvas* Canvas1 = nullptr;  // the booster, as the download list shows it
  Canvas* Canvas2 = nullptr;  // the revert arrow

 private:
  Legends();
  void Canvas1_Open();
  void Canvas2_Open();
  void placeBeside(const QWidget* main);
};

}  // namespace zol
