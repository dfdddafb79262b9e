#pragma once

class QAccessibleInterface;

namespace zol {

class ListBox;

// What screen readers are told of a list: a table of its cells, each read by what it shows.
// A cell's toggle does what a click does there: on a cell with a tick box it ticks or unticks
// the box, elsewhere it selects or deselects the row.
QAccessibleInterface* accessibleList(ListBox* list);

}  // namespace zol
