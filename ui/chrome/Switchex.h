#pragma once

#include "ui/chrome/Canvas.h"
#include "ui/chrome/Reentry.h"

#include <optional>

class QTimer;

namespace zol {

// The animated on/off switch, drawn from "switch_off.png", "switch_1.png" to "switch_5.png"
// and "switch_on.png" of the resources' "Images" folder. It opens showing "switch_on.png",
// whatever its state, until its owner sets Value. Every change raises Switched with the new
// state before the switch moves and goes through the five frames in its direction: a click
// plays the click sound and shows a frame a turn of the event loop, from a timer, so that
// events run between the frames (the window's input waits until the flip has ended); a write
// of Value from code runs the same frames without pauses, also when the value does not change,
// and ends a click's flip still under way. The switch takes no drop, no key and shows no
// contextual menu.
class Switchex : public Canvas {
  Q_OBJECT
  Q_PROPERTY(bool Value READ Value WRITE setValue)

 public:
  explicit Switchex(QWidget* parent = nullptr);

  bool Value() const { return pValue_; }
  void setValue(bool value) { Switcher(value, false); }

  // The one operation that changes the state.
  void Switcher(bool state, bool animate);
  // What a click does: the sound, then the animated change to the other state. A click while
  // one still flips the switch does nothing.
  void click();

  // The name of the picture shown now.
  const QString& shownFrame() const { return shown_; }

  QSize sizeHint() const override { return {45, 19}; }

 signals:
  void Switched(bool value);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void showFrame(const QString& name);
  // Frame step (1 to 5) of the change to the state, drawn at once.
  void showStep(bool state, int step);
  // The resting picture and the state, at the end of a change.
  void settle(bool state);
  void nextStep();

  bool pValue_ = false;
  bool pressed_ = false;
  QString shown_;
  QTimer* frames_ = nullptr;         // a click's flip: the next frame each turn of the event loop
  bool flipTo_ = false;              // the state it flips to
  int flipStep_ = 0;                 // the frame shown last
  std::optional<Reentry> flipping_;  // held while a click's flip runs
};

}  // namespace zol
