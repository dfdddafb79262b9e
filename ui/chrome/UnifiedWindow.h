#pragma once

#include <QImage>
#include <QMainWindow>

namespace zol {

// The base of the main window, whose top band is drawn from "Windowframe.tif".
class UnifiedWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit UnifiedWindow(QWidget* parent = nullptr);

  const QImage& frameImage() const { return frame_; }

 protected:
  void LoadUnifiedImage();

 private:
  QImage frame_;
};

}  // namespace zol
