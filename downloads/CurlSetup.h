#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zol::Downloads {

// A file name from a URL or a page as a plain name inside the download folder: no "/",
// "\\", control characters, leading "-" or "."; what is left empty becomes "download".
QString PlainName(const QString& name);

// One line of a curl configuration read from standard input ("-K -"), the value quoted so
// that no character of it can end the line or the value.
QByteArray ConfigLine(const char* option, const QString& value);

// A log-in typed into the log-in sheet. It travels beside the batch, never inside an
// address, a record, a row, "pause.data" or a command line.
struct Login {
  QString user;
  QString password;
};
// Keeps a log-in for the next download of address made by a batch after shelf lastShelf.
void HoldLogin(const QString& address, const Login& login, int lastShelf);
// The log-in waiting for this shelf's download, handed over once.
std::optional<Login> ClaimLogin(int shelf, const QString& address);
// Forgets every log-in still waiting.
void ForgetLogins();

// The file manager's progress icon of a file being downloaded: an extended attribute with
// the icon's file name. Failures are ignored.
void SetProgressIcon(const QString& file, const QString& iconName);
void RemoveProgressIcon(const QString& file);
QString ProgressIcon(const QString& file);
extern const char* const kIconAttribute;

// The length an HTTP answer announces: the Content-Length of the last answer in a dump of
// header blocks (redirects come first); 0 when it has none.
quint64 AnnouncedLength(const QByteArray& headers);

}  // namespace zol::Downloads
