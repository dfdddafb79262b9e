#pragma once

#include <QImage>
#include <QWidget>

namespace zol {

// The animated on/off switch drawn from "switch_off.png", "switch_1.png" to "switch_5.png"
// and "switch_on.png" of the resources' "Images" folder. Every change raises Switched with
// the new state before the switch moves; a click plays the click sound and animates, a write
// of Value from code runs the same frames without letting events run between them.
class Switchex : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool Value READ Value WRITE setValue)

 public:
  explicit Switchex(QWidget* parent = nullptr);

  bool Value() const { return pValue_; }
  // Runs the change to the new state without pauses; Switched is raised on every write.
  void setValue(bool value) { Switcher(value, false); }

  // The one operation that changes the state.
  void Switcher(bool state, bool animate);

  QSize sizeHint() const override { return {45, 19}; }

 signals:
  void Switched(bool value);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void setBackdrop(const QString& name);

  bool pValue_ = false;
  bool pressed_ = false;
  QImage backdrop_;
};

}  // namespace zol
