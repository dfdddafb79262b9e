#pragma once

#include "ui/chrome/WindowBuilder.h"

#include <QPoint>

#include <functional>
#include <vector>

class QLabel;

namespace zol {

class Rectangle;

// The round OK and Cancel buttons of the dark sheets, as four rows of a layout: each a
// rounded rectangle 77 by 22 (OKRound, CanRound), dark with a light 2-pixel border, and on it
// its white caption (OKCaption, CanCaption) one pixel lower, centred across and down on the
// face. The places are the rectangles' top left corners in the sheet.
std::vector<Row> roundButtonRows(QPoint ok, const QString& okCaption, QPoint cancel);

// The four controls of those rows, for a sheet that submits with OK and closes with Cancel.
struct RoundButtons {
  Rectangle* OKRound = nullptr;
  QLabel* OKCaption = nullptr;
  Rectangle* CanRound = nullptr;
  QLabel* CanCaption = nullptr;

  // Takes the four from the builder that made the rows.
  void takeRoundButtons(const WindowBuilder& build);
  // Escape shows Cancel pressed and closes the sheet; Return and Enter submit.
  void answerKey(QWidget* sheet, const QString& key, const std::function<void()>& submit);
};

}  // namespace zol
