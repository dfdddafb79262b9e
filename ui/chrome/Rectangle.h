#pragma once

#include <QColor>
#include <QWidget>

namespace zol {

// A filled rectangle with a border whose top and left edges may differ in colour from its
// bottom and right edges (a separator's sunken line); with oval corners it is a round
// rectangle, whose border takes the top and left colour.
class Rectangle : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor FillColor READ FillColor WRITE setFillColor)
  Q_PROPERTY(int BorderWidth READ BorderWidth WRITE setBorderWidth)
  Q_PROPERTY(QColor BorderColor READ TopLeftColor WRITE setBorderColor)
  Q_PROPERTY(QColor TopLeftColor READ TopLeftColor WRITE setTopLeftColor)
  Q_PROPERTY(QColor BottomRightColor READ BottomRightColor WRITE setBottomRightColor)
  Q_PROPERTY(int OvalWidth READ OvalWidth WRITE setOvalWidth)
  Q_PROPERTY(int OvalHeight READ OvalHeight WRITE setOvalHeight)

 public:
  explicit Rectangle(QWidget* parent = nullptr);

  QColor FillColor() const { return fill_; }
  // An invalid colour is black.
  void setFillColor(const QColor& colour);
  int BorderWidth() const { return border_; }
  void setBorderWidth(int pixels);
  // Both border colours at once.
  void setBorderColor(const QColor& colour);
  QColor TopLeftColor() const { return topLeft_; }
  void setTopLeftColor(const QColor& colour);
  QColor BottomRightColor() const { return bottomRight_; }
  void setBottomRightColor(const QColor& colour);
  int OvalWidth() const { return ovalWidth_; }
  void setOvalWidth(int pixels);
  int OvalHeight() const { return ovalHeight_; }
  void setOvalHeight(int pixels);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QColor fill_{255, 255, 255};
  int border_ = 1;
  QColor topLeft_{0, 0, 0};
  QColor bottomRight_{0, 0, 0};
  int ovalWidth_ = 0;
  int ovalHeight_ = 0;
};

}  // namespace zol
