/*
 * Shows one fixed picture as its backdrop, with an accessible name.
 */
#include "ui/chrome/Note.h"

#include "app/Additions.h"

namespace zol {

Note::Note(QWidget* parent) : Canvas(parent) {
  setAccessibleName("Note");
  setBackdrop(Additions::DrawPNG("white_comment.png"));
}

}  // namespace zol
