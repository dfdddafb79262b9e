#pragma once

#include <QTimer>
#include <QWidget>

namespace zol {

// The turning wheel that shows that something is under way: twelve spokes, the darkest
// moving on every tick while the wheel is shown.
class ProgressWheel : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressWheel(QWidget* parent = nullptr);

  // The spoke drawn darkest, 0 to 11.
  int step() const { return step_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  QTimer timer_;
  int step_ = 0;
};

}  // namespace zol
