#include "retrieval/HttpAnswer.h"

#include "formats/framing/ContentLength.h"
#include "formats/uri/UriReference.h"

#include <QStringDecoder>

#include <optional>

namespace zol::http {

namespace {

const QByteArray kCRLF("\r\n");
const QByteArray kCRLF2("\r\n\r\n");

inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

QByteArray firstLine(const QByteArray& text) {
  const qsizetype end = text.indexOf(kCRLF);
  return end < 0 ? text : text.left(end);
}

// The values of a header block's lines named name, in order, found without splitting the block
// into its lines: the name is matched whole, up to the line's first colon.
QList<QByteArray> headerValues(QByteArrayView block, QByteArrayView name) {
  QList<QByteArray> values;
  // The status line names no header.
  qsizetype from = block.indexOf(QByteArrayView(kCRLF));
  while (from >= 0) {
    from += 2;
    const qsizetype end = block.indexOf(QByteArrayView(kCRLF), from);
    const QByteArrayView line = block.sliced(from, (end < 0 ? block.size() : end) - from);
    from = end;
    if (line.size() <= name.size() || line[name.size()] != ':' || !Equal(line.first(name.size()), name)) continue;
    qsizetype at = name.size() + 1;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    values.append(line.sliced(at).toByteArray());
  }
  return values;
}

QList<QByteArray> splitAt(const QByteArray& text, const QByteArray& sep) {
  QList<QByteArray> parts;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = text.indexOf(sep, from);
    if (at < 0) break;
    parts.append(text.mid(from, at - from));
    from = at + sep.size();
  }
  parts.append(text.mid(from));
  return parts;
}

}  // namespace

qsizetype Find(QByteArrayView text, QByteArrayView what, qsizetype from) {
  if (from < 0) from = 0;
  const qsizetype n = text.size();
  const qsizetype m = what.size();
  if (m == 0) return from <= n ? from : -1;
  const char first = lower(what[0]);
  for (qsizetype i = from; i + m <= n; ++i) {
    if (lower(text[i]) != first) continue;
    qsizetype k = 1;
    while (k < m && lower(text[i + k]) == lower(what[k])) ++k;
    if (k == m) return i;
  }
  return -1;
}

