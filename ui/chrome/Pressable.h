#pragma once

#include <functional>

class QWidget;

namespace zol {

// Gives a control that has no press of its own (a static text drawn as a button's caption)
// the window's handlers of its mouse-down and mouse-up: down runs on a press, up on the
// release that follows, wherever it is. Screen readers see the control as a button whose
// press runs both.
void handlePress(QWidget* control, std::function<void()> down, std::function<void()> up);
// The same for the right button, beside the left button's handlers; it is no press that
// screen readers or press() run.
void handleContextualPress(QWidget* control, std::function<void()> down, std::function<void()> up);

// The press of a control that handles its mouse itself (a picture button whose look follows
// the point pressed): screen readers see it as a button whose press runs what a click runs.
void handleScreenReaderPress(QWidget* control, std::function<void()> click);

// A painted push button that has no keyboard way otherwise takes Tab (in its place in the
// window's chain) and Space runs its press as a click does; Return stays the window's. While
// it has the keyboard it shows the style's focus frame over its own drawing.
void pressByKeyboard(QWidget* control);

// Runs the control's press as a click would; false for a control without one.
bool press(QWidget* control);
bool hasPress(QWidget* control);

}  // namespace zol
