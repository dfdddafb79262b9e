#include "retrieval/PageAnalysis.h"

#include "retrieval/Charsets.h"
#include "retrieval/HtmlEntities.h"
#include "retrieval/HttpAnswer.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

namespace zol {

using http::Equal;
using http::NthField;

namespace {

// A title is kept to this many characters. Its raw bytes are cut first, far enough beyond
// that length that the cut never reaches what is kept, so that a page of megabytes between
// its title tags costs nothing to read and shows as one sane row.
constexpr qsizetype kTitleLength = 1024;
constexpr qsizetype kTitleBytes = 64 * 1024;

// The first blank-separated word of a tag.
QByteArray tagName(const QByteArray& tag) {
  const QByteArray t = tag.trimmed();
  const qsizetype blank = t.indexOf(' ');
  return (blank < 0 ? t : t.left(blank)).trimmed();
}

bool isHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// What QByteArray::trimmed takes away.
bool isTrimmed(char c) { return isHtmlSpace(c) || c == '\v'; }

// The value of a tag's attribute, its name compared ignoring case, read as HTML reads
// attributes: quoted with either quote or bare up to a blank, so that a name inside another
// attribute's value is never taken for one. No value when the tag has no such attribute.
std::optional<QByteArray> attributeValue(const QByteArray& tag, QByteArrayView wanted) {
  const qsizetype n = tag.size();
  qsizetype i = 0;
  while (i < n && !isHtmlSpace(tag[i]) && tag[i] != '/') ++i;  // the tag's name
  while (i < n) {
    while (i < n && (isHtmlSpace(tag[i]) || tag[i] == '/')) ++i;
    const qsizetype nameFrom = i;
    // A name may begin with "=", as HTML allows.
    if (i < n && tag[i] == '=') ++i;
    while (i < n && !isHtmlSpace(tag[i]) && tag[i] != '/' && tag[i] != '=') ++i;
    const QByteArray name = tag.mid(nameFrom, i - nameFrom);
    if (name.isEmpty()) break;
    qsizetype at = i;
    while (at < n && isHtmlSpace(tag[at])) ++at;
    QByteArray value;
    if (at < n && tag[at] == '=') {
      ++at;
      while (at < n && isHtmlSpace(tag[at])) ++at;
      if (at < n && (tag[at] == '"' || tag[at] == '\'')) {
        const qsizetype close = tag.indexOf(tag[at], at + 1);
        const qsizetype end = close < 0 ? n : close;
        value = tag.mid(at + 1, end - at - 1);
        at = close < 0 ? n : close + 1;
      } else {
        const qsizetype from = at;
        while (at < n && !isHtmlSpace(tag[at])) ++at;
        value = tag.mid(from, at - from);
      }
      i = at;
    }
    if (Equal(name, wanted)) return value;
  }
  return std::nullopt;
}

// ---- The character set as HTML finds it before it reads a page ----

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
char lower(char c) { return isUpper(c) ? char(c + ('a' - 'A')) : c; }

// An attribute of a tag as the prescan reads it: names and values in lower case.
struct PrescanAttribute {
  QByteArray name;
  QByteArray value;
};

// The next attribute of a tag from at; none at the tag's end. ended is set when the text ends
// inside an attribute, which ends the prescan without a result.
std::optional<PrescanAttribute> prescanAttribute(const QByteArray& b, qsizetype& at, bool& ended) {
  const qsizetype n = b.size();
  while (at < n && (isHtmlSpace(b[at]) || b[at] == '/')) ++at;
  if (at >= n) {
    ended = true;
    return std::nullopt;
  }
  if (b[at] == '>') return std::nullopt;
  PrescanAttribute a;
  for (;; ++at) {
    if (at >= n) {
      ended = true;
      return std::nullopt;
    }
    const char c = b[at];
    if (c == '=' && !a.name.isEmpty()) break;
    if (isHtmlSpace(c)) {
      while (at < n && isHtmlSpace(b[at])) ++at;
      if (at >= n) {
        ended = true;
        return std::nullopt;
      }
      if (b[at] != '=') return a;
      break;
    }
    if (c == '/' || c == '>') return a;
    a.name += lower(c);
  }
  ++at;  // past "="
  while (at < n && isHtmlSpace(b[at])) ++at;
  if (at >= n) {
    ended = true;
    return std::nullopt;
  }
  if (b[at] == '"' || b[at] == '\'') {
    const char quote = b[at];
    for (++at; at < n; ++at) {
      if (b[at] == quote) {
        ++at;
        return a;
      }
      a.value += lower(b[at]);
    }
    // A quote that is never closed: nothing of the tag is taken.
    ended = true;
    return std::nullopt;
  }
  if (b[at] == '>') return a;
  for (; at < n; ++at) {
    if (isHtmlSpace(b[at]) || b[at] == '>') return a;
    a.value += lower(b[at]);
  }
  ended = true;
  return std::nullopt;
}

// The character set a meta tag's content names after "charset=", or none.
std::optional<QByteArray> charsetInContent(const QByteArray& s) {
  const qsizetype n = s.size();
  qsizetype from = 0;
  for (;;) {
    const qsizetype found = s.indexOf("charset", from);
    if (found < 0) return std::nullopt;
    qsizetype at = found + 7;
    while (at < n && isHtmlSpace(s[at])) ++at;
    if (at >= n || s[at] != '=') {
      from = at;
      continue;
    }
    ++at;
    while (at < n && isHtmlSpace(s[at])) ++at;
    if (at >= n) return std::nullopt;
    if (s[at] == '"' || s[at] == '\'') {
      const qsizetype close = s.indexOf(s[at], at + 1);
      if (close < 0) return std::nullopt;
      return s.mid(at + 1, close - at - 1);
    }
    qsizetype end = at;
    while (end < n && !isHtmlSpace(s[end]) && s[end] != ';') ++end;
    return s.mid(at, end - at);
  }
}

enum class Label { None, Unknown, Known };

// A declared label as the page's texts are read in it: UTF-16 named inside a page means UTF-8,
// since the page that names it is read as ASCII, and x-user-defined means Windows Latin-1;
// UTF-7, which browsers refuse, declares nothing.
Label readLabel(const QByteArray& label, QByteArray& name) {
  const QByteArray lowered = label.toLower();
  if (lowered.contains("utf-7") || lowered.contains("utf7")) return Label::None;
  const QByteArray encoding = http::EncodingOf(label);
  if (encoding.isEmpty()) {
    // Only a name counts as a declaration of an unknown set; markup swallowed by a quote that
    // was never closed is none.
    const QByteArray trimmed = lowered.trimmed();
    if (trimmed.isEmpty()) return Label::None;
    for (const char c : trimmed)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':'))
        return Label::None;
    return Label::Unknown;
  }
  if (encoding == "UTF-16LE" || encoding == "UTF-16BE") name = "UTF-8";
  else if (encoding == "x-user-defined") name = "windows-1252";
  else name = encoding;
  return Label::Known;
}

