#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace zol::MenuHandlers {

// A menu command's handler; true means the command was handled.
using Handler = std::function<bool()>;

void registerApp(const QString& itemName, Handler handler);
// A window's handler runs before the application's while that window is active.
void registerWindow(QWidget* window, const QString& itemName, Handler handler);
void clear();

// Runs the handlers registered under the item's name; false when none handled it.
bool dispatch(const QString& itemName);
bool hasAppHandler(const QString& itemName);

}  // namespace zol::MenuHandlers
