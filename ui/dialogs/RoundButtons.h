#pragma once

#include "ui/chrome/WindowBuilder.h"

#include <QPoint>

#include <vector>

namespace zol {

// The round OK and Cancel buttons of the dark sheets, as four rows of a layout: each a
// rounded rectangle 77 by 22 (OKRound, CanRound), dark with a light 2-pixel border, and on it
// its white centred caption (OKCaption, CanCaption) one pixel lower. The places are the
// rectangles' top left corners in the sheet.
std::vector<Row> roundButtonRows(QPoint ok, const QString& okCaption, QPoint cancel);

}  // namespace zol