bool Equal(QByteArrayView a, QByteArrayView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool StartsWithText(const QString& text, QLatin1StringView prefix) {
  return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool EqualText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QByteArray NthField(const QByteArray& text, char sep, int n) {
  if (n < 1) return {};
  qsizetype from = 0;
  for (int field = 1; field < n; ++field) {
    const qsizetype at = text.indexOf(sep, from);
    if (at < 0) return {};
    from = at + 1;
  }
  const qsizetype end = text.indexOf(sep, from);
  return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

QString PlainText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  QStringDecoder windows("windows-1252");
  if (windows.isValid()) return windows.decode(bytes);
  return QString::fromLatin1(bytes);
}

int GetStatus(QByteArrayView line, int mode, bool& got404) {
  // A page fetch is always a GET, so 303, 307 and 308 are followed as 301 and 302 are.
  static const struct {
    const char* text;
    int code;
  } kCodes[] = {{"200", 200}, {"206", 200}, {"300", 300}, {"301", 301}, {"302", 302},
                {"303", 302}, {"307", 302}, {"308", 301}, {"401", 401}, {"402", 402},
                {"403", 403}, {"404", 404}, {"408", 408}, {"500", 500}, {"503", 503}};
  for (const auto& c : kCodes) {
    if (line.indexOf(QByteArrayView(c.text)) < 0) continue;
    if (c.code != 404) return c.code;
    if (mode == 2) return 999;
    got404 = true;
    return 200;
  }
  return 999;
}

std::optional<qint64> ContentLength(QByteArrayView block) {
  // A length that cannot be trusted is none at all: the page is then read as one without a
  // length, never cut at a wrong one.
  QList<QByteArray> lines;
  for (const HeaderLine& h : HeaderLines(block.toByteArray())) lines.append(h.line);
  const framing::ContentLength length = framing::ReadContentLength(lines);
  if (length.kind != framing::ContentLength::Kind::Length) return std::nullopt;
  return length.length;
}

qint64 GetLength(QByteArrayView block) { return ContentLength(block).value_or(256000); }

qsizetype BodyStart(const QByteArray& answer) {
  const qsizetype blank = answer.indexOf(kCRLF2);
  return blank < 0 ? 3 : blank + 4;
}

QList<HeaderLine> HeaderLines(const QByteArray& block) {
  QList<HeaderLine> out;
  const QList<QByteArray> lines = splitAt(block, kCRLF);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    HeaderLine h;
    h.line = lines[i];
    const qsizetype colon = h.line.indexOf(':');
    if (colon >= 0) {
      h.name = h.line.left(colon + 1);
      qsizetype from = colon + 1;
      while (from < h.line.size() && (h.line[from] == ' ' || h.line[from] == '\t')) ++from;
      h.value = h.line.mid(from);
    }
    out.append(h);
  }
  return out;
}

QByteArray CookieOf(const HeaderLine& h) {
  const qsizetype semi = h.value.indexOf(';');
  // A cookie without attributes runs to the end of its line.
  const QByteArray cookie = semi < 0 ? h.value : h.value.left(semi);
  for (char c : cookie)
    if ((unsigned char)c < 0x20 || c == 0x7F) return {};
  return cookie;
}

Refresh FindRefresh(const QByteArray& text) {
  const char sep = text.contains('\n') ? '\n' : '\r';
  Refresh r;
  qsizetype from = 0;
  while (from <= text.size()) {
    qsizetype end = text.indexOf(sep, from);
    if (end < 0) end = text.size();
    const QByteArrayView line = QByteArrayView(text).sliced(from, end - from);
    from = end + 1;
    if (Contains(line, "http-equiv")) {
      if (!Contains(line, "refresh")) continue;
      r.found = true;
      r.line = line.toByteArray();
      const qsizetype url = Find(line, "URL");
      r.start = int(url < 0 ? 4 : url + 1 + 4);
      return r;
    }
    if (Contains(line, "document.location")) return r;
  }
  return r;
}

QByteArray RefreshURL(const QByteArray& line, int start) {
  const char quote = line.contains('"') ? '"' : '\'';
  const qsizetype from = qsizetype(start) - 1;
  if (from >= line.size()) return {};
  qsizetype end = line.indexOf(quote, from);
  if (end < 0) end = line.indexOf('>', from);
  if (end < 0) end = line.size();
  return line.mid(from, end - from).trimmed();
}

QString Getrelative(const QString& location, const QString& path, bool dirOnly) {
  if (!dirOnly && path.startsWith(QLatin1Char('/'))) return path;
  const qsizetype query = location.indexOf(QLatin1Char('?'));
  const QString base = query < 0 ? location : location.left(query);
  const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
  const QString dir = slash < 0 ? QString() : base.left(slash);
  return dirOnly ? dir : dir + QLatin1Char('/') + path;
}

Reference ResolveReference(const QString& base, const QByteArray& reference) {
  uri::Parts r = uri::Split(reference);
  // An "http:" without "//" is read as a reference on the same server, as browsers read it.
  if (r.scheme == "http" && !r.authority) r.scheme.clear();
  uri::Parts b = uri::Split(base.toUtf8());
  // The address asked always has a path, "/" at least.
  if (!b.path.contains('/')) b.path = "/";
  // The base is a path and query: the target has an authority only where the reference does.
  const uri::Parts target = uri::Resolve(b, r);
  Reference t;
  t.scheme = target.scheme;
  t.hasAuthority = target.authority.has_value();
  t.authority = PlainText(target.authority.value_or(QByteArray()));
  // A path-less address asks for "/", with its query.
  QByteArray location = uri::EscapedHigh(t.hasAuthority && target.path.isEmpty() ? QByteArray("/") : target.path);
  if (target.query) location += '?' + uri::EscapedHigh(*target.query);
  t.location = QString::fromLatin1(location);
  return t;
}

QByteArray SchemeOf(const QString& reference) { return uri::Split(reference.trimmed().toUtf8()).scheme; }

QByteArray RequestPath(const QString& location) {
  const QByteArray whole = location.toUtf8();
  // The fragment is the reader's, never the server's.
  const qsizetype hash = whole.indexOf('#');
  return uri::EscapedUnwritable(hash < 0 ? whole : whole.left(hash));
}

QByteArray RequestHost(const QString& host, int port) {
  QByteArray out;
  for (char c : host.toUtf8())
    if ((unsigned char)c > 0x20 && c != 0x7F) out += c;
  if (out.contains(':') && !out.startsWith('[')) out = '[' + out + ']';
  if (port != 80) out += ':' + QByteArray::number(port);
  return out;
}

QByteArray HeaderValue(QByteArray value) {
  value.removeIf([](char c) { return c == '\r' || c == '\n' || c == '\0'; });
  return value;
}

AnswerReader::Decision AnswerReader::Take(const QByteArray& chunk, int& htcode, bool& got404, int mode,
                                          qint64 cutoff) {
  qsizetype before = joined_.size();
  if (decoder_) {
    codedBody_ += chunk.size();
    decoder_->Take(chunk, joined_, slice(mode, cutoff));
  } else {
    joined_ += chunk;
    lineEnded_ = lineEnded_ || chunk.contains('\n');
    // The blank line and "</head>" are looked for across chunk boundaries: where the network
    // happens to split the answer must not change what is read.
    if (headerEnd_ < 0) headerEnd_ = joined_.indexOf(kCRLF2, qMax<qsizetype>(0, before - 3));
  }

  if (htcode != 200) {
    // The status line is classified once it is whole.
    if (!lineEnded_ && joined_.size() <= cutoff) return {};
    htcode = GetStatus(firstLine(joined_), mode, got404);
  }

  if (htcode == 200) {
    if (headerEnd_ >= 0 && !codingRead_) {
      codingRead_ = true;
      startDecoding(mode, cutoff);
      before = qMin(before, headerEnd_ + 4);
    }
    // The head ends in the body alone, so "</head>" is looked for once the body has begun.
    if (mode == 0 && headerEnd_ >= 0) {
      if (headEnd_ == 0) {
        const qsizetype at = Find(joined_, "</head>", qMax<qsizetype>(before - 6, headerEnd_ + 4));
        if (at >= 0) {
          Headpos = at - before + 1;
          headEnd_ = at + 7;
        }
      }
      if (headEnd_ > 0) {
        // A character set may be declared after the head, within the bytes HTML looks in.
        const qint64 body = joined_.size() - (headerEnd_ + 4);
        readLength();
        if (body >= kPrescanBytes || bodyEnded(body, mode, cutoff) || body >= cutoff)
          return {Step::Done, int(headEnd_)};
        return {};
      }
    }
    Headpos = 0;
    Totall = headerEnd_ >= 0 ? joined_.size() - (headerEnd_ + 4) : joined_.size();
    if (Totall > limit(mode, cutoff)) return {Step::Errorize, 1102};
    // The announced length is read once the header block is complete.
    if (headerEnd_ < 0) return {};
    readLength();
    // A page without a head end has no head section, however its reads fell.
    if (bodyEnded(Totall, mode, cutoff) || (Length == 0 && !chunked_ && !Pending())) return {Step::Done, 0};
    return {};
  }
  if (htcode == 301 || htcode == 302) {
    // Its header lines are read once they are all there.
    if (headerEnd_ < 0) return joined_.size() > cutoff ? Decision{Step::Errorize, 1102} : Decision{};
    return {Step::Redirect, 0};
  }
  if (mode == 2) return {Step::NoFavicon, 0};
  return {Step::Errorize, htcode};
}

AnswerReader::Decision AnswerReader::Cut(int& htcode, bool& got404, int mode) {
  if (htcode != 200 && htcode != 301 && htcode != 302) htcode = GetStatus(firstLine(joined_), mode, got404);
  if (htcode == 200) return {Step::Done, 0};
  if (htcode == 301 || htcode == 302) {
    if (headerEnd_ < 0) {
      const qsizetype lastEnd = joined_.lastIndexOf(kCRLF);
      headerEnd_ = lastEnd < 0 ? joined_.size() : lastEnd;
    }
    return {Step::Redirect, 0};
  }
  if (mode == 2) return {Step::NoFavicon, 0};
  return {Step::Errorize, htcode};
}

void AnswerReader::startDecoding(int mode, qint64 cutoff) {
  const QByteArrayView block = QByteArrayView(joined_).first(headerEnd_);
  const coding::Coding coding = coding::CodingOf(headerValues(block, "Content-Encoding"));
  // A coding this client does not know is left as it came.
  if (coding != coding::Coding::Gzip && coding != coding::Coding::Deflate) return;
  chunked_ = coding::IsChunked(headerValues(block, "Transfer-Encoding"));
  readLength();
  const qsizetype bodyAt = headerEnd_ + 4;
  const QByteArray coded = joined_.mid(bodyAt);
  joined_.truncate(bodyAt);
  decoder_ = std::make_unique<coding::BodyDecoder>(coding, chunked_);
  codedBody_ = coded.size();
  decoder_->Take(coded, joined_, slice(mode, cutoff));
}

qint64 AnswerReader::slice(int mode, qint64 cutoff) const {
  qint64 room = qMin(kDecodeSlice, limit(mode, cutoff) + 1 - BodySize());
  if (!announced_ && Length > 0) room = qMin(room, unannounced(mode, cutoff) - BodySize());
  return qMax<qint64>(0, room);
}

void AnswerReader::readLength() {
  if (Length != 0) return;
  const std::optional<qint64> announced = ContentLength(HeaderBlock());
  announced_ = announced.has_value();
  Length = announced.value_or(256000);
}

bool AnswerReader::bodyEnded(qint64 body, int mode, qint64 cutoff) const {
  if (!decoder_) return body >= Length;
  // Without a length the body is read to its end as it decodes, however the reads fell and
  // whatever waits to be decoded: as the same body sent plain.
  if (!announced_) return body >= unannounced(mode, cutoff) || decoder_->Ended();
  // The announced length counts the bytes as sent, and what came of them is decoded; a chunked
  // body has none.
  return decoder_->Ended() || (!chunked_ && codedBody_ >= Length && !decoder_->Waiting());
}

QByteArray AnswerReader::HeaderBlock() const { return headerEnd_ < 0 ? QByteArray() : joined_.left(headerEnd_); }

qint64 AnswerReader::BodySize() const { return headerEnd_ < 0 ? 0 : qMax<qint64>(0, joined_.size() - (headerEnd_ + 4)); }

void AnswerReader::Clear() {
  Totall = 0;
  Length = 0;
  Headpos = 0;
  joined_.clear();
  headerEnd_ = -1;
  headEnd_ = 0;
  lineEnded_ = false;
  codingRead_ = false;
  decoder_.reset();
  chunked_ = false;
  codedBody_ = 0;
  announced_ = false;
}

}  // namespace zol::http
