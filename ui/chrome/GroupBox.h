#pragma once

#include <QGroupBox>

namespace zol {

// A group box. One without a title draws its frame from its top edge, where its place puts
// it; the style leaves room above the frame for a title even when there is none.
class GroupBox : public QGroupBox {
  Q_OBJECT

 public:
  explicit GroupBox(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace zol
