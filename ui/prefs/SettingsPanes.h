#pragma once

// What the pane handlers of the preferences window share: hooking an event of a control,
// clamping a number field and the revert buttons.

#include "prefs/Cache.h"
#include "ui/prefs/Settings.h"

#include <QEvent>
#include <QString>

#include <functional>
#include <initializer_list>

class QLineEdit;
class QSlider;

namespace zol::panes {

// Runs the hook for every event the control receives; the hook answers whether it has taken
// the event. The hook lives as long as the control.
void hook(QWidget* control, std::function<bool(QEvent*)> handler);
// Runs the handler whenever the control loses the keyboard focus (but not to a menu it opens).
void onLostFocus(QWidget* control, std::function<void()> handler);

// A press within 10 pixels of either end of the slider puts it on that end.
void snapToEnds(QSlider* slider, int x);

// A field leaving focus: its text brought into the range, by the one rule of every number
// field (NumberRange); a text within it stays as typed.
void clampField(QLineEdit* field, const NumberRange& range);
// The bounds of a bound number field's range, the arrows' limits (0 for another control).
int lowest(const QWidget* field);
int highest(const QWidget* field);

// Puts the defaults of the controls back, one after another, through the store, and
// applies each when asked. The last edit field among them ends with the focus and its whole
// text selected, also when a check box reverted after it has just enabled it.
void revert(std::initializer_list<QWidget*> controls, bool apply);

}  // namespace zol::panes
