#pragma once

class QPoint;
class QWidget;

namespace zol {

// Moves a container to a place of its parent. A place wholly outside the parent parks it: out
// of sight, it and every control on it leave the focus chain and what screen readers are told
// is showing, until a move brings it back into view. A container hidden by its own state stays
// hidden wherever it goes.
void placeOrPark(QWidget* container, const QPoint& place);

// Applies the same rule where the container stands now.
void parkIfOutside(QWidget* container);

// The same rule for a container that its locks move in and out of view as its parent is
// resized: it is parked now, and again at every resize of the parent.
void parkWhileOutside(QWidget* container);

// Whether the container is parked outside its parent.
bool isParked(const QWidget* container);

}  // namespace zol
