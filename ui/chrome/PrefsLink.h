#pragma once

#include <QColor>
#include <QLabel>

namespace zol {

// A text that acts as a link. Entering it keeps its text colour in Original and, while it is
// enabled, shows the pointing hand; a press turns the text red; the release gives the colour
// of Original back and, when it lies inside the text's box (its right and bottom edges
// included), draws the text in that colour at once and raises Clicked. A release outside
// raises nothing. Disabled, it is drawn grey and without its underline, as plain text.
class PrefsLink : public QLabel {
  Q_OBJECT

 public:
  explicit PrefsLink(QWidget* parent = nullptr);

  // The text colour to give back after a press; black until the pointer first enters.
  QColor Original{0, 0, 0};

  QColor textColor() const;
  void setTextColor(const QColor& colour);

 signals:
  void Clicked();

 protected:
  void enterEvent(QEnterEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace zol
