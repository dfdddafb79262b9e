#include "downloads/CurlSetup.h"

#include "formats/framing/ContentLength.h"
#include "formats/uri/UriReference.h"

#include <QDateTime>
#include <QList>
#include <QProcess>

#include <cmath>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace zol::Downloads {

const char* const kIconAttribute = "user.zoltarnquill.icon";

QString PlainName(const QString& name) {
  QString plain;
  plain.reserve(name.size());
  for (const QChar c : name) {
    if (c == '/' || c == '\\') {
      plain += '_';
    } else if (c.unicode() >= 0x20 && c.unicode() != 0x7f && c.category() != QChar::Other_Control) {
      plain += c;
    }
  }
  qsizetype start = 0;
  while (start < plain.size() && (plain[start] == '-' || plain[start] == '.')) ++start;
  plain.remove(0, start);
  if (plain.isEmpty()) return QStringLiteral("download");
  // No file system here holds a name longer than 255 bytes: a longer one keeps its start and
  // a short extension.
  constexpr qsizetype kMaxBytes = 255;
  if (plain.toUtf8().size() <= kMaxBytes) return plain;
  const qsizetype dot = plain.lastIndexOf('.');
  QString extension = dot > 0 ? plain.mid(dot) : QString();
  if (extension.toUtf8().size() > 32) extension.clear();
  const QString stem = extension.isEmpty() ? plain : plain.left(dot);
  const qsizetype budget = kMaxBytes - extension.toUtf8().size();
  qsizetype bytes = 0;
  qsizetype end = 0;
  while (end < stem.size()) {
    // One code point at a time, so that a surrogate pair is never split.
    const qsizetype width = stem[end].isHighSurrogate() && end + 1 < stem.size() ? 2 : 1;
    const qsizetype size = stem.mid(end, width).toUtf8().size();
    if (bytes + size > budget) break;
    bytes += size;
    end += width;
  }
  return stem.left(end) + extension;
}

QByteArray ConfigLine(const char* option, const QString& value) {
  QByteArray quoted;
  for (const char c : value.toUtf8()) {
    switch (c) {
      case '\\': quoted += "\\\\"; break;
      case '"': quoted += "\\\""; break;
      case '\t': quoted += "\\t"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\v': quoted += "\\v"; break;
      default: quoted += c;
    }
  }
  return QByteArray(option) + " = \"" + quoted + "\"\n";
}

QString HeaderText(const QString& text) {
  QString clean = text;
  clean.removeIf([](QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; });
  return clean;
}

QByteArray ConfigHeader(const QString& header) { return ConfigLine("header", HeaderText(header)); }

QString RequestAddress(const QString& url) { return QString::fromUtf8(uri::EscapedAddress(url.toUtf8())); }

void SetProgressIcon(const QString& file, const QString& iconName) {
  const QByteArray path = file.toLocal8Bit();
  const QByteArray value = iconName.toUtf8();
  ::setxattr(path.constData(), kIconAttribute, value.constData(), static_cast<size_t>(value.size()), 0);
}

void RemoveProgressIcon(const QString& file) {
  ::removexattr(file.toLocal8Bit().constData(), kIconAttribute);
}

QString ProgressIcon(const QString& file) {
  char value[256];
  const ssize_t n = ::getxattr(file.toLocal8Bit().constData(), kIconAttribute, value, sizeof value);
  return n < 0 ? QString() : QString::fromUtf8(value, static_cast<qsizetype>(n));
}

QByteArray Answer::header(const QByteArray& name) const {
  for (const auto& [n, v] : headers) {
    if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
  }
  return {};
}

framing::ContentLength Answer::Length() const { return framing::ReadContentLength(lines); }

namespace {

// Every answer in a dump of header blocks, in the order they came.
QList<Answer> answersIn(const QByteArray& headers) {
  // Every answer's block starts with its status line and ends with an empty line; a line
  // without its line end is still being written.
  QList<Answer> answers;
  const QList<QByteArray> pieces = headers.split('\n');
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    const QByteArray line = pieces[i].trimmed();
    const bool ended = i + 1 < pieces.size();
    if (line.startsWith("HTTP/")) {
      answers.append(Answer());
      answers.last().status = line.split(' ').value(1).toInt();
      continue;
    }
    if (answers.isEmpty()) continue;
    Answer& answer = answers.last();
    if (line.isEmpty()) {
      if (answer.status != 0 && ended) answer.whole = true;
    } else if (answer.status != 0 && !answer.whole) {
      const qsizetype colon = line.indexOf(':');
      if (colon > 0) answer.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
      // A line still being written may yet say more.
      if (ended) answer.lines.append(pieces[i].endsWith('\r') ? pieces[i].chopped(1) : pieces[i]);
    }
  }
  return answers;
}

}  // namespace

