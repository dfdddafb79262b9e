#pragma once

#include "ui/chrome/Canvas.h"

namespace zol {

// The animated on/off switch, drawn from "switch_off.png", "switch_1.png" to "switch_5.png"
// and "switch_on.png" of the resources' "Images" folder. It opens showing "switch_on.png",
// whatever its state, until its owner sets Value. Every change raises Switched with the new
// state before the switch moves and goes through the five frames in its direction: a click
// plays the click sound and lets events run between the frames; a write of Value from code
// runs the same frames without pauses, also when the value does not change. The switch takes
// no drop, no key and shows no contextual menu.
class Switchex : public Canvas {
  Q_OBJECT
  Q_PROPERTY(bool Value READ Value WRITE setValue)

 public:
  explicit Switchex(QWidget* parent = nullptr);

  bool Value() const { return pValue_; }
  void setValue(bool value) { Switcher(value, false); }

  // The one operation that changes the state.
  void Switcher(bool state, bool animate);
  // What a click does: the sound, then the animated change to the other state.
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

  bool pValue_ = false;
  bool pressed_ = false;
  QString shown_;
};

}  // namespace zol
