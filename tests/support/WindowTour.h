#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <span>

class QWidget;

namespace zol::test {

// One window of the program as the tour opens it: the name of its picture and how to open it
// and take the picture.
struct WindowStop {
  const char* file;
  std::function<QImage()> picture;
};

// Every window, section, tab and sheet that the tour opens, in order.
std::span<const WindowStop> windowStops();

// A few categories with bookmarks and downloads in them, for the tour to show.
bool addWindowFixture();

// Called with each window of the tour once it shows, before its picture is taken; a sheet is
// handed over itself, not its parent window.
using WindowVisit = std::function<void(QWidget& window)>;
void setWindowVisit(WindowVisit visit);

// The name a walk's finding gives a control: its name (its class where it has none) and, for a
// member of an array, its index.
QString controlName(const QWidget* w);

}  // namespace zol::test
