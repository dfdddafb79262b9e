#pragma once

#include <QWidget>

namespace zol {

// The little up-and-down arrows beside a number field: a press on the upper half raises Up,
// on the lower half Down; the half held down looks pressed until the release.
class UpDownArrows : public QWidget {
  Q_OBJECT

 public:
  explicit UpDownArrows(QWidget* parent = nullptr);

  // The arrows step this field: a click on them leaves the keyboard with it (not with a
  // control they lie on), and Tab passes them as part of it, right after the field.
  void stepField(QWidget* field);

 signals:
  void Up();
  void Down();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  int pressed_ = 0;
};

}  // namespace zol