// The encoding a byte-order mark at the start of a page names, or empty.
QByteArray byteOrderMark(const QByteArray& body) {
  if (body.startsWith("\xEF\xBB\xBF")) return "UTF-8";
  if (body.startsWith("\xFE\xFF")) return "UTF-16BE";
  if (body.startsWith("\xFF\xFE")) return "UTF-16LE";
  return {};
}

// HTML's prescan of a page's bytes for a meta tag that declares the character set: comments,
// other markup and other tags' attribute values hide declarations; the first one that names
// a known set decides. unknown is set when a declaration named a set that is not known.
QByteArray prescan(const QByteArray& b, bool& unknown) {
  const qsizetype n = b.size();
  qsizetype at = 0;
  auto startsAt = [&](qsizetype i, const char* what) {
    for (qsizetype k = 0; what[k]; ++k)
      if (i + k >= n || lower(b[i + k]) != what[k]) return false;
    return true;
  };
  auto letter = [&](qsizetype i) { return i < n && ((b[i] >= 'a' && b[i] <= 'z') || isUpper(b[i])); };
  while (at < n) {
    if (b[at] != '<') {
      ++at;
      continue;
    }
    if (startsAt(at, "<!--")) {
      // The two dashes of "<!--" may be those of its end.
      const qsizetype end = b.indexOf("-->", at + 2);
      if (end < 0) return {};
      at = end + 3;
      continue;
    }
    if (startsAt(at, "<meta") && at + 5 < n && (isHtmlSpace(b[at + 5]) || b[at + 5] == '/')) {
      at += 6;
      QSet<QByteArray> seen;
      bool gotPragma = false;
      std::optional<bool> needPragma;
      std::optional<QByteArray> charset;
      bool ended = false;
      while (const std::optional<PrescanAttribute> a = prescanAttribute(b, at, ended)) {
        if (seen.contains(a->name)) continue;
        seen.insert(a->name);
        if (a->name == "http-equiv") {
          if (a->value == "content-type") gotPragma = true;
        } else if (a->name == "content") {
          if (!charset) {
            if (const std::optional<QByteArray> named = charsetInContent(a->value)) {
              charset = named;
              needPragma = true;
            }
          }
        } else if (a->name == "charset") {
          charset = a->value;
          needPragma = false;
        }
      }
      if (ended) return {};
      if (!needPragma || (*needPragma && !gotPragma) || !charset) continue;
      QByteArray name;
      const Label label = readLabel(*charset, name);
      if (label == Label::Known) return name;
      if (label == Label::Unknown) unknown = true;
      continue;
    }
    if (letter(at + 1) || (at + 1 < n && b[at + 1] == '/' && letter(at + 2))) {
      // Another tag: its attributes are read past, so that their values declare nothing.
      while (at < n && !isHtmlSpace(b[at]) && b[at] != '>') ++at;
      bool ended = false;
      while (prescanAttribute(b, at, ended)) {
      }
      if (ended) return {};
      ++at;
      continue;
    }
    if (startsAt(at, "<!") || startsAt(at, "</") || startsAt(at, "<?")) {
      const qsizetype end = b.indexOf('>', at + 2);
      if (end < 0) return {};
      at = end + 1;
      continue;
    }
    ++at;
  }
  return {};
}

}  // namespace

