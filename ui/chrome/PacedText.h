#pragma once

class QLabel;
class QString;

namespace zol {

// A label whose text changes faster than the screen can show it (a counter during a batch): a
// change after a quiet frame is shown at once; the changes that follow within a frame are held,
// and the latest of them is shown when the frame is over. The label paints at most once a
// frame, and no timer runs once the changes stop.
namespace PacedText {

void set(QLabel* label, const QString& text);
// Shows a held text now; nothing when none is held.
void flush(QLabel* label);
// How many texts the label has shown through set() and flush().
int shown(const QLabel* label);

}  // namespace PacedText

}  // namespace zol
