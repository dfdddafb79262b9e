#pragma once

#include "platform/Fiber.h"

#include <QString>

namespace zol {

// The URL intake thread: takes a dropped or opened file, or a text of URLs, for one category.
class Processor : public Fiber {
  Q_OBJECT

 public:
  Processor();

  QString Dragged;       // a file opened with the program or dropped on the list
  QString Nondrop;       // pasted or typed text, one URL a line
  QString EnteredTitle;  // the title typed in the new-entry sheet
  QString Category;      // the receiving category table, "Table_" + number

  void Run();

 private:
  void Event_Run();
};

}  // namespace zol
