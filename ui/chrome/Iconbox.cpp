/*
 * Builds a small framed icon widget from a table of parts handed to WindowBuilder, then keeps
 * pointers to its two canvases for the accessors.
 */
#include "ui/chrome/Iconbox.h"

#include "ui/chrome/Canvas.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/WindowBuilder.h"

namespace zol {

Iconbox::Iconbox(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName("Icon");
  WindowBuilder build(this, {22, 22});
  // Across the 22 pixels, 3 + 16 + 3 centres Icon, and 1 + 20 + 1 keeps Strike inside the 1 pixel
  // border.
  build.add({
      {.name = "Rectangle1", .kind = "Rectangle", .place = {0, 0, 22, 22}, .fill = QColor(0xFFFFFF),
       .setup = [](QWidget* w) {
         auto* frame = static_cast<Rectangle*>(w);
         frame->setBorderWidth(1);
         frame->setBorderColor(QColor(0xBFBFBF));
       }},
      {.name = "Icon", .kind = "Canvas", .parent = "Rectangle1", .place = {3, 3, 16, 16}},
      {.name = "Strike", .kind = "Canvas", .parent = "Rectangle1", .place = {1, 1, 20, 20}, .visible = false},
  });
  icon_ = build.control<Canvas>("Icon");
  strike_ = build.control<Canvas>("Strike");
  for (Canvas* c : {icon_, strike_}) c->setFocusPolicy(Qt::NoFocus);
}

}  // namespace zol
