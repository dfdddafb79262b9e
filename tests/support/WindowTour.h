#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace zol::test {

// Called with each window, section and sheet while it is up: the name of its picture and the
// window the user sees (for a sheet the sheet itself).
using WindowVisitor = std::function<void(const QString& name, QWidget& shown)>;

// A few categories with bookmarks and downloads in them, in the started program.
bool addWindowFixture();

// Opens every window of the program in turn, as the window pictures show them, and hands each
// to the visitor while it is up.
void tourWindows(const WindowVisitor& visitor);

}  // namespace zol::test
