#pragma once

#include <QImage>
#include <QWidget>

namespace zol {

// A drawn control: it shows its backdrop picture at its top left corner, at the picture's
// own size; the controls that draw more derive from it and paint over the backdrop.
class Canvas : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QImage Backdrop READ Backdrop WRITE setBackdrop)

 public:
  explicit Canvas(QWidget* parent = nullptr);

  QImage Backdrop() const { return backdrop_; }
  void setBackdrop(const QImage& picture);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void noteOpaque();

  QImage backdrop_;
  bool backdropOpaque_ = false;  // every pixel of the backdrop is opaque
};

}  // namespace zol
