#pragma once

#include "ui/chrome/QWindow.h"

#include <QImage>

namespace zol {

// The base of the dark translucent sheets. When the sheet opens it builds its body at the
// size it has then: dark grey (50, 50, 50), mostly opaque, its two lower corners shaped by
// the pictures wbookmarks_ledge and wbookmarks_redge; every paint clears the window and
// draws that body at its own size. Controls are drawn over it.
class Blackwidow : public QWindow {
  Q_OBJECT

 public:
  explicit Blackwidow(QWidget* parent = nullptr);

  // The body, with its opacity; null until the sheet opened.
  const QImage& Pict() const { return pict_; }

  // Builds the body at the window's present size, then raises Open. Runs by itself when the
  // sheet is first shown.
  void Event_Open();

 signals:
  // The body is built; the sheet is about to show for the first time.
  void Open();

 protected:
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  QImage pict_;
};

}  // namespace zol