Answer LastAnswer(const QByteArray& headers) {
  const QList<Answer> answers = answersIn(headers);
  return answers.isEmpty() ? Answer() : answers.last();
}

void HeaderDump::Add(const QByteArray& more) {
  qsizetype at = 0;
  while (at < more.size()) {
    const qsizetype end = more.indexOf('\n', at);
    const qsizetype to = end < 0 ? more.size() : end + 1;
    // A line longer than any curl writes keeps its start.
    const qsizetype room = kLineBytes - partial_.size();
    if (room > 0) partial_.append(QByteArrayView(more).sliced(at, qMin(room, to - at)));
    at = to;
    if (end < 0) break;
    QByteArray line = std::move(partial_);
    partial_.clear();
    if (!line.endsWith('\n')) line.append('\n');
    takeLine(line);
  }
}

void HeaderDump::takeLine(const QByteArray& line) {
  // Read as answersIn and FinalAddress read it.
  const QByteArray trimmed = line.trimmed();
  if (trimmed.startsWith("HTTP/")) {
    fold();
    statusLine_ = line;
    status_ = trimmed.split(' ').value(1).toInt();
    head_ = line;
    return;
  }
  const bool inBlock = status_ != 0 && !whole_;
  bool deciding = false;  // kept past head_
  QByteArray* tail = nullptr;
  if (inBlock && trimmed.isEmpty()) {
    whole_ = true;
    deciding = true;
    tail = &tailEnd_;
  } else if (inBlock) {
    const QByteArray bare = line.endsWith("\r\n") ? line.chopped(2) : line.chopped(1);
    const framing::ContentLength next = framing::ReadContentLength(lengthLines_ + QList<QByteArray>{bare});
    if (next.kind != verdict_.kind || next.length != verdict_.length) {
      verdict_ = next;
      lengthLines_.append(bare);
      deciding = true;
      tail = &tailLengths_;
    }
    const qsizetype colon = trimmed.indexOf(':');
    if (colon > 0 && trimmed.left(colon).trimmed().compare("Location", Qt::CaseInsensitive) == 0) {
      location_ = line;
      deciding = true;
      tailLocation_.clear();
      tail = &tailLocation_;
    }
  }
  if (!overflow_ && head_.size() + line.size() <= kBlockBytes) {
    head_ += line;
    return;
  }
  overflow_ = true;
  if (deciding) *tail += line;
}

void HeaderDump::fold() {
  const bool redirect = status_ >= 300 && status_ < 400 && status_ != 304 && !location_.isEmpty();
  const bool broken = verdict_.kind == framing::ContentLength::Kind::Broken;
  // One block whose lengths cannot be trusted decides for every later one.
  if (whole_ && (redirect || (broken && !keptBroken_))) {
    kept_ += statusLine_;
    for (const QByteArray& length : lengthLines_) kept_ += length + "\r\n";
    kept_ += location_;
    kept_ += "\r\n";
  }
  const QByteArray kept = std::move(kept_);
  const bool keptBroken = keptBroken_ || (whole_ && broken);
  Clear();
  kept_ = kept;
  keptBroken_ = keptBroken;
}

QByteArray HeaderDump::Text() const {
  QByteArray text = kept_ + head_;
  if (overflow_) text += tailLengths_ + tailLocation_ + tailEnd_;
  return text + partial_;
}

quint64 AnnouncedLength(const QByteArray& headers) {
  const Answer answer = LastAnswer(headers);
  if (answer.status < 200 || answer.status > 299) return 0;
  const framing::ContentLength length = answer.Length();
  return length.kind == framing::ContentLength::Kind::Length ? static_cast<quint64>(length.length) : 0;
}

bool UntrustedLength(const QByteArray& headers) {
  for (const Answer& answer : answersIn(headers)) {
    if (answer.whole && answer.Length().kind == framing::ContentLength::Kind::Broken) return true;
  }
  return false;
}

