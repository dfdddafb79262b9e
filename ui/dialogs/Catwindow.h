#pragma once

#include "ui/chrome/QWindow.h"
#include "ui/chrome/SingleWindow.h"

#include <QImage>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zol {

class Canvas;

// The category sheet: the name of a new category ("Add"), or a new name for one ("Rename").
// Its caller fills it with ShowAnd, which waits until the sheet has closed. Confirming an
// empty name does nothing; otherwise the bookmark store does the work and the sheet closes.
// Return confirms, Escape cancels.
class Catwindow : public SingleWindow<Catwindow, QWindow> {
  Q_OBJECT
  friend SingleWindow;

 public:
  // The category to rename, "Table_" + number; "Blank" for a new one.
  QString TableCode;

  QLineEdit* EditField1 = nullptr;
  QPushButton* PushButton1 = nullptr;  // "Add" or "Rename"
  QPushButton* PushButton2 = nullptr;  // "Cancel"
  QLabel* StaticText1 = nullptr;       // the prompt
  Canvas* Canvas1 = nullptr;           // the icon preview
  QPushButton* BevelButton1 = nullptr;

  // Fills the sheet and shows it within the main window until it has closed.
  void ShowAnd(const QString& prompt, const QString& caption, const QString& table, const QString& name,
               const QImage& icon);

  void PushButton1_Action();
  void PushButton2_Action();

 private:
  Catwindow();
  void Canvas1_Open();
  void Event_KeyDown(const QString& key);
};

}  // namespace zol
