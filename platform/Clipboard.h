#pragma once

#include <QString>

#include <functional>

class QObject;

namespace zol::platform {

// What a read of the clipboard came to.
struct ClipboardText {
  QString text;              // empty when nothing could be read
  bool outOfMemory = false;  // the text did not fit in memory: what was read of it is let go
};

// The clipboard's text, read whole however slowly its owner hands it over. On X11 the text
// comes over a connection of its own while the event loop runs (Qt's own reading gives up on a
// transfer that takes more than a few seconds, and a big one under load does), taken and decoded
// a bounded number of bytes at each turn of the event loop, so that the window keeps up with a
// big paste, in the best of the usual text forms that its owner offers; elsewhere, and when this
// program owns the clipboard, at once. done runs once, unless context has gone by then.
void readClipboardText(QObject* context, std::function<void(const ClipboardText&)> done);

// How far the reads of the clipboard in this run have come, in bytes: taken from the owner and
// decoded into text. Tests count them between two turns of the event loop.
struct ClipboardProgress {
  qint64 taken = 0;
  qint64 decoded = 0;
};
ClipboardProgress clipboardProgress();

// The X display read from instead of the application's; empty for the application's own.
void setClipboardDisplayForTesting(const QString& display);

}  // namespace zol::platform
