#pragma once

#include <QString>
#include <QVariant>

namespace zol::Manager {

// The text of a retrieval error code, shown after "✖ " as a failed item's title.
QString HTTPCodes(int code);

// The alert of a serious error, by number ("Error MX" + number) or by text; quit ends the
// program once the alert is closed.
void MaxError(const QVariant& err, bool quit);
// A numbered error whose cause is known: the body names it, as in "Can't write file
// (bookmarks.data: the disk is full)."; without one it is the plain numbered error.
void MaxError(int number, bool quit, const QString& why);
// The body text of a numbered data error.
QString DataErrorText(int number);

}  // namespace zol::Manager