QByteArray PageAnalysis::Sniff(const QByteArray& body) {
  const QByteArray mark = byteOrderMark(body);
  if (!mark.isEmpty()) return mark;
  bool unknown = false;
  const QByteArray declared = prescan(body, unknown);
  if (declared.isEmpty() && unknown) return "windows-1252";
  return declared;
}

QString PageAnalysis::Decode(const QByteArray& bytes) const {
  const QString text = http::DecodeIn(Encoder, bytes);
  return text.isNull() ? http::PlainText(bytes) : text;
}

void PageAnalysis::ReadHeaders(const QByteArray& source) {
  const qsizetype end = source.indexOf("\r\n\r\n");
  if (end < 0) return;
  for (const http::HeaderLine& h : http::HeaderLines(source.left(end))) {
    // The key and the one blank after it are dropped.
    if (Equal(h.name, "Server:")) Fields.Server = http::PlainText(h.value);
    else if (Equal(h.name, "X-Powered-By:")) Fields.Powered = http::PlainText(h.value);
    else if (Equal(h.name, "Content-Type:")) Fields.Charset = http::PlainText(h.value);
  }
}

QByteArray PageAnalysis::HeadSection(const QByteArray& source, int headEnd) {
  const qsizetype from = http::BodyStart(source);
  const qsizetype to = qMin<qsizetype>(qsizetype(headEnd) - 1, source.size());
  return to > from ? source.mid(from, to - from) : QByteArray();
}

void PageAnalysis::ReadPage(const QByteArray& source, int headEnd, bool got404) {
  const qsizetype bodyStart = http::BodyStart(source);
  const QByteArray body = source.mid(bodyStart);
  // A byte-order mark first, then the character set the server names, then the page's own
  // declaration.
  QByteArray given = byteOrderMark(body);
  const qsizetype mark = given.isEmpty() ? 0 : given == "UTF-8" ? 3 : 2;
  if (given.isEmpty()) given = http::EncodingOf(http::MediaTypeCharset(Fields.Charset.toUtf8()));
  if (given == "UTF-16LE" || given == "UTF-16BE") {
    // A page in UTF-16 is read as the same text in UTF-8, whose tags the scan can see.
    const QByteArray text = source.left(bodyStart) + http::DecodeIn(given, body.mid(mark)).toUtf8();
    Encoder = "UTF-8";
    const qsizetype end = http::Find(text, "</head>", bodyStart);
    if (!GetTags(HeadSection(text, end < 0 ? 0 : int(end + 7)), got404)) GetTags(text, got404);
  } else {
    // The page's declaration is looked for where HTML looks first, in the first bytes of the
    // body wherever the head ends; then in the bytes its title is looked for in: the head
    // section, else the whole page.
    const QByteArray head = HeadSection(source, headEnd);
    if (given.isEmpty()) given = Sniff(body.left(http::kPrescanBytes));
    Encoder = given.isEmpty() && !head.isEmpty() ? Sniff(head) : given;
    if (!GetTags(head, got404)) {
      if (Encoder.isEmpty()) Encoder = Sniff(body);
      GetTags(source, got404);
    }
  }
  if (Fields.Title.isEmpty()) Fields.Title = QStringLiteral("Untitled");
}

