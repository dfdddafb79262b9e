#pragma once

#include <functional>

class QToolBar;
class QWidget;

namespace zol {

// Gives a control that has no press of its own (a static text drawn as a button's caption)
// the window's handlers of its mouse-down and mouse-up: down runs on a press, up on the
// release that follows, wherever it is. Screen readers see the control as a button whose
// press runs both, and the keyboard reaches it as pressByKeyboard says.
void handlePress(QWidget* control, std::function<void()> down, std::function<void()> up);
// The same for the right button, beside the left button's handlers; it is no press that
// screen readers or press() run.
void handleContextualPress(QWidget* control, std::function<void()> down, std::function<void()> up);

// The press of a control that handles its mouse itself (a picture button whose look follows
// the point pressed): screen readers and the keyboard see it as a button whose press runs
// what a click runs.
void handleScreenReaderPress(QWidget* control, std::function<void()> click);

// A painted push button that has no keyboard way otherwise takes Tab (in its place in the
// window's chain), and Space on it runs `click`, or without one its press, as a click does;
// Return and Enter too, unless `byReturn` is false (a switch, which Return passes by as it passes
// a check box). While it has the keyboard it shows a focus mark over its own drawing.
void pressByKeyboard(QWidget* control, std::function<void()> click = {}, bool byReturn = true);

// The focus mark alone, for a control that takes the keyboard already but shows no sign of
// it; `surface` is where the control paints (a scroll area's viewport), the control itself
// when null.
void markFocus(QWidget* control, QWidget* surface = nullptr);

// The buttons of a toolbar take the keyboard: each is a Tab stop of its own pressed by Space
// or Return. As a tab strip, only the pushed button is a Tab stop, and the arrow keys on it
// press the next or the previous button, as a click on it does, and take the keyboard there.
void toolbarByKeyboard(QToolBar* bar, bool asTabStrip = false);

// Runs the control's press as a click would; false for a control without one.
bool press(QWidget* control);
bool hasPress(QWidget* control);

}  // namespace zol
