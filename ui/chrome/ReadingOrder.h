#pragma once

class QWidget;

namespace zol {

// How far apart the tops of two controls may lie and the controls still stand in one row.
constexpr int kRowTolerance = 10;

// Lays the window's Tab chain in reading order: the children of each container by rows top to
// bottom, each row left to right, a container's own controls read whole where it stands. A
// control whose keyboard goes to another (a field's arrows) stands right after that one.
void orderTabsByPlace(QWidget* window);

// Keeps the window's Tab chain in reading order at each Tab and Shift+Tab, controls made or
// moved after it was built included. The chain is left as made until then, so the control a
// window focuses when it shows (and with it what Return does there) stays the same.
void keepTabsInReadingOrder(QWidget* window);

}  // namespace zol