QByteArray RangeValidator(const Answer& first) {
  const QByteArray tag = first.header("ETag");
  // A weak tag may not stand in If-Range, and a strong one is quoted.
  if (tag.size() >= 2 && tag.startsWith('"') && tag.endsWith('"')) return tag;
  // Nor may a date that is none.
  const QByteArray date = first.header("Last-Modified").trimmed();
  const QDateTime when =
      QDateTime::fromString(QString::fromLatin1(date), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
  return when.isValid() ? date : QByteArray();
}

namespace {
bool decimal(const QByteArray& text, quint64& value) {
  if (text.isEmpty() || text.size() > 19) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = text.toULongLong();
  return true;
}
}  // namespace

bool RangeAnswered(const Answer& answer, quint64 first, quint64 last, quint64 total, const Answer& firstAnswer) {
  if (answer.status != 206) return false;
  // "bytes first-last/total"
  const QByteArray range = answer.header("Content-Range");
  if (!range.startsWith("bytes ") && !range.startsWith("Bytes ") && !range.startsWith("BYTES ")) return false;
  const QByteArray bounds = range.mid(6).trimmed();
  const qsizetype dash = bounds.indexOf('-');
  const qsizetype slash = bounds.indexOf('/');
  quint64 from = 0;
  quint64 to = 0;
  quint64 size = 0;
  if (dash < 0 || slash < dash || !decimal(bounds.left(dash), from) || !decimal(bounds.mid(dash + 1, slash - dash - 1), to) ||
      !decimal(bounds.mid(slash + 1), size)) {
    return false;
  }
  if (from != first || to != last || size != total) return false;
  // A validator that differs from the first answer's belongs to another file.
  for (const char* name : {"ETag", "Last-Modified"}) {
    const QByteArray was = firstAnswer.header(name);
    const QByteArray is = answer.header(name);
    if (!was.isEmpty() && !is.isEmpty() && was != is) return false;
  }
  return true;
}

namespace {

QByteArray joined(const uri::Parts& r) {
  QByteArray out;
  if (!r.scheme.isEmpty()) out += r.scheme + ':';
  if (r.authority) out += "//" + *r.authority;
  // A path-less address asks "/".
  out += r.authority && r.path.isEmpty() ? QByteArray("/") : r.path;
  if (r.query) out += '?' + *r.query;
  return out;
}

// A reference resolved against base as RFC 3986 resolves it.
QByteArray resolved(const QByteArray& base, const QByteArray& reference) {
  return joined(uri::Resolve(uri::Split(base), uri::Split(reference)));
}

// A Location as curl sends it on: blanks around it trimmed, blanks, controls and bytes over 127
// inside it escaped.
QByteArray escapedLocation(const QByteArray& location) { return uri::EscapedUnwritable(location.trimmed()); }

// The host and port of an authority, without its log-in; the port is the scheme's own when none
// is written.
QPair<QByteArray, QByteArray> hostAndPort(const uri::Parts& r) {
  const QByteArray written = r.authority.value_or(QByteArray());
  QByteArray authority = written.mid(written.lastIndexOf('@') + 1).toLower();
  QByteArray port;
  const qsizetype bracket = authority.lastIndexOf(']');
  const qsizetype colon = authority.lastIndexOf(':');
  if (colon > bracket) {
    port = authority.mid(colon + 1);
    authority.truncate(colon);
  }
  if (port.isEmpty()) port = r.scheme == "https" ? "443" : r.scheme == "ftp" ? "21" : "80";
  return {authority, port};
}

}  // namespace

QString FinalAddress(const QString& asked, const QByteArray& headers) {
  QByteArray address = asked.toUtf8();
  int status = 0;
  QByteArray location;
  const QList<QByteArray> lines = headers.split('\n');
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    if (line.startsWith("HTTP/")) {
      status = line.split(' ').value(1).toInt();
      location.clear();
    } else if (line.isEmpty()) {
      // curl follows every redirect but "not modified" that names a place.
      if (status >= 300 && status < 400 && status != 304 && !location.isEmpty()) {
        address = resolved(address, escapedLocation(location));
      }
      status = 0;
    } else if (status != 0) {
      const qsizetype colon = line.indexOf(':');
      if (colon > 0 && line.left(colon).trimmed().compare("Location", Qt::CaseInsensitive) == 0) {
        location = line.mid(colon + 1).trimmed();
      }
    }
  }
  return QString::fromUtf8(address);
}

bool SameOrigin(const QString& a, const QString& b) {
  const uri::Parts ra = uri::Split(a.toUtf8());
  const uri::Parts rb = uri::Split(b.toUtf8());
  return ra.scheme == rb.scheme && ra.authority.has_value() == rb.authority.has_value() &&
         hostAndPort(ra) == hostAndPort(rb);
}

void PrepareCurl(QProcess& process, int inherited) {
  process.setProgram("curl");
  // curl dies with the program, however the program ends; one whose program is already gone
  // before it could ask for that never starts.
  const pid_t program = ::getpid();
  process.setChildProcessModifier([program, inherited] {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != program) ::_exit(127);
    if (inherited >= 0) ::fcntl(inherited, F_SETFD, 0);
  });
}

void SetCurlArguments(QProcess& process, const QStringList& arguments) {
  // -q counts only as the very first argument.
  process.setArguments(QStringList{"-q", "--globoff"} + arguments);
}

qint32 Maxspeed(const QString& preference) {
  const double s = std::trunc(preference.trimmed().toDouble());
  const double maxspeed = (s * s * s / 50000.0 + 28.0) * 1000.0;
  if (!std::isfinite(maxspeed) || maxspeed >= 2147483647.0) return 2147483647;
  if (maxspeed <= -2147483648.0) return -2147483647 - 1;
  return static_cast<qint32>(maxspeed);
}

}  // namespace zol::Downloads
