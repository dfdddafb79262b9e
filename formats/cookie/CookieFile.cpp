#include "formats/cookie/CookieFile.h"

#include <QXmlStreamReader>

namespace zol::CookieFile {

namespace {

// The reader is handed the file a piece at a time: given all of it at once, it decodes the
// whole file before its first token, and a large file would hold the window that long.
constexpr qsizetype kPiece = 65536;

// Longer cookies are skipped, as browsers do: their name and value together, in bytes.
constexpr qsizetype kMaxCookie = 4096;

class Feed {
 public:
  // step is called after each piece, so that one huge cookie also gives way while it is read.
  Feed(const QByteArray& bytes, const std::function<void()>& step) : bytes_(bytes), step_(step) { more(); }

  // The next token; whenever the reader runs out of bytes before the document's end, the next
  // piece goes in and the reading goes on.
  QXmlStreamReader::TokenType readNext() {
    for (;;) {
      const QXmlStreamReader::TokenType token = xml_.readNext();
      if (token != QXmlStreamReader::Invalid || xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError ||
          !more()) {
        return token;
      }
    }
  }
  bool atEnd() const { return xml_.atEnd(); }
  bool hasError() const { return xml_.hasError(); }
  QXmlStreamReader::TokenType tokenType() const { return xml_.tokenType(); }
  QStringView name() const { return xml_.name(); }
  QStringView text() const { return xml_.text(); }

 private:
  bool more() {
    if (offset_ >= bytes_.size()) return false;
    const qsizetype n = qMin(kPiece, bytes_.size() - offset_);
    const QByteArray piece = bytes_.mid(offset_, n);
    offset_ += n;
    // The reader hands a text over whole, decoded at once, however long it is. Once a text is
    // far past any cookie's length, pieces of nothing but more of it are left out: it stays too
    // long, and the window is not held while megabytes of it are decoded. Markup and entity
    // references are always passed on, so the document stays well formed.
    const bool plainText = !piece.contains('<') && !piece.contains('&') && !piece.contains('>');
    if (!(plainText && !entityOpen_ && textBytes_ > kSkipAfter)) {
      xml_.addData(piece);
      const qsizetype tag = piece.lastIndexOf('<');
      textBytes_ = tag < 0 ? textBytes_ + n : n - tag - 1;
      const qsizetype amp = piece.lastIndexOf('&');
      if (amp >= 0)
        entityOpen_ = piece.indexOf(';', amp) < 0;
      else if (piece.contains(';'))
        entityOpen_ = false;
    }
    if (step_ && offset_ > kPiece) step_();
    return true;
  }

  // Bytes of text that certainly hold more characters than a cookie may.
  static constexpr qsizetype kSkipAfter = 4 * kMaxCookie + 4;

  const QByteArray& bytes_;
  const std::function<void()>& step_;
  qsizetype offset_ = 0;
  qsizetype textBytes_ = 0;   // fed since the last "<"
  bool entityOpen_ = false;   // the last piece fed ends inside an entity reference
  QXmlStreamReader xml_;
};

// One child of a cookie dictionary: its element name and, when it holds text alone, that text
// (no more of it than a cookie may hold).
struct Child {
  QString element;
  QString text;
  bool plain = true;
  bool tooLong = false;
};

// Reads the element the reader stands on to its end.
Child readChild(Feed& xml) {
  Child child;
  child.element = xml.name().toString();
  int depth = 1;
  while (depth > 0 && !xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement:
        ++depth;
        child.plain = false;
        break;
      case QXmlStreamReader::EndElement:
        --depth;
        break;
      case QXmlStreamReader::Characters:
        if (depth == 1 && child.plain && !child.tooLong) {
          child.text += xml.text();
          if (child.text.size() > kMaxCookie) {
            child.tooLong = true;
            child.text.clear();
          }
        }
        break;
      case QXmlStreamReader::EntityReference:
        child.plain = false;
        break;
      default:
        break;
    }
  }
  return child;
}

// Moves to the next child element of the element the reader is in; false at that element's
// end, at the document's end or at a fault.
bool toChild(Feed& xml) {
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) return true;
    if (token == QXmlStreamReader::EndElement) return false;
  }
  return false;
}

bool isString(const Child& child) { return child.plain && child.element == QLatin1String("string"); }

QString tagged(const QString& text) { return "<string>" + text + "</string>"; }

bool controlFree(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control) return false;
  }
  return true;
}

}  // namespace

bool Sendable(const QString& text, bool name) {
  if (!controlFree(text) || text.contains(';')) return false;
  return !(name && text.contains('='));
}

QString DomainKey(const QString& domain) { return tagged(domain.toLower()); }

int Read(const QByteArray& bytes, QStringList& jar, QHash<QString, int>& diction, const std::function<void()>& step) {
  Feed xml(bytes, step);
  // The root element, then its first child: the cookie list.
  if (!toChild(xml) || !toChild(xml)) return 0;
  int n = 0;
  while (toChild(xml)) {
    Child domain;
    Child name;
    Child value;
    int children = 0;
    while (toChild(xml)) {
      Child child = readChild(xml);
      if (xml.hasError()) break;
      if (children == 3) domain = child;
      if (children == 7) name = child;
      value = std::move(child);
      ++children;
    }
    // A dictionary cut off by the file's end or a fault is not a cookie.
    if (xml.hasError() || xml.tokenType() != QXmlStreamReader::EndElement) break;
    const int slot = n;
    ++n;
    if (jar.size() < n) jar.resize(n);
    const bool fits = !domain.tooLong && !name.tooLong && !value.tooLong &&
                      name.text.toUtf8().size() + value.text.toUtf8().size() <= kMaxCookie;
    const bool usable = children >= 8 && fits && isString(domain) && isString(name) && isString(value) &&
                        !domain.text.isEmpty() && controlFree(domain.text) && Sendable(name.text, true) &&
                        Sendable(value.text, false);
    if (usable) {
      const QString entry = tagged(name.text) + '\r' + (value.text.isEmpty() ? QString() : tagged(value.text));
      const QString key = DomainKey(domain.text);
      const auto it = diction.constFind(key);
      if (it == diction.constEnd()) {
        jar[slot] = entry;
        diction.insert(key, slot);
      } else if (*it >= 0 && *it < jar.size()) {
        jar[*it] += ";" + entry;
      }
    }
    if (step) step();
  }
  return n;
}

}  // namespace zol::CookieFile
