#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

class QFile;

namespace zol::platform {

// Size bounds of the files the program reads, each fit for its kind.
constexpr qint64 kMaxShortcut = 1024 * 1024;           // a .url or .webloc file
constexpr qint64 kMaxBrowserFile = 128 * 1024 * 1024;  // the browser's cookie or bookmarks file
constexpr qint64 kMaxOwnFile = 16 * 1024 * 1024;       // the preferences file, the program's lists
constexpr qint64 kMaxAboutDocument = 64 * 1024;        // the About document (a few KB as shipped)

// What a bounded read found.
struct FileBytes {
  QByteArray bytes;   // at most the bound
  bool whole = true;  // false: the file held more than the bound
};

// A file name as the file system holds it, made a text that gives the same bytes back: valid
// UTF-8 is decoded, and every byte that is not part of it becomes a lone surrogate of its own
// (U+DC80 to U+DCFF), which no decoded text holds. Qt's own decodeName turns such bytes into
// U+FFFD, and the file is then lost.
QString fileNameFromBytes(const QByteArray& bytes);
// The bytes of a name made by fileNameFromBytes (any other text: its UTF-8).
QByteArray fileNameBytes(const QString& name);

// Reads a file only when it is a regular file (a link to one counts), at most limit bytes. A
// FIFO, a device, a socket or a folder is refused without waiting on it, as is a file that
// cannot be opened: no value.
std::optional<FileBytes> readRegularFile(const QString& path, qint64 limit);

// Opens file for reading at path only when it is a regular file, as readRegularFile judges it.
bool openRegularFile(QFile& file, const QString& path);

// Whether path names a regular file, or a link to one.
bool isRegularFile(const QString& path);

// Replaces the file in one step with bytes: the old file stays whole unless the new one was
// written and flushed completely. Permissions, when given, are the new file's.
bool replaceFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {});

// A folder that refuses what the program would write, and why, in the words a user knows ("it is
// read-only", "the disk is full").
struct Unwritable {
  QString folder;
  QString why;
};
// Whether folder can be made where it is missing and files written into it; when not, the nearest
// folder that refuses: the folder itself, or the one it would be made in (or a file standing where
// a folder should be). A 64 KiB file is written to be sure there is room, and goes again at once:
// for a start that must make its data, not for every start.
std::optional<Unwritable> unwritableFolder(const QString& folder);

}  // namespace zol::platform
