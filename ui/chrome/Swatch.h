#pragma once

#include <QColor>
#include <QPushButton>

namespace zol {

// The colour button, a kind of bevel button: its face shows its colour Hue as a 30 by 12
// chip. A release opens the colour chooser on Hue ("Select a color"); the chosen colour
// (the old one after a cancel) is written to Hue, then Clicked is raised, also after a
// cancel.
class Swatch : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(QColor Hue READ Hue WRITE setHue)

 public:
  explicit Swatch(QWidget* parent = nullptr);

  // Black until set.
  QColor Hue() const { return mHue_; }
  // Stores the colour and redraws the button's icon in it.
  void setHue(const QColor& colour);

  // Runs the colour chooser as a release does (tests and keyboard users reach it here).
  void choose();

 signals:
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QColor mHue_{0, 0, 0};
};

}  // namespace zol
