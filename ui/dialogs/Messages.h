#pragma once

#include "ui/chrome/Blackwidow.h"
#include "ui/dialogs/RoundButtons.h"

class QLabel;

namespace zol {

class Canvas;
class Rectangle;

// The message sheet: a dark sheet with an icon, a bold heading, an explanatory text and one
// or two round buttons drawn as rounded rectangles with their captions. A release on a
// caption answers (OK True, Cancel False) and closes the sheet; Escape answers as Cancel says
// ("OK" True, "Cancel" False). Tab goes between the two buttons, Space presses the focused one,
// Return and Enter press OK unless Cancel has the keyboard. A new sheet for each message.
class Messages : public Blackwidow, public RoundButtons {
  Q_OBJECT

 public:
  explicit Messages(QWidget* parent = nullptr);

  bool Confirm = false;
  QString Cancel;  // the answer of Escape: "OK" or "Cancel"

  Rectangle* Rectangle1 = nullptr;
  Canvas* Canvas1 = nullptr;
  QLabel* MainText = nullptr;
  QLabel* Explanatory = nullptr;

  void OKCaption_MouseDown();
  void OKCaption_MouseUp();
  void CanCaption_MouseDown();
  void CanCaption_MouseUp();

 private:
  void Event_KeyDown(const QString& key);
};

}  // namespace zol
