#pragma once

#include "ui/chrome/Canvas.h"

namespace zol {

// The comment mark: "white_comment.png" of the resources' "Images" folder, nothing more; its
// help tag says what it remarks on.
class Note : public Canvas {
  Q_OBJECT

 public:
  explicit Note(QWidget* parent = nullptr);
};

}  // namespace zol
