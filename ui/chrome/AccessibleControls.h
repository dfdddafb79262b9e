#pragma once

#include <QString>

#include <functional>

class QAbstractSlider;
class QWidget;

namespace zol {

// Screen readers learn what the painted controls are and do through this: the switch as a
// check box with its state, a tab of the tab bar as a page tab with its selection, the revert
// arrow as a button, the text link as a link, the number arrows as a spin box that goes up and
// down, a pop-up menu by its name with its choice as the value, a toolbar's items, check
// boxes and radio buttons, each with the press or toggle that a click gives.
// Installed once; every such control calls it when it is made.
void installAccessibleControls();

// A copy of a control's text drawn beneath it as its shadow: screen readers are told it does
// not show, so the text is read once, from the control itself.
void drawnAsShadow(QWidget* copy);

// Drops what screen readers were told of a control so far, for a control that becomes one
// of these kinds after it was made.
void forgetAccessible(QWidget* control);

// A slider that stands for another quantity: screen readers read its value as `text` shows the
// quantity at a position, and get and set it as the number `quantity` gives (rising with the
// position), not as the slider's position.
void readSliderAs(QAbstractSlider* slider, std::function<double(int)> quantity, std::function<QString(int)> text);

// Tells screen readers that a control's checked or selected state changed.
void accessibleStateChanged(QWidget* control);

}  // namespace zol
