/*
 * Sets up a picture-only canvas, entirely at construction.
 */
#include "ui/chrome/Lock.h"

#include "ui/chrome/Pictures.h"

namespace zol {

Lock::Lock(QWidget* parent) : Canvas(parent) {
  // Screen readers get this name, since the picture holds no text.
  setAccessibleName("Read-only");
  setBackdrop(Pictures::readonly());
}

}  // namespace zol
