#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <array>

namespace zol {

// The turning wheel that shows that something is under way: twelve spokes, the darkest
// moving on every tick while the wheel is shown.
class ProgressWheel : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressWheel(QWidget* parent = nullptr);

  // The spoke drawn darkest, 0 to 11.
  int step() const { return step_; }
  // Whether the wheel moves on by itself now (it is shown).
  bool turning() const { return timer_.isActive(); }

 signals:
  // The wheel moved on a step and asked for its paint; what changes beside it in the same turn
  // is painted with it.
  void turned();
  // The wheel stopped (it was hidden): what waited for its next step is painted now.
  void stopped();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  QTimer timer_;
  int step_ = 0;
  // Each step drawn once at the wheel's size: a tick then paints a picture, not twelve lines.
  std::array<QPixmap, 12> steps_;
  QSize stepsSize_;
  qreal stepsScale_ = 0;
};

}  // namespace zol