bool PageAnalysis::GetTags(const QByteArray& text, bool got404) {
  QByteArray title;
  // Positions are 1-based, as the scan counts them; pos 0 searches from the first byte.
  qsizetype pos = 0;
  const qsizetype size = text.size();
  while (pos < size) {
    const qsizetype ltAt = text.indexOf('<', pos == 0 ? 0 : pos - 1);
    const qsizetype lt = ltAt < 0 ? 1 : ltAt + 2;
    const qsizetype gtAt = text.indexOf('>', lt - 1);
    const qsizetype gt = gtAt < 0 ? 0 : gtAt + 1;
    const QByteArray tag = gt > lt ? text.mid(lt - 1, gt - lt) : QByteArray();
    const QByteArray name = tagName(tag);
    pos = gt;
    if (name.isEmpty() || lt == 1) break;
    if (name.startsWith('/')) continue;
    if (Equal(name, "Meta")) {
      GetMeta(tag);
    } else if (Equal(name, "Link")) {
      if (!GotFavicon) GetLinks(tag);
    } else if (Equal(name, "Title") && !GotTitle) {
      const qsizetype next = text.indexOf('<', gt);
      // The blanks before the title are trimmed away before the cut, or a long run of them
      // would leave nothing of it.
      qsizetype from = gt;
      while (from < next && isTrimmed(text[from])) ++from;
      title = next < 0 ? QByteArray() : text.mid(from, qMin(next - from, kTitleBytes)).trimmed();
      GotTitle = true;
    }
  }

  QString text1 = Decode(title);
  // The meta title was an attribute's value, whose references HTML reads as such.
  const bool fromAttribute = text1.isEmpty();
  if (fromAttribute) text1 = Fields.Metatitle;
  if (got404 && (text1.contains(QLatin1String("404")) || text1.contains(QLatin1String("File not found"), Qt::CaseInsensitive)))
    text1 = QString::fromUtf8("\u2716 Error 404 - File Not Found");
  if (text1.trimmed().isEmpty()) return false;
  if (text1.contains(QLatin1Char('&'))) text1 = DecodeText(text1, fromAttribute);
  text1.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text1.replace(QLatin1String("  "), QLatin1String(" "));
  text1.truncate(kTitleLength);
  Fields.Title = text1;
  return true;
}

void PageAnalysis::GetMeta(const QByteArray& tag) {
  // The character set a tag declares was read before the scan, as HTML reads it.
  if (attributeValue(tag, "charset")) return;
  const char q = tag.contains('"') ? '"' : '\'';
  const QByteArray name = NthField(tag, q, 2).trimmed();
  if (Equal(name, "Keywords")) {
    const qsizetype content = http::Find(tag, "Content");
    const QByteArray part = content < 0 ? QByteArray() : tag.mid(content);
    // Keywords are read between double quotes only.
    Fields.Keywords = Decode(NthField(part, '"', 2).trimmed());
  } else if (Equal(name, "Description")) {
    Fields.Description = DecodeText(Decode(NthField(tag, q, 4).trimmed()), true);
  } else if (Equal(name, "Title")) {
    Fields.Metatitle = Decode(NthField(tag, q, 4).trimmed().left(kTitleBytes));
  }
}

void PageAnalysis::GetLinks(const QByteArray& tag) {
  if (!Fields.Favicon.isEmpty() || !http::Contains(tag, "shortcut icon")) return;
  qsizetype at = http::Find(tag, "href");
  if (at < 0) at = http::Find(tag, "ref");
  const QByteArray h = at < 0 ? QByteArray() : tag.mid(at);
  if (!h.contains('"')) Quote = '\'';
  Fields.Favicon = Decode(NthField(h, Quote, 2));
  GotFavicon = true;
}

