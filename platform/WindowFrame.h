#pragma once

#include <QRect>

class QWidget;

namespace zol::platform {

// The place nearest to `client` (the window's content, as geometry() gives it) at which the
// window's whole frame, title bar and borders included, lies on the available area of the
// screen that the place overlaps most (the main screen when none), within the window's
// minimum and maximum sizes. Borders not known yet count as none.
QRect frameOnScreen(const QWidget& window, const QRect& client);

// Gives the window that content place with its whole frame on the screen. The window manager
// tells the borders only once it has framed the shown window: the window is put on the screen
// again then, once, from where it stands.
void placeOnScreen(QWidget& window, const QRect& client);

}  // namespace zol::platform
