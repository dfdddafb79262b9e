#pragma once

class QLineEdit;
class QWidget;

namespace zol::ControlRoutines {

// Places a window in the middle of the main screen.
void Center(QWidget* window);
// Switches a control to the platform's small size.
void Shrink(QWidget* control);
// Adds step to the field's number; past limit (above it stepping up, below it stepping
// down) the field gets limit. Then focuses the field and selects its text.
void Numeric(QLineEdit* field, int step, int limit);

}  // namespace zol::ControlRoutines
