#pragma once

#include "ui/chrome/QWindow.h"

class QLabel;
class QPushButton;

namespace zol {

class Canvas;

// The plain alert: one text and one OK button in a modal window of the program's own look,
// the caution picture beside the text, the text in the windows' text size. Return, Enter
// and Escape press OK.
class PlainAlert : public QWindow {
  Q_OBJECT

 public:
  explicit PlainAlert(const QString& text, QWidget* parent = nullptr);

  // Shows the text and returns once OK has closed the window.
  static void Show(const QString& text);

  Canvas* Canvas1 = nullptr;
  QLabel* Message = nullptr;
  QPushButton* PushButton1 = nullptr;

 private:
  void Event_KeyDown(const QString& key);
};

}  // namespace zol
