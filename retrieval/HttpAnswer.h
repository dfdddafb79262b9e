#pragma once

// The reading of an HTTP answer, kept apart from the socket so that it can be driven with
// bytes alone: the status classes, the announced length, the head-end cut, the size limit,
// the header lines of a redirect and the refresh instruction of a short page.

#include "formats/coding/ContentCoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zol::http {

// Text searches and comparisons of the client ignore the letter case of ASCII letters.
qsizetype Find(QByteArrayView text, QByteArrayView what, qsizetype from = 0);
inline bool Contains(QByteArrayView text, QByteArrayView what) { return Find(text, what) >= 0; }
bool Equal(QByteArrayView a, QByteArrayView b);
bool StartsWithText(const QString& text, QLatin1StringView prefix);
bool EqualText(const QString& a, const QString& b);

// The n-th field (from 1) of text split at sep; empty when there are fewer fields.
QByteArray NthField(const QByteArray& text, char sep, int n);
// Text from the wire: UTF-8 when it is valid UTF-8, else Windows Latin-1.
QString PlainText(const QByteArray& bytes);

// The status of an answer from its first line: 200 (also 206, and 404 on a page, which then
// sets got404), 300, 301 (also 308), 302 (also 303 and 307), 401, 402, 403, 408, 500, 503, or
// 999 for anything else.
// mode 2 is a favicon fetch.
int GetStatus(QByteArrayView firstLine, int mode, bool& got404);
// The body length a header block announces: none without a "Content-Length:" line, and none
// when a line holds anything but one number of digits (blanks around it aside, equal numbers
// listed with "," as one) or when two lines disagree.
std::optional<qint64> ContentLength(QByteArrayView headerBlock);
// The length a header block announces; 256000 when it announces none.
qint64 GetLength(QByteArrayView headerBlock);

// One header line: its name up to and including the first ":" (empty when it has none) and
// its value, after the blanks that may follow the colon.
struct HeaderLine {
  QByteArray line;
  QByteArray name;
  QByteArray value;
};
// Where the body of an answer starts: after its first CR LF CR LF, or at its fourth byte when
// it has none.
qsizetype BodyStart(const QByteArray& answer);

// The lines of a header block after the status line.
QList<HeaderLine> HeaderLines(const QByteArray& block);
// The cookie a Set-Cookie line sets: its value up to the first ";". Empty when the cookie
// holds a control character, which must never reach a request.
QByteArray CookieOf(const HeaderLine& line);

// A refresh instruction found in a short page.
struct Refresh {
  bool found = false;   // a line with "http-equiv" and "Refresh" decided the scan
  QByteArray line;      // that line
  int start = 0;        // 1-based position where its URL starts, "URL" + 4; 4 when it has no "URL"
};
Refresh FindRefresh(const QByteArray& text);
// The URL of a refresh line from its start position: up to the quote that closes it (the
// double quote when the line holds one, else the single quote), else up to ">" or the end.
QByteArray RefreshURL(const QByteArray& line, int start);

// A path resolved against a location: a path beginning with "/" unchanged; otherwise the
// location's directory (its path before "?" without the last segment) + "/" + the path.
// With dirOnly the directory alone.
QString Getrelative(const QString& location, const QString& path, bool dirOnly);

// A reference (a Location value) resolved against the path and query of the address asked,
// as RFC 3986 resolves a URI reference.
struct Reference {
  QByteArray scheme;  // in lower case; empty when the reference has none, or the base's own
  bool hasAuthority = false;
  QString authority;  // the host part as written, a log-in and a port included
  QString location;   // the path and query of the target, without its fragment
};
// Bytes above 127 in the path and query are percent-escaped as the bytes they are.
Reference ResolveReference(const QString& base, const QByteArray& reference);
// The scheme a reference names, in lower case, blanks around it aside; empty when it names none.
QByteArray SchemeOf(const QString& reference);

// The path of a request as it is written: bytes that cannot stand in a request line (blanks,
// control characters, bytes above 127) are percent-encoded, and a fragment is left out.
QByteArray RequestPath(const QString& location);
// A host name as it is written in the Host line: control characters and blanks left out, an
// IPv6 address in brackets, and ":" and the port when the port is not 80, since servers build
// their redirects from this line.
QByteArray RequestHost(const QString& host, int port = 80);
// A header's value as it is written: CR, LF and NUL left out, so that it stays one line.
QByteArray HeaderValue(QByteArray value);

// HTML looks for a page's character set in this many bytes of its body, wherever its head ends.
constexpr qsizetype kPrescanBytes = 1024;
// A coded body is decoded at most this many bytes at a time: a body that codes to almost
// nothing decodes at some 70 MB a second, so a slice holds the window for about a millisecond,
// and forty answers decoding side by side for well under the 100 ms a turn may take.
constexpr qint64 kDecodeSlice = 64 * 1024;
// An answer's socket buffers at most this many bytes until its header block has come, and for a
// coded body to its end: while the body's slice waits nothing is taken, so the server's bytes wait
// in the system's receive buffer and the network, not in the program's memory. A body sent plain
// is read as fast as it comes.
constexpr qint64 kReadBytes = kDecodeSlice;
// A favicon's coded body decodes to this much at most, whatever the limit of its socket: an ICO
// with every size up to 256 by 256 is a few hundred KB, a PNG favicon rarely over 1 MB. More is
// no icon.
constexpr qint64 kIconBytes = 1024 * 1024;

