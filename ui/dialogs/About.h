#pragma once

#include "ui/chrome/QWindow.h"
#include "ui/chrome/SingleWindow.h"

class QPushButton;

namespace zol {

class Canvas;

// The About window: the globe, the program's name and version, and "More Info", which leads
// to the About section of the preferences. A click on its background, Escape and its close
// box close it; closing ends the instance.
class About : public SingleWindow<About, QWindow> {
  Q_OBJECT
  friend SingleWindow;

 public:
  Canvas* Canvas1 = nullptr;
  QPushButton* BevelButton1 = nullptr;

  void BevelButton1_Action();

 protected:
  void mousePressEvent(QMouseEvent* e) override;

 private:
  About();
  void Event_KeyDown(const QString& key);
};

}  // namespace zol
