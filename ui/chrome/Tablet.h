#pragma once

#include "ui/chrome/Canvas.h"

#include <QColor>
#include <QImage>
#include <QString>

namespace zol {

// One tab of the main window's tab bar: a canvas that shows the tab picture Tabix, composed
// once by Assemble from the tab colour of the preferences (the active or the inactive one), a
// white gloss over its top, the tab shape of the pictures depth, leftedge and rightedge, the
// caption and a 9 by 9 icon in the caption colour: white on a dark tab colour, 444444 on a
// light one. A press on a tab that is not the selected one switches the main window to the
// tab's view. The template of the bar (control index 0) shows nothing and takes no press.
class Tablet : public Canvas {
  Q_OBJECT

 public:
  explicit Tablet(QWidget* parent = nullptr);

  // Set before Assemble.
  QString Text = QStringLiteral("BOOKMARKS");
  QImage Icon;  // the icon's shape: a grey picture, black where the icon shows
  bool Selected = false;

  // Made by Assemble.
  QImage Tabix;
  QImage Gloss;
  QColor Ink{0x44, 0x44, 0x44};
  int Tabwidth = 0;
  int Padding = 0;
  int Luxlevel = 0;  // 0 dark, 1 light, 2 very light

  // The tab colour, its lightness, the picture and the tab's width.
  void Assemble();
  QColor Bkgcolor() const;
  // Raises Luxlevel to 1 above a lightness of 570 and to 2 above 770; below, it stays.
  void Getlux(const QColor& colour);
  // The lightness: R + 1.5 G, cut to a whole number, plus B.
  static int Lux(const QColor& colour);
  // What a press does: the tab's view becomes the active one, unless the tab is the selected
  // one or the template.
  void press();

 protected:
  void mousePressEvent(QMouseEvent* e) override;

 private:
  int index() const;
  QImage Drawicon() const;
};

}  // namespace zol