namespace {

struct Reference {
  const char* token;
  char16_t replacement;
};

const Reference kReferences[] = {
    {"&amp;", u'&'},         {"&#x26;", u'&'},        {"&#038;", u'&'},        {"&lt;", u'<'},
    {"&gt;", u'>'},          {"&nbsp;", u' '},        {"&copy;", u'\u00A9'},   {"&mdash;", u'\u2014'},
    {"&#x2014;", u'\u2014'}, {"&#8211;", u'\u2014'}, {"&reg;", u'\u00AE'},    {"&#174;", u'\u00AE'},
    {"&cent;", u'\u00A2'},   {"&#9733;", u'\u2605'}, {"&middot;", u'\u00B7'}, {"&#183;", u'\u00B7'},
    {"&trade;", u'\u2122'},  {"&#8482;", u'\u2122'}, {"&raquo;", u'\u00BB'},  {"&#187;", u'\u00BB'},
    {"&laquo;", u'\u00AB'},  {"&#171;", u'\u00AB'},  {"&#39;", u'\''},        {"&rsquo;", u'\u2019'},
    {"&#8217;", u'\u2019'},  {"&#x2120;", u'\u2120'}, {"&bull;", u'\u2022'},  {"&rsaquo;", u'\u203A'},
    {"&#8250;", u'\u203A'},  {"&lsaquo;", u'\u2039'}, {"&#8249;", u'\u2039'}, {"&#8216;", u'\u2018'},
};
constexpr qsizetype kLongestReference = 8;

// The replacement of a token of the table (compared ignoring case), or 0.
char16_t replacementOf(const QString& token) {
  if (token.size() > kLongestReference) return 0;
  for (const Reference& r : kReferences)
    if (token.compare(QLatin1String(r.token), Qt::CaseInsensitive) == 0) return r.replacement;
  return 0;
}

}  // namespace

QString PageAnalysis::ParseHTML(const QString& text) { return tablePass(text, nullptr); }