// The answer being read, chunk by chunk, and what each chunk decides. A body coded with gzip or
// deflate is decoded as it comes, a slice at a time and only as far as it is read: what is
// joined, counted against the limit and read is what decoded, and a coded body that turns out
// corrupt ends where its decoding stopped.
class AnswerReader {
 public:
  enum class Step {
    More,       // keep reading
    Done,       // hand the answer over; value is the head end, 0 when the body has none
    Errorize,   // end with an error; value is the code
    Redirect,   // a 301 or 302 whose header block is complete
    NoFavicon,  // a favicon answer with a status that is refused
  };
  struct Decision {
    Step step = Step::More;
    int value = 0;
  };

  qint64 Totall = 0;     // body bytes counted, as decoded
  qint64 Length = 0;     // announced body length, as sent; 0 until read
  qsizetype Headpos = 0; // 1-based position of "</head>" relative to the newest chunk

  // Takes the next chunk. htcode and got404 belong to the whole fetch. A page whose head has
  // ended is handed over once the first kPrescanBytes of its body are here, or all of it:
  // until then More, with HeadEnd() set. A coded body decodes at most kDecodeSlice bytes a call;
  // while More comes with Pending(), a call with no new bytes decodes the next slice. A body that
  // announces no length ends at 256000 bytes as decoded, as the same body sent plain does; a coded
  // favicon is read to its own limit.

  Decision Take(const QByteArray& chunk, int& htcode, bool& got404, int mode, qint64 cutoff);
  // The connection closed while the status line or a redirect's header block was still
  // incomplete: what came is all there is. The status is classified from the line as far as it
  // came, and a redirect's header block is its lines that ended.
  Decision Cut(int& htcode, bool& got404, int mode);

  // The 1-based position of the ">" of the page's "</head>" once it has come; 0 before.
  int HeadEnd() const { return int(headEnd_); }
  // Every chunk joined, a coded body decoded.
  const QByteArray& Joined() const { return joined_; }
  // The body is being decoded.
  bool Decoding() const { return decoder_ != nullptr; }
  // Bytes that came wait to be decoded: the next slice needs no new bytes, and takes none.
  bool Pending() const { return decoder_ && decoder_->Waiting(); }
  // Coded bytes that came and wait to be decoded.
  qint64 Held() const { return decoder_ ? decoder_->Held() : 0; }
  // Bytes of a coded body that came, as sent; 0 while the body is not decoded.
  qint64 CodedSize() const { return decoder_ ? codedBody_ : 0; }
  bool HeadersComplete() const { return headerEnd_ >= 0; }
  // The text before the first CR LF CR LF; empty while the header block is incomplete.
  QByteArray HeaderBlock() const;
  // Bytes after the header block, as decoded.
  qint64 BodySize() const;
  void Clear();

 private:
  QByteArray joined_;
  qsizetype headerEnd_ = -1;
  qsizetype headEnd_ = 0;
  bool lineEnded_ = false;  // a line end has come; looked for in each chunk, not the whole answer
  bool codingRead_ = false;  // the header block's codings have been looked at
  std::unique_ptr<coding::BodyDecoder> decoder_;
  bool chunked_ = false;  // the decoded body is chunked: its end is its last chunk, not a length
  qint64 codedBody_ = 0;  // body bytes received, as sent
  bool announced_ = false;  // Length is the header block's, not the 256000 read without one

  // Starts decoding a body coded with gzip or deflate: the body bytes joined so far are decoded,
  // as far as the first slice goes.
  void startDecoding(int mode, qint64 cutoff);
  // The size limit of the body: a favicon that decodes is held to an icon's size.
  qint64 limit(int mode, qint64 cutoff) const { return decoder_ && mode == 2 ? qMin(cutoff, kIconBytes) : cutoff; }
  // Decoded bytes that may be joined by this call: a slice, never more than one past the limit,
  // which then ends the answer, and never past where a body without a length ends.
  qint64 slice(int mode, qint64 cutoff) const;
  // Where a coded body without a length ends, as decoded: a page at 256000 bytes, as the same
  // body sent plain; a favicon one past its limit, which makes it no icon, as with a length.
  qint64 unannounced(int mode, qint64 cutoff) const { return mode == 2 ? limit(mode, cutoff) + 1 : Length; }
  // Length from the complete header block: the length it announces, else 256000.
  void readLength();
  // The body has all come: its announced length, where it ends without one, or the end of its
  // coded stream.
  bool bodyEnded(qint64 body, int mode, qint64 cutoff) const;
};

}  // namespace zol::http
