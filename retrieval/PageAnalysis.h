#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace zol {

// The shelf fields a page fills.
struct PageFields {
  QString Title;
  QString Metatitle;
  QString Description;
  QString Keywords;
  QString Charset;  // the "Content-Type:" header value
  QString Server;
  QString Powered;
  QString Favicon;  // the address of the first "shortcut icon" link
};

// The analysis of a fetched page: its header lines, title, meta tags and favicon link. It
// works on bytes alone, so a page socket and the fuzzer share it.
class PageAnalysis {
 public:
  // The encoding the page's texts are read in (a name the label table gives); empty while none
  // is known. A byte-order mark decides it, else the "Content-Type:" header's charset, else the
  // page's first declaration.
  QByteArray Encoder;
  // The quote around the favicon link's address; the single quote once a link had no double
  // quote.
  char Quote = '"';
  bool GotTitle = false;
  bool GotFavicon = false;
  PageFields Fields;

  // "Server:", "X-Powered-By:" and "Content-Type:" of the header lines after the status line.
  void ReadHeaders(const QByteArray& source);
  // The text between the blank line and the head end (1-based position of the ">" of
  // "</head>"); empty when that range is, so a head end in the header block gives none.
  static QByteArray HeadSection(const QByteArray& source, int headEnd);
  // The tags of the head section, else of the whole answer; "Untitled" when no title.
  void ReadPage(const QByteArray& source, int headEnd, bool got404);

  // Scans a text for meta, link and title tags; true when a title was stored.
  bool GetTags(const QByteArray& text, bool got404);
  void GetMeta(const QByteArray& tag);
  void GetLinks(const QByteArray& tag);
  // Replaces the character references of its table, one occurrence per "&".
  static QString ParseHTML(const QString& text);
  // Titles and descriptions: the table's pass, then every other numeric and named character
  // reference of HTML, as HTML reads them in text or, with inAttribute, in an attribute
  // value; what the table made stays as it is.
  static QString DecodeText(const QString& text, bool inAttribute = false);
  // The registrable domain of a host name.
  static QString Domain(const QString& host);

  // Bytes of the page as text: in Encoder when it names an encoding, else UTF-8 when they are
  // valid UTF-8, else Windows Latin-1.
  QString Decode(const QByteArray& bytes) const;
  // The encoding a page's body gives before it is read, as HTML finds it: a byte-order mark,
  // else the first meta tag whose label names an encoding, where HTML's prescan sees one (not
  // in a comment, another tag's attribute value or a value whose quote is never closed);
  // windows-1252 when declarations name only unknown sets; empty when none is given.
  static QByteArray Sniff(const QByteArray& body);

 private:
  // The table's pass; produced, when given, tells for each output character whether the
  // table made it.
  static QString tablePass(const QString& text, std::vector<bool>* produced);
};

}  // namespace zol
