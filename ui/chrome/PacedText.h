#pragma once

class QLabel;
class QString;

namespace zol {

class ProgressWheel;

// A label whose text changes faster than the screen can show it (a counter during a batch).
// The label holds every text at once, for code and screen readers alike; its paint is paced:
// a change after a quiet frame is painted at once, and the changes that follow within the frame
// are painted together when the frame is over. No timer runs once the changes stop.
namespace PacedText {

void set(QLabel* label, const QString& text);
// Paints a text that waits for the frame's end now.
void flush(QLabel* label);
// While the wheel is shown, the label's changes wait for the wheel's next step and are painted
// with it: the two share one paint, at the wheel's pace.
void paceWith(QLabel* label, ProgressWheel* wheel);

}  // namespace PacedText

}  // namespace zol
