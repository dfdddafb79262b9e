#include "formats/addresslist/AddressList.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <utility>

namespace zol::AddressList {

namespace {

// A line's bytes kept while it is read: past this it is longer than an address can be in any
// of the encodings read, blanks around it included.
constexpr qsizetype kMaxLineBytes = 4 * kMaxAddress;

// A line with a control character or NUL in it is no address. The control characters are C0,
// DEL and C1 and no others, so no look-up in the character tables is needed for each
// character of a long list.
bool holdsControl(QStringView line) {
  for (const QChar c : line) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) return true;
  }
  return false;
}

bool asciiLetter(char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'); }
bool asciiDigit(char16_t u) { return u >= u'0' && u <= u'9'; }

// The length of the scheme the line begins with, its ":" not counted; 0 when none. A host
// and port ("a.com:8080/x", "localhost:") is no scheme.
qsizetype schemeLength(QStringView line) {
  const qsizetype n = line.size();
  if (n == 0 || !asciiLetter(line[0].unicode())) return 0;
  qsizetype i = 1;
  while (i < n) {
    const char16_t u = line[i].unicode();
    if (!asciiLetter(u) && !asciiDigit(u) && u != u'+' && u != u'-' && u != u'.') break;
    ++i;
  }
  if (i == n || line[i] != u':') return 0;
  if (line.mid(i + 1).startsWith(QLatin1StringView("//"))) return i;
  qsizetype end = i + 1;
  while (end < n && asciiDigit(line[end].unicode())) ++end;
  if (end == n || line[end] == u'/' || line[end] == u'?' || line[end] == u'#') return 0;
  return i;
}

bool takenScheme(QStringView scheme) {
  for (const char* taken : {"http", "https", "ftp"}) {
    if (scheme.compare(QLatin1StringView(taken), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// Whether the line begins with one of the taken schemes and "//".
bool beginsWithTakenScheme(QStringView line) {
  const qsizetype length = schemeLength(line);
  return length > 0 && takenScheme(line.left(length)) && line.mid(length + 1).startsWith(QLatin1StringView("//"));
}

}  // namespace

Line Judge(QStringView line) {
  if (line.isEmpty()) return Line::Blank;
  if (line.size() > kMaxAddress) return Line::TooLong;
  if (holdsControl(line)) return Line::NotText;
  const qsizetype scheme = schemeLength(line);
  if (scheme > 0 && !takenScheme(line.left(scheme))) return Line::OtherScheme;
  return Line::Address;
}

qsizetype CountLines(QStringView text) {
  const qsizetype n = text.size();
  const char16_t* units = text.utf16();
  qsizetype lines = 0;
  for (qsizetype i = 0; i < n; ++i) {
    // LF right after CR ends nothing more.
    if (units[i] == u'\n') {
      lines += i == 0 || units[i - 1] != u'\r';
    } else if (units[i] == u'\r') {
      ++lines;
    }
  }
  return lines + (n > 0 && units[n - 1] != u'\n' && units[n - 1] != u'\r');
}

QStringList Split(QStringView text, qsizetype* tooLong) {
  QStringList lines;
  lines.reserve(CountLines(text));
  const qsizetype n = text.size();
  qsizetype from = 0;
  while (from < n) {
    qsizetype end = from;
    while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) ++end;
    // A CR LF pair leaves an empty line between its two ends, which gives nothing.
    const QStringView line = text.mid(from, end - from).trimmed();
    const Line kind = Judge(line);
    if (kind == Line::Address) {
      lines << line.toString();
    } else if (kind == Line::TooLong && tooLong) {
      ++*tooLong;
    }
    from = end + 1;
  }
  return lines;
}

Reader::Reader(QIODevice& device) : device_(device) {}

bool Reader::ReadOn(qint64 bytes) {
  if (done_) return false;
  char buffer[64 * 1024];
  for (qint64 read = 0; read < bytes;) {
    const qint64 n = device_.read(buffer, std::min<qint64>(qint64(sizeof buffer), bytes - read));
    if (n < 0) {
      // The line the failure cut off is not taken: what was read of it may be part of an address.
      whole_ = false;
      error_ = device_.errorString();
      done_ = true;
      return false;
    }
    if (n == 0) {
      if (!started_) {
        started_ = true;
        Scan(head_.constData(), head_.size());
      }
      // A last line without its end, and a UTF-16 unit left half.
      if (hasOdd_) line_ += odd_;
      if (!line_.isEmpty() || overlong_ || hasOdd_) EndLine();
      done_ = true;
      return false;
    }
    Scan(buffer, qsizetype(n));
    read += n;
  }
  return true;
}

void Reader::Scan(const char* data, qsizetype size) {
  if (!started_) {
    head_.append(data, size);
    if (head_.size() < 3) return;
    started_ = true;
    qsizetype skip = 0;
    if (head_.startsWith("\xEF\xBB\xBF")) {
      skip = 3;
    } else if (head_.startsWith("\xFF\xFE")) {
      encoding_ = Encoding::Utf16LE;
      skip = 2;
    } else if (head_.startsWith("\xFE\xFF")) {
      encoding_ = Encoding::Utf16BE;
      skip = 2;
    }
    const QByteArray head = std::exchange(head_, QByteArray());
    Scan(head.constData() + skip, head.size() - skip);
    return;
  }
  const auto keep = [this](const char* from, qsizetype count) {
    if (overlong_ || count == 0) return;
    if (line_.size() + count > kMaxLineBytes) {
      overlong_ = true;
      line_.clear();
      return;
    }
    line_.append(from, count);
  };
  const auto lineEnd = [this](char16_t unit) {
    // LF right after CR ends nothing more.
    if (unit == u'\n' && afterCR_) {
      afterCR_ = false;
      return;
    }
    afterCR_ = unit == u'\r';
    EndLine();
  };
  if (encoding_ == Encoding::Utf8) {
    qsizetype from = 0;
    while (from < size) {
      qsizetype end = from;
      while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
      if (end > from) {
        afterCR_ = false;
        if (!binary_ && std::memchr(data + from, 0, size_t(end - from))) binary_ = true;
        keep(data + from, end - from);
      }
      if (end == size) break;
      lineEnd(char16_t(data[end]));
      from = end + 1;
    }
  } else {
    const bool little = encoding_ == Encoding::Utf16LE;
    qsizetype i = 0;
    if (hasOdd_ && size > 0) {
      // A unit split between two pieces.
      const char pair[2] = {odd_, data[0]};
      hasOdd_ = false;
      i = 1;
      const char16_t unit =
          little ? char16_t(uchar(pair[0]) | uchar(pair[1]) << 8) : char16_t(uchar(pair[0]) << 8 | uchar(pair[1]));
      if (unit == u'\n' || unit == u'\r') {
        lineEnd(unit);
      } else {
        afterCR_ = false;
        if (unit == 0) binary_ = true;
        keep(pair, 2);
      }
    }
    qsizetype from = i;
    for (; i + 1 < size; i += 2) {
      const char16_t unit = little ? char16_t(uchar(data[i]) | uchar(data[i + 1]) << 8)
                                   : char16_t(uchar(data[i]) << 8 | uchar(data[i + 1]));
      if (unit == 0) binary_ = true;
      if (unit != u'\n' && unit != u'\r') continue;
      if (i > from) {
        afterCR_ = false;
        keep(data + from, i - from);
      }
      lineEnd(unit);
      from = i + 2;
    }
    if (i > from) {
      afterCR_ = false;
      keep(data + from, i - from);
    }
    if (i < size) {
      odd_ = data[i];
      hasOdd_ = true;
    }
  }
  if (binary_ && !plain_.empty()) {
    // The addresses without a scheme that an earlier piece gave were some of the file's junk.
    qsizetype kept = 0;
    std::size_t next = 0;
    for (qsizetype k = 0; k < addresses_.size(); ++k) {
      if (next < plain_.size() && plain_[next] == k) {
        ++next;
        continue;
      }
      if (kept != k) addresses_[kept] = std::move(addresses_[k]);
      ++kept;
    }
    addresses_.resize(kept);
    plain_.clear();
  }
}

void Reader::EndLine() {
  ++lines_;
  if (overlong_) {
    if (tooLong_++ == 0) firstTooLong_ = lines_;
  } else if (!line_.isEmpty()) {
    QStringDecoder decoder(encoding_ == Encoding::Utf8      ? QStringDecoder::Utf8
                           : encoding_ == Encoding::Utf16LE ? QStringDecoder::Utf16LE
                                                            : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(line_);
    // Bytes that are no text in the list's encoding: the line is no address, as a blank one.
    if (!decoder.hasError() && QStringView(text).isValidUtf16()) Decide(QStringView(text).trimmed());
  }
  overlong_ = false;
  line_.clear();
}

void Reader::Decide(QStringView line) {
  switch (Judge(line)) {
    case Line::Address:
      if (!beginsWithTakenScheme(line)) {
        if (binary_) return;
        plain_.push_back(addresses_.size());
      }
      addresses_ << line.toString();
      return;
    case Line::TooLong:
      if (tooLong_++ == 0) firstTooLong_ = lines_;
      return;
    default:
      return;
  }
}

QStringList Reader::Take() {
  plain_.clear();
  return std::exchange(addresses_, QStringList());
}

}  // namespace zol::AddressList
