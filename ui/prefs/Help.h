#pragma once

#include "ui/chrome/QWindow.h"
#include "ui/chrome/SingleWindow.h"

class QLabel;
class QPushButton;

namespace zol {

// The help balloon: a floating, translucent lavender window with a heading, a body and
// "Dismiss". Its buttons and Ctrl+W only hide it, so its texts, place and size last the run.
class Help : public SingleWindow<Help, QWindow> {
  Q_OBJECT
  friend SingleWindow;

 public:
  // Sets the heading, then the body, then shows the balloon in front.
  static void Explain(const QString& title, const QString& text);

  QPushButton* BevelButton1 = nullptr;  // "Dismiss"
  QPushButton* BevelButton2 = nullptr;  // "<"
  QPushButton* BevelButton3 = nullptr;  // ">"
  QLabel* StaticText1 = nullptr;        // the body
  QLabel* StaticText2 = nullptr;        // the heading

  // The help texts of the preferences window's help buttons.
  static QString concurrentTitle();
  static QString concurrentBody();
  static QString retrievalTitle();
  static QString retrievalBody();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  Help();

  QPoint grab_;
  bool dragging_ = false;
};

}  // namespace zol
