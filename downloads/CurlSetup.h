#pragma once

#include "formats/framing/ContentLength.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QProcess;

namespace zol::Downloads {

// A file name from a URL or a page as a plain name inside the download folder: no "/",
// "\\", control characters, leading "-" or "."; what is left empty becomes "download".
QString PlainName(const QString& name);

// One line of a curl configuration read from standard input ("-K -"), the value quoted so
// that no character of it can end the line or the value.
QByteArray ConfigLine(const char* option, const QString& value);

// A text that goes into a header line (the user agent, a header of the configuration): CR, LF
// and NUL taken out, so that nothing of it stands as a line of its own.
QString HeaderText(const QString& text);
// A "header" line of curl's configuration: the header as HeaderText leaves it.
QByteArray ConfigHeader(const QString& header);

// An address as curl is to ask it: blanks, control characters and bytes over 127 after its host
// percent-escaped, as the page client sends a path; curl refuses an address with a blank.
QString RequestAddress(const QString& url);

// The file manager's progress icon of a file being downloaded: an extended attribute with
// the icon's file name. Failures are ignored.
void SetProgressIcon(const QString& file, const QString& iconName);
void RemoveProgressIcon(const QString& file);
QString ProgressIcon(const QString& file);
extern const char* const kIconAttribute;

// The last answer in a dump of header blocks as curl writes them with "-D -" (redirects come
// first): its status and its header lines.
struct Answer {
  int status = 0;
  bool whole = false;  // its blank line has arrived
  QList<QPair<QByteArray, QByteArray>> headers;
  QList<QByteArray> lines;  // the header lines that have ended, as written, without their line ends
  // A header's value, the name compared ignoring case; empty when absent.
  QByteArray header(const QByteArray& name) const;
  // What its Content-Length lines announce, read as a page's are.
  framing::ContentLength Length() const;
};
Answer LastAnswer(const QByteArray& headers);

// curl's dump of header blocks as it comes, kept small however long it grows, for the readers
// here: the block being written (the last) as it came up to kBlockBytes, and past them its
// Content-Length lines where they change what the length rule says, its last Location line and
// its end; of an earlier block only what still decides: lengths that cannot be trusted, and a
// redirect's Location.
class HeaderDump {
 public:
  static constexpr qsizetype kBlockBytes = 65536;
  // A line is kept up to this many bytes; curl writes none so long.
  static constexpr qsizetype kLineBytes = 262144;

  void Add(const QByteArray& more);
  // What is kept, as a dump of header blocks.
  QByteArray Text() const;
  void Clear() { *this = HeaderDump(); }

 private:
  void takeLine(const QByteArray& line);
  // The block being written ends: what decides of it joins the earlier blocks.
  void fold();

  QByteArray kept_;     // the earlier blocks, as far as they decide
  bool keptBroken_ = false;  // ... one of them with lengths that cannot be trusted
  QByteArray partial_;  // a line still being written
  // The block being written.
  QByteArray head_;          // as it came, up to kBlockBytes
  bool overflow_ = false;    // its lines go on past head_
  QByteArray tailLengths_;   // its Content-Length lines past head_ that change the verdict
  QByteArray tailLocation_;  // its last Location line past head_
  QByteArray tailEnd_;       // its blank line past head_
  QByteArray statusLine_;
  int status_ = 0;
  bool whole_ = false;              // its blank line has come
  QList<QByteArray> lengthLines_;   // the lines that changed the verdict, without line ends
  framing::ContentLength verdict_;  // what its Content-Length lines say so far
  QByteArray location_;             // its last Location line
};

// The length an HTTP answer announces: the Content-Length of the last answer in a dump of
// header blocks; 0 when it has none, or none that can be trusted.
quint64 AnnouncedLength(const QByteArray& headers);

// Whether an answer in a dump of header blocks, a redirect's too, has arrived whole with a
// Content-Length that is not one non-negative number, or with lengths that disagree: its body
// has no known end, and what was saved of it is no file.
bool UntrustedLength(const QByteArray& headers);

// The validator that ties a range request to the first answer's file, for If-Range: its strong
// ETag, else its Last-Modified date; empty when it gave neither.
QByteArray RangeValidator(const Answer& first);

// Whether an answer to a range request holds exactly the bytes first to last of the file the
// first answer announced: status 206, a Content-Range of that range and total, and no
// validator other than the first answer's.
bool RangeAnswered(const Answer& answer, quint64 first, quint64 last, quint64 total, const Answer& firstAnswer);

// The address the last answer in a dump of header blocks came from: asked, followed through
// every redirect's Location as curl follows it (a reference resolved against the address before
// it, blanks trimmed, no fragment, bytes curl escapes escaped); asked itself without a redirect.
QString FinalAddress(const QString& asked, const QByteArray& headers);

// Whether two addresses name one scheme, host and port: curl sends a log-in and a Cookie header
// of its own only there.
bool SameOrigin(const QString& a, const QString& b);

// Makes process run curl: it dies with the program, and its arguments begin with -q (the
// user's ~/.curlrc is never read: a line there could send the cookies anywhere), then
// --globoff, so that an address reaches the server as written. The descriptor inherited, when
// one is given, stays open in curl, under the same number.
void PrepareCurl(QProcess& process, int inherited = -1);
void SetCurlArguments(QProcess& process, const QStringList& arguments);

// The maximum download speed in bytes a second that the preference's text gives.
qint32 Maxspeed(const QString& preference);

}  // namespace zol::Downloads
