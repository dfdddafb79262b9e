#pragma once

#include "ui/chrome/Canvas.h"
#include "ui/chrome/QWindow.h"
#include "ui/chrome/SingleWindow.h"

#include <QImage>
#include <QPointer>

#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTimer;

namespace zol {

class Fiber;
class Rectangle;
class Showcase;

// A cell of the icon chooser's strip: its icon, and the dark rounded square under the icon
// of the chosen cell.
class Squarel : public Canvas {
  Q_OBJECT

 public:
  Squarel(Showcase* sheet, int index, QWidget* parent);
  int index() const { return index_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  Showcase* sheet_;
  int index_;
};

// The icon chooser sheet: the icon collection of the support folder's "icons" folder as a
// strip of cells that scrolls by columns. A cell is chosen by a click or by dragging onto it;
// "Select" leaves the icon and its mask in Cache::ChosenIcon(), sets the records' Modifyflag
// (Dataflow::SetModifyflag), starts the opener's thread and closes. With no icons, a panel
// offers to install the bundled collection.
//
// Openers: set PassedThread and Original, ShowWithin their window, then call Populate.
class Showcase : public SingleWindow<Showcase, QWindow> {
  Q_OBJECT
  friend SingleWindow;

 public:
  ~Showcase() override;

  // The chosen cell's index; 0 (the hidden template) while none is chosen.
  int Focused = 0;
  // The chosen cell's backdrop.
  QImage LastIcon;
  // Started by "Select" after the result is stored; may be unset.
  QPointer<Fiber> PassedThread;
  // The icon now in use, shown beside "Original icon:".
  QImage Original;

  QPushButton* PushButton1 = nullptr;  // "Select"
  QPushButton* PushButton2 = nullptr;  // "Cancel"
  Canvas* Canvas1 = nullptr;  // "Original icon:"
  Canvas* Canvas2 = nullptr;  // "New icon:"
  QScrollBar* ScrollBar1 = nullptr;
  Rectangle* Tray = nullptr;
  Rectangle* Rectangle1 = nullptr;  // the loading panel
  QLabel* StaticText4 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* StaticText5 = nullptr;
  Rectangle* Rectangle6 = nullptr;  // the no-icons panel
  QTimer* Wait = nullptr;

  // The cell of that index; nullptr when there is none. Cell k stands for icon k - 1.
  Squarel* Cell(int index) const;
  int CellCount() const { return static_cast<int>(cells_.size()) - 1; }
  // The scroll bar's maximum as the collection gives it; below 1 the strip does not scroll.
  int ScrollMaximum() const { return scrollMax_; }

  void Populate();
  void Memorize();
  void Boxify();
  void Extender();

  void PushButton1_Action();
  void PushButton2_Action();
  void ScrollBar1_ValueChanged(int value);
  // Chooses the cell at sheet x; a press also enables "Select".
  void Choose(Squarel* cell, int x, bool press);
  void PrefsLink2_Clicked();
  void PrefsLink3_Clicked();
  void PrefsLink4_Clicked();
  void Wait_Action();

  // The height as laid out; with the no-icons panel shown it is 90 more.
  static constexpr int kHeight = 240;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  Showcase();
  void Canvas2_Open();
  void RemoveCells();
  Squarel* CellAt(const QPoint& global) const;
  void InstallNow();

  std::vector<Squarel*> cells_;
  int scrollMax_ = 0;
  QPointer<Fiber> slide_;    // the no-icons panel sliding in
  QPointer<Fiber> install_;  // "Install now": the panel sliding out, the copy and the load
  // "Cancel" stopped the copy: a stop of its own, not the program's quit, which would keep the
  // rest of the program on its way out.
  bool stopped_ = false;
};

}  // namespace zol
