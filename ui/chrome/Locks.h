#pragma once

class QWidget;

namespace zol {

// The edges of its parent to which a control keeps its distance when the parent is resized.
// Locked left and right, a control stretches with the width; right only, it moves with the
// right edge; left only or neither, it stays. The same holds for top and bottom.
enum Lock : unsigned {
  LockLeft = 1,
  LockTop = 2,
  LockRight = 4,
  LockBottom = 8,
};

// Sets a control's locks. Its distances to its parent's edges are taken from where it stands
// now, and kept on every resize of the parent from then on. A control that code moves keeps
// the distances of its new place.
void setLocks(QWidget* control, unsigned locks);

// The control's locks; 0 for a control that has none.
unsigned locksOf(const QWidget* control);

// Places the parent's locked controls for the parent's present size at once. A resize
// event does this by itself; a hidden widget gets its resize event only when shown.
void applyLocks(QWidget* parent);

}  // namespace zol