namespace {

// The character a numeric reference stands for, as HTML reads it: none, out of range and
// surrogates give the replacement character; 128 to 159 are read as Windows Latin-1.
char32_t numericCharacter(char32_t n) {
  static const char16_t kWindows1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                            0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  if (n == 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return 0xFFFD;
  if (n >= 0x80 && n <= 0x9F) return kWindows1252[n - 0x80];
  return n;
}

bool isAsciiAlnum(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

QString PageAnalysis::DecodeText(const QString& text, bool inAttribute) {
  std::vector<bool> produced;
  const QString in = tablePass(text, &produced);
  QString out;
  out.reserve(in.size());
  const qsizetype n = in.size();
  qsizetype i = 0;
  while (i < n) {
    const char16_t c = in[i].unicode();
    // An "&" the table made ("&amp;lt;") stays as it is.
    if (c != u'&' || produced[std::size_t(i)] || i + 1 >= n) {
      out += in[i++];
      continue;
    }
    if (in[i + 1] == QLatin1Char('#')) {
      const bool hex = i + 2 < n && (in[i + 2] == QLatin1Char('x') || in[i + 2] == QLatin1Char('X'));
      qsizetype k = i + (hex ? 3 : 2);
      const qsizetype digitsFrom = k;
      char32_t value = 0;
      bool tooBig = false;
      for (; k < n; ++k) {
        const char16_t d = in[k].unicode();
        int digit = -1;
        if (d >= u'0' && d <= u'9') digit = d - u'0';
        else if (hex && d >= u'a' && d <= u'f') digit = d - u'a' + 10;
        else if (hex && d >= u'A' && d <= u'F') digit = d - u'A' + 10;
        if (digit < 0) break;
        if (value > 0x10FFFF) tooBig = true;
        else value = value * (hex ? 16 : 10) + char32_t(digit);
      }
      if (k == digitsFrom) {
        out += in[i++];
        continue;
      }
      const char32_t ch = numericCharacter(tooBig ? 0x110000 : value);
      out += QString::fromUcs4(&ch, 1);
      i = k < n && in[k] == QLatin1Char(';') ? k + 1 : k;
      continue;
    }
    qsizetype k = i + 1;
    while (k < n && k - i - 1 < http::kLongestEntityName && isAsciiAlnum(in[k].unicode())) ++k;
    const QByteArray run = in.mid(i + 1, k - i - 1).toLatin1();
    if (k < n && !run.isEmpty() && in[k] == QLatin1Char(';')) {
      const QString found = http::NamedEntity(run);
      if (!found.isNull()) {
        out += found;
        i = k + 1;
        continue;
      }
    }
    // The old names need no ";": the longest one that begins the run counts, except in an
    // attribute value where letters, digits or "=" go on after it ("?a=1&copy2=x" is a link).
    qsizetype legacy = qMin<qsizetype>(run.size(), http::kLongestLegacyName);
    while (legacy > 0 && !http::IsLegacyEntity(QByteArrayView(run).first(legacy))) --legacy;
    const qsizetype after = i + 1 + legacy;
    const bool goesOn = after < n && (isAsciiAlnum(in[after].unicode()) || in[after] == QLatin1Char('='));
    if (legacy > 0 && !(inAttribute && goesOn)) {
      out += http::NamedEntity(run.left(legacy));
      i = after;
      continue;
    }
    out += in[i++];
  }
  return out;
}

QString PageAnalysis::tablePass(const QString& text, std::vector<bool>* produced) {
  // One pass per "&": the token runs from that "&" (found at or after the scan position in
  // the input) to the next ";", and its first occurrence in the output is replaced.
  //
  // The output is kept as a list of the input's characters. A token of the table holds no
  // "&" or ";" inside, so its occurrences in the output are exactly the "&"s whose text up
  // to the next ";" equals it; they never overlap, and a replacement changes what starts at
  // its own "&" only. Each token's occurrences are kept in order, so a pass costs a look-up
  // instead of a search through the whole output.
  const qsizetype n = text.size();
  std::vector<char16_t> ch(static_cast<std::size_t>(n));
  std::vector<qsizetype> next(static_cast<std::size_t>(n));
  std::vector<bool> replaced(static_cast<std::size_t>(n), false);
  for (qsizetype i = 0; i < n; ++i) {
    ch[std::size_t(i)] = text[i].unicode();
    next[std::size_t(i)] = i + 1;
  }
  // The token of the table that starts at an "&" of the output, or empty.
  auto tokenAt = [&](qsizetype at) -> QString {
    QString token(1, QChar(ch[std::size_t(at)]));
    for (qsizetype k = next[std::size_t(at)]; k < n && token.size() < kLongestReference; k = next[std::size_t(k)]) {
      const char16_t c = ch[std::size_t(k)];
      if (c == u'&') return {};
      token += QChar(c);
      if (c == u';') return replacementOf(token) ? token : QString();
    }
    return {};
  };
  QHash<QString, std::set<qsizetype>> occurrences;
  for (qsizetype i = 0; i < n; ++i) {
    if (ch[std::size_t(i)] != u'&') continue;
    const QString token = tokenAt(i);
    if (!token.isEmpty()) occurrences[token].insert(i);
  }

  const qsizetype count = text.count(QLatin1Char('&'));
  qsizetype pos = 0;
  for (qsizetype pass = 0; pass < count; ++pass) {
    const qsizetype amp = text.indexOf(QLatin1Char('&'), pos);
    if (amp < 0) break;
    const qsizetype semi = text.indexOf(QLatin1Char(';'), amp);
    if (semi < 0) {
      pos = 0;
      continue;
    }
    pos = semi;
    const QString token = text.mid(amp, semi - amp + 1);
    const char16_t replacement = replacementOf(token);
    if (!replacement) continue;
    auto found = occurrences.find(token);
    if (found == occurrences.end() || found->empty()) continue;
    const qsizetype at = *found->begin();
    found->erase(found->begin());
    qsizetype after = next[std::size_t(at)];
    for (qsizetype k = 1; k < token.size(); ++k) after = next[std::size_t(after)];
    next[std::size_t(at)] = after;
    ch[std::size_t(at)] = replacement;
    replaced[std::size_t(at)] = true;
    // A new "&" may start a token with the characters after it ("&amp;lt;" gives "&lt;").
    if (replacement == u'&') {
      const QString created = tokenAt(at);
      if (!created.isEmpty()) occurrences[created].insert(at);
    }
  }

  QString out;
  out.reserve(n);
  if (produced) produced->clear();
  for (qsizetype k = 0; k < n; k = next[std::size_t(k)]) {
    out += QChar(ch[std::size_t(k)]);
    if (produced) produced->push_back(replaced[std::size_t(k)]);
  }
  return out;
}

QString PageAnalysis::Domain(const QString& host) {
  const QStringList labels = host.split(QLatin1Char('.'), Qt::SkipEmptyParts);
  const qsizetype take = (!labels.isEmpty() && labels.last().size() == 2) ? 3 : 2;
  return labels.mid(qMax<qsizetype>(0, labels.size() - take)).join(QLatin1Char('.'));
}

}  // namespace zol
