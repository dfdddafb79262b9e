#pragma once

#include <QWidget>

class QLabel;

namespace zol {

class Rectangle;

// The pill of the sub-category bar: a face between a dark rim above and a light rim below,
// with "All" in white over its shadow. The face darkens while the pointer is over the pill;
// nothing else about it changes.
class Subcatblob : public QWidget {
  Q_OBJECT

 public:
  explicit Subcatblob(QWidget* parent = nullptr);

  Rectangle* BlobLight = nullptr;
  Rectangle* BlobDark = nullptr;
  Rectangle* Blob = nullptr;
  QLabel* Subdir2 = nullptr;  // the label's shadow
  QLabel* Subdir = nullptr;

  void Blob_MouseEnter();
  void Blob_MouseExit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zol
