// Page analysis on bytes: header values, title, meta tags, favicon link, character sets.
#include "retrieval/PageAnalysis.h"
#include "retrieval/HtmlEntities.h"
#include "tests/retrieval/HttpPrinters.h"
#include "tests/retrieval/ReferenceReading.h"
#include "tests/support/Spin.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

using namespace zol;

namespace {

const QByteArray kHead = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";

// Analyses a page whose head section is the whole body.
PageFields analyse(const QByteArray& body, const QByteArray& head = kHead, bool got404 = false) {
  PageAnalysis a;
  const QByteArray source = head + body;
  a.ReadHeaders(source);
  a.ReadPage(source, int(source.size()) + 1, got404);
  return a.Fields;
}

QString title(const QByteArray& body) { return analyse(body).Title; }

}  // namespace

TEST(PageAnalysis, HeaderValuesFollowTheirColonWithOrWithoutBlanks) {
  const PageFields f =
      analyse("", "HTTP/1.0 200 OK\r\nServer:Apache\r\nX-Powered-By: \t PHP/5\r\nContent-Type : x\r\n\r\n");
  EXPECT_EQ(f.Server, "Apache");
  EXPECT_EQ(f.Powered, "PHP/5");
  EXPECT_EQ(f.Charset, "");
  EXPECT_EQ(analyse("", "HTTP/1.0 200 OK\r\nServer: Apache\r\n\r\n").Server, "Apache");
  EXPECT_EQ(analyse("", "HTTP/1.0 200 OK\r\nServer : Apache\r\n\r\n").Server, "");
  EXPECT_EQ(analyse("", "HTTP/1.0 200 OK\r\nserver: a\r\nSERVER: b\r\n\r\n").Server, "b");
  // Names are matched whole: headers whose names only end or start like one are others.
  const PageFields alike = analyse("",
                                   "HTTP/1.0 200 OK\r\nX-Server: a\r\nServer-Timing: b\r\n"
                                   "X-Content-Type-Options: nosniff\r\nContent-Type-Hint: c\r\n"
                                   "X-X-Powered-By: d\r\n\r\n");
  EXPECT_EQ(alike.Server, "");
  EXPECT_EQ(alike.Charset, "");
  EXPECT_EQ(alike.Powered, "");
}

TEST(PageAnalysis, TheStatusLineIsNoHeaderLine) {
  // The client takes any first line holding "200" for a page, so it may look like a header.
  const PageFields f = analyse("", "Server: nginx/1.200\r\nX-Powered-By: PHP\r\n\r\n");
  EXPECT_EQ(f.Server, "");
  EXPECT_EQ(f.Powered, "PHP");
  EXPECT_EQ(analyse("", "Content-Type: text/html; charset=UTF-8\r\n\r\n").Charset, "");
}

TEST(PageAnalysis, TitleIsTrimmedDecodedAndItsBlanksFolded) {
  struct Case {
    const char* body;
    const char* title;
  } cases[] = {
      {"<title>  My  Page </title>", "My Page"},
      {"<title>Line\none</title>", "Line one"},
      {"<title>a    b</title>", "a  b"},
      {"<TITLE>Upper</TITLE>", "Upper"},
      {"<title>Tom &amp; Jerry</title>", "Tom & Jerry"},
      // The table's pass runs from the first "&" to the next ";" and misses "&amp;"; the
      // reading of every remaining reference after it decodes it.
      {"<title>Tom & Jerry &amp; Co</title>", "Tom & Jerry & Co"},
      {"<title>First</title><title>Second</title>", "First"},
      {"<title></title><meta name=\"title\" content=\"Meta one\">", "Meta one"},
      {"<title></title>", "Untitled"},
      {"<p>no title at all", "Untitled"},
      {"<title>open but never closed", "Untitled"},
      {"< ><title>after an empty tag</title>", "Untitled"},
      {"<title>x &middot; y &#8211; z &unknown; w</title>", "x \u00b7 y \u2014 z &unknown; w"},
  };
  for (const Case& c : cases) EXPECT_EQ(title(c.body), QString::fromUtf8(c.title)) << c.body;
}

TEST(PageAnalysis, AHugeTitleIsKeptToASaneLength) {
  // Megabytes between the title tags, as a page may send with the size limit off.
  const QByteArray huge = QByteArray("Start ") + QByteArray(5 * 1024 * 1024, 'w');
  for (const QByteArray& body : {"<title>" + huge + "</title>", "<meta name=\"title\" content=\"" + huge + "\">"}) {
    const QString t = title(body);
    EXPECT_EQ(t.size(), 1024) << body.left(20).constData();
    EXPECT_TRUE(t.startsWith("Start www")) << body.left(20).constData();
  }
  // Blanks before the title are folded away before it is cut, however many there are.
  for (const char blank : {' ', '\n', '\t'})
    EXPECT_EQ(title("<title>" + QByteArray(2 * 1024 * 1024, blank) + "A</title>"), "A") << int(blank);
  EXPECT_EQ(title("<title>" + QByteArray(2 * 1024 * 1024, ' ') + "A" + QByteArray(10, ' ') + "</title>"), "A");
  // A title of a sane length is kept whole.
  const QByteArray long1000(1000, 'x');
  EXPECT_EQ(title("<title>" + long1000 + "</title>"), QString::fromLatin1(long1000));
}

TEST(PageAnalysis, A404TitleThatSaysSoBecomesTheErrorText) {
  EXPECT_EQ(analyse("<title>404 Not Found</title>", kHead, true).Title, QString::fromUtf8("\u2716 Error 404 - File Not Found"));
  EXPECT_EQ(analyse("<title>Error: file NOT found</title>", kHead, true).Title,
            QString::fromUtf8("\u2716 Error 404 - File Not Found"));
  EXPECT_EQ(analyse("<title>Gone fishing</title>", kHead, true).Title, "Gone fishing");
  EXPECT_EQ(analyse("<title>404 Not Found</title>", kHead, false).Title, "404 Not Found");
}

TEST(PageAnalysis, MetaTagsAreReadByTheirFirstQuotedValue) {
  const PageFields f = analyse(
      "<meta name=\"Keywords\" content=\"a, b\">"
      "<meta name=\"description\" content=\"Fish &amp; chips\">"
      "<meta name=\"title\" content=\"  Meta T  \">");
  EXPECT_EQ(f.Keywords, "a, b");
  EXPECT_EQ(f.Description, "Fish & chips");
  EXPECT_EQ(f.Metatitle, "Meta T");

  // Single quotes: keywords are looked for between double quotes only.
  const PageFields q = analyse("<meta name='keywords' content='x,y'><meta name='description' content='Single'>");
  EXPECT_EQ(q.Keywords, "");
  EXPECT_EQ(q.Description, "Single");
  // Content before name, or a line break after the tag name: not recognised.
  EXPECT_EQ(analyse("<meta content=\"c\" name=\"description\">").Description, "");
  EXPECT_EQ(analyse("<meta\nname=\"description\" content=\"d\">").Description, "");
}

TEST(PageAnalysis, TheFirstShortcutIconLinkIsTheFavicon) {
  EXPECT_EQ(analyse("<link rel=\"shortcut icon\" href=\"/a.ico\"><link rel=\"shortcut icon\" href=\"/b.ico\">").Favicon,
            "/a.ico");
  EXPECT_EQ(analyse("<link rel='shortcut icon' href='/single.ico'>").Favicon, "/single.ico");
  EXPECT_EQ(analyse("<link rel=\"icon\" href=\"/only-icon.ico\">").Favicon, "");
  EXPECT_EQ(analyse("<LINK REL=\"SHORTCUT ICON\" HREF=\"/upper.ico\">").Favicon, "/upper.ico");
}

TEST(PageAnalysis, CharacterSetsFromHeaderAndMetaTag) {
  struct Case {
    const char* name;
    QByteArray head;
    QByteArray body;
    QString title;
    QString description;
  } cases[] = {
      {"header Latin-1", "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=ISO-8859-1\r\n\r\n",
       "<title>Caf\xe9</title>", QString::fromUtf8("Caf\u00e9"), ""},
      {"meta tag before the texts", kHead,
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
       "<meta name=\"description\" content=\"\x93quoted\x94\"><title>\x80uro</title>",
       QString::fromUtf8("\u20acuro"), QString::fromUtf8("\u201cquoted\u201d")},
      {"the header wins over a meta tag", "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=ISO-8859-15\r\n\r\n",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"><title>\xa4</title>",
       QString::fromUtf8("\u20ac"), ""},
      {"Shift_JIS", kHead,
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"><title>\x93\xfa\x96\x7b</title>",
       QString::fromUtf8("\u65e5\u672c"), ""},
      {"unknown header charset, UTF-8 bytes", "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=x-nonsense\r\n\r\n",
       "<title>Caf\xc3\xa9</title>", QString::fromUtf8("Caf\u00e9"), ""},
      {"no charset, bytes not UTF-8", kHead, "<title>Caf\xe9</title>", QString::fromUtf8("Caf\u00e9"), ""},
      {"unknown meta charset means Windows Latin-1", kHead,
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=klingon\"><title>\x80</title>",
       QString::fromUtf8("\u20ac"), ""},
      {"wrong charset: Latin-1 bytes said to be UTF-8",
       "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n", "<title>Caf\xe9!</title>",
       QString::fromUtf8("Caf\ufffd!"), ""},
  };
  for (const Case& c : cases) {
    const PageFields f = analyse(c.body, c.head);
    EXPECT_EQ(f.Title, c.title) << c.name;
    EXPECT_EQ(f.Description, c.description) << c.name;
  }
}

TEST(PageAnalysis, TheShortCharsetFormIsTheSameDeclarationAsTheLongOne) {
  const QByteArray latin1Header = "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=ISO-8859-1\r\n\r\n";
  const QByteArray cyrillic = "<title>\xcf\xf0\xe8</title>";  // in windows-1251
  const QString privet = QString::fromUtf8("\u041f\u0440\u0438");
  struct Case {
    const char* name;
    QByteArray head;
    QByteArray body;
    QString title;
    QString description;
  } cases[] = {
      {"double quotes", kHead, "<meta charset=\"windows-1251\">" + cyrillic, privet, ""},
      {"single quotes", kHead, "<meta charset='windows-1251'>" + cyrillic, privet, ""},
      {"unquoted", kHead, "<meta charset=windows-1251>" + cyrillic, privet, ""},
      {"blanks around", kHead, "<meta charset = \" windows-1251 \" >" + cyrillic, privet, ""},
      {"letter case", kHead, "<META CHARSET=\"WINDOWS-1251\">" + cyrillic, privet, ""},
      {"closed XML style", kHead, "<meta charset=\"windows-1251\" />" + cyrillic, privet, ""},
      {"after other metas, before the description", kHead,
       "<meta name=\"viewport\" content=\"width=device-width\"><meta charset=\"windows-1251\">"
       "<meta name=\"description\" content=\"\xcf\xf0\xe8\">" +
           cyrillic,
       privet, privet},
      {"gives way to the header", latin1Header, "<meta charset=\"windows-1251\">" + cyrillic,
       QString::fromUtf8("\u00cf\u00f0\u00e8"), ""},
      {"a Latin-1 header over UTF-8", latin1Header, "<meta charset=\"utf-8\"><title>Caf\xc3\xa9</title>",
       QString::fromUtf8("Caf\u00c3\u00a9"), ""},
      {"unknown name means Windows Latin-1", kHead, "<meta charset=\"klingon\"><title>\x80</title>",
       QString::fromUtf8("\u20ac"), ""},
      // Of the two forms the first declaration holds, as with two of one form.
      {"short, then long", kHead,
       "<meta charset=\"windows-1251\"><meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">" +
           cyrillic,
       privet, ""},
      {"long, then short", kHead,
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\"><meta charset=\"windows-1251\">"
       "<title>\xf0\xd2\xc9</title>",
       privet, ""},
      // "charset" inside another attribute's value declares nothing.
      {"in a content value", kHead, "<meta name=\"description\" content=\"charset=windows-1251\">" + cyrillic,
       QString::fromUtf8("\u00cf\u00f0\u00e8"), "charset=windows-1251"},
  };
  for (const Case& c : cases) {
    const PageFields f = analyse(c.body, c.head);
    EXPECT_EQ(f.Title, c.title) << c.name;
    EXPECT_EQ(f.Description, c.description) << c.name;
  }
}

// Cases in the manner of html5lib's encoding tests: a page's first bytes and the character set
// HTML reads it in before any transport says a word ("" where the page gives none).
TEST(PageAnalysis, TheCharsetIsWhatHtmlsPrescanFinds) {
  struct Case {
    QByteArray data;
    const char* encoding;
  } cases[] = {
      {"<meta charset=iso-8859-2>", "ISO-8859-2"},
      {"<!DOCTYPE html><html><head><meta charset=\"ISO-8859-2\"></head>", "ISO-8859-2"},
      {"<META CHARSET = ' iso-8859-2 ' >", "ISO-8859-2"},
      {"<meta/charset=iso-8859-2>", "ISO-8859-2"},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-2\">", "ISO-8859-2"},
      {"<meta content=\"text/html; charset=iso-8859-2\" http-equiv=content-type>", "ISO-8859-2"},
      {"<meta http-equiv=content-type content='text/html;charset = \"iso-8859-2\"'>", "ISO-8859-2"},
      {"<meta http-equiv=content-type content='text/html; charset=iso-8859-2;x=y'>", "ISO-8859-2"},
      // The long form needs its pragma; a content without "charset=" declares nothing.
      {"<meta content=\"text/html; charset=iso-8859-2\">", ""},
      {"<meta http-equiv=refresh content=\"text/html; charset=iso-8859-2\">", ""},
      {"<meta http-equiv=content-type content=\"iso-8859-2\">", ""},
      {"<meta http-equiv=content-type content='charset=\"iso-8859-2'>", ""},
      // The first declaration decides, whichever its form; an attribute's second copy is no copy.
      {"<meta charset=iso-8859-2><meta charset=iso-8859-3>", "ISO-8859-2"},
      {"<meta http-equiv=content-type content='text/html; charset=iso-8859-3'><meta charset=iso-8859-2>", "ISO-8859-3"},
      {"<meta charset=iso-8859-2 charset=iso-8859-3>", "ISO-8859-2"},
      {"<meta content='text/html; charset=iso-8859-3' charset=iso-8859-2 http-equiv=content-type>", "ISO-8859-2"},
      // A byte-order mark comes before every declaration.
      {"\xEF\xBB\xBF<meta charset=\"ISO-8859-1\">", "UTF-8"},
      {QByteArray("\xFF\xFE<\0m\0", 6), "UTF-16LE"},
      {QByteArray("\xFE\xFF\0<\0m", 6), "UTF-16BE"},
      // UTF-16 named in a page that is read as ASCII means UTF-8; UTF-32 is no label of the web.
      {"<meta charset=\"UTF-16\">", "UTF-8"},
      {"<meta charset=utf-16be>", "UTF-8"},
      {"<meta charset=utf-16le>", "UTF-8"},
      {"<meta charset=utf-32>", "windows-1252"},
      {"<meta http-equiv=content-type content='text/html; charset=UTF-16'>", "UTF-8"},
      // The names of Latin-1 and ASCII are read as Windows Latin-1.
      {"<meta charset=iso-8859-1>", "windows-1252"},
      {"<meta charset=us-ascii>", "windows-1252"},
      {"<meta charset=x-user-defined>", "windows-1252"},
      // UTF-7 declares nothing; an unknown name gives way to a later known one.
      {"<meta charset=utf-7>", ""},
      {"<meta charset=utf-7><meta charset=iso-8859-2>", "ISO-8859-2"},
      {"<meta charset=klingon><meta charset=iso-8859-2>", "ISO-8859-2"},
      {"<meta charset=klingon>", "windows-1252"},
      // Hidden: in a comment, in another tag's attribute value, after a quote never closed.
      {"<!-- <meta charset=iso-8859-2> -->", ""},
      {"<!-- x --><meta charset=iso-8859-2>", "ISO-8859-2"},
      {"<!--><meta charset=iso-8859-2>", "ISO-8859-2"},
      {"<!---><meta charset=iso-8859-3>--><meta charset=iso-8859-2>", "ISO-8859-3"},
      {"<!-- -- > <meta charset=iso-8859-3> --><meta charset=iso-8859-2>", "ISO-8859-2"},
      {"<div title='<meta charset=iso-8859-2>'>", ""},
      {"<a href=\"<meta charset=iso-8859-2>\"><meta charset=iso-8859-3>", "ISO-8859-3"},
      {"<link rel=x title=\"x\" data-x=<meta charset=iso-8859-2>", ""},
      {"<meta charset=\"iso-8859-2><title>x</title>", ""},
      {"<meta charset=\"iso-8859-2><title>x</title><p class=\"x\">", ""},
      {"<meta charset=\"iso-8859-2><title>x</title><p class=\"x\"><meta charset=iso-8859-3>", "ISO-8859-3"},
      {"<meta name=\"description\" content=\"charset=iso-8859-2\">", ""},
      // Other markup is stepped over whole; a tag name needs its letter.
      {"<?xml version=\"1.0\" encoding=\"iso-8859-3\"?><meta charset=iso-8859-2>", "ISO-8859-2"},
      {"<!x <meta charset=iso-8859-3>><meta charset=iso-8859-2>", "ISO-8859-2"},
      {"<!x <meta charset=iso-8859-3>", ""},
      {"</ x><meta charset=iso-8859-2>", "ISO-8859-2"},
      {"<metacharset=iso-8859-2>", ""},
      {"<title><meta charset=iso-8859-2></title>", "ISO-8859-2"},
      {"<p>no declaration at all</p>", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PageAnalysis::Sniff(c.data), c.encoding) << c.data.toStdString();
}

TEST(PageAnalysis, TitlesAreReadInTheCharsetThePrescanFinds) {
  const QByteArray utf7Header = "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-7\r\n\r\n";
  const QByteArray latin2Header = "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=iso-8859-2\r\n\r\n";
  QByteArray utf16 = "\xFF\xFE";
  for (const QChar c : QString::fromUtf8("<html><head><title>\u65e5\u672c</title></head>")) {
    utf16 += char(c.unicode() & 0xFF);
    utf16 += char(c.unicode() >> 8);
  }
  struct Case {
    const char* name;
    QByteArray head;
    QByteArray body;
    QString title;
  } cases[] = {
      {"a byte-order mark before a later declaration", kHead,
       "\xEF\xBB\xBF<meta charset=\"ISO-8859-1\"><title>Caf\xc3\xa9</title>", QString::fromUtf8("Caf\u00e9")},
      {"UTF-16 named in an ASCII page", kHead, "<meta charset=\"UTF-16\"><title>Plain</title>", "Plain"},
      {"a page in UTF-16 with its mark", kHead, utf16, QString::fromUtf8("\u65e5\u672c")},
      {"the first of two declarations", kHead,
       "<meta charset=iso-8859-2><meta charset=windows-1251><title>\xb1</title>", QString::fromUtf8("\u0105")},
      {"a declaration in a comment", kHead, "<!-- <meta charset=iso-8859-2> --><title>\xb1</title>",
       QString::fromUtf8("\u00b1")},
      {"a declaration inside another tag's value", kHead, "<div title='<meta charset=iso-8859-2>'><title>\xb1</title>",
       QString::fromUtf8("\u00b1")},
      {"a declaration whose quote is missing", kHead, "<meta charset=\"iso-8859-2><title>\xb1</title>\"",
       QString::fromUtf8("\u00b1")},
      {"a declaration whose quote is missing, on a UTF-8 page", kHead,
       "<meta charset=\"iso-8859-2><title>Caf\xc3\xa9</title><p class=\"x\">", QString::fromUtf8("Caf\u00e9")},
      // The transport keeps its place: after a byte-order mark, before the page's declaration.
      {"a byte-order mark before the header", latin2Header, "\xEF\xBB\xBF<title>Caf\xc3\xa9</title>",
       QString::fromUtf8("Caf\u00e9")},
      {"the header before the page's declaration", latin2Header, "<meta charset=windows-1251><title>\xb1</title>",
       QString::fromUtf8("\u0105")},
      {"the header when the page declares nothing", latin2Header, "<title>\xb1</title>", QString::fromUtf8("\u0105")},
      // UTF-7 is no declaration: the text stays as it came.
      {"UTF-7 named in the page", kHead, "<meta charset=utf-7><title>+ADw-script+AD4-</title>", "+ADw-script+AD4-"},
      {"UTF-7 named by the header", utf7Header, "<title>+ADw-script+AD4-</title>", "+ADw-script+AD4-"},
  };
  for (const Case& c : cases) EXPECT_EQ(analyse(c.body, c.head).Title, c.title) << c.name;
}

TEST(PageAnalysis, CharacterReferencesOfTheTableOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a &amp; b &#x26; c &#038; d", "a & b & c & d"},
      {"&lt;tag&gt;&nbsp;", "<tag> "},
      {"&copy;&reg;&#174;&cent;&#9733;&trade;&#8482;", "\u00a9\u00ae\u00ae\u00a2\u2605\u2122\u2122"},
      {"&raquo;&#187;&laquo;&#171;&#39;&rsquo;&#8217;&#8216;", "\u00bb\u00bb\u00ab\u00ab'\u2019\u2019\u2018"},
      {"&#x2120;&bull;&rsaquo;&#8250;&lsaquo;&#8249;&mdash;&#x2014;", "\u2120\u2022\u203a\u203a\u2039\u2039\u2014\u2014"},
      {"&AMP;", "&"},
      {"&#38; &#x27; &eacute;", "&#38; &#x27; &eacute;"},
      {"no semicolon &amp", "no semicolon &amp"},
      {"& & &", "& & &"},
      {"&;", "&;"},
      {"&amp;lt;", "&lt;"},
      {";;&&;;", ";;&&;;"},
  };
  for (const Case& c : cases) EXPECT_EQ(PageAnalysis::ParseHTML(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(PageAnalysis, CharacterReferencesReadLikeOnePassPerAmpersand) {
  // Tokens that overlap, repeat, swallow one another or appear only after a replacement.
  const char* words[] = {"&", ";", "amp", "AMP", "lt", "gt", "#x26", "#038", "&amp;", "&lt;", " ", "x", "#39"};
  QRandomGenerator random(20240611);
  for (int i = 0; i < 20000; ++i) {
    QString text;
    const int n = int(random.bounded(12));
    for (int k = 0; k < n; ++k) text += QLatin1String(words[random.bounded(int(std::size(words)))]);
    ASSERT_EQ(PageAnalysis::ParseHTML(text), test::referenceReading(text)) << text.toStdString();
  }
}

TEST(PageAnalysis, CharacterReferencesOfAHugeTextTakeLinearTime) {
  // A page read without a size limit may hold megabytes of references in its description.
  QString text;
  while (text.size() < 4 * 1024 * 1024) text += QLatin1String("&amp;lt;x&#39;");
  const QString out = PageAnalysis::ParseHTML(text);
  // A pass over the whole text for each reference would not end within the test's time limit.
  EXPECT_TRUE(out.startsWith(QLatin1String("&lt;x'&lt;x'")));
}

TEST(PageAnalysis, TitlesAndDescriptionsDecodeEveryReferenceLeftByTheTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"IDLE &#8212; Python 3.11 documentation", "IDLE \u2014 Python 3.11 documentation"},
      {"&eacute;t&eacute; &Eacute;&szlig; &hellip;", "\u00e9t\u00e9 \u00c9\u00df \u2026"},
      {"&#x27;quoted&#X27; &#38; &#x1F600;", "'quoted' & \U0001F600"},
      {"&#8212 no semicolon", "\u2014 no semicolon"},
      // Windows Latin-1 numbers, none, out of range and surrogates, as HTML reads them.
      {"&#150;&#0;&#1114112;&#xD800;&#99999999999;", "\u2013\ufffd\ufffd\ufffd\ufffd"},
      // Two characters for one name; letter case counts in names.
      {"&NotEqualTilde; &EAcute;", "\u2242\u0338 &EAcute;"},
      // What the table makes stays as it made it.
      {"&amp;eacute; &amp;#8212; &nbsp;x &#8211;", "&eacute; &#8212;  x \u2014"},
      {"&nosuchname; &#; &#x; & ; &", "&nosuchname; &#; &#x; & ; &"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageAnalysis::DecodeText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(title("<title>" + QByteArray(c.in) + "</title>"), QString::fromUtf8(c.out).simplified()) << c.in;
    EXPECT_EQ(analyse("<meta name=\"description\" content=\"" + QByteArray(c.in) + "\">").Description,
              QString::fromUtf8(c.out))
        << c.in;
  }
  // Keywords keep their references.
  EXPECT_EQ(analyse("<meta name=\"keywords\" content=\"a &#8212; b &eacute;\">").Keywords, "a &#8212; b &eacute;");
}

TEST(PageAnalysis, OldNamesWithoutSemicolonAreDecodedWhereHtmlDecodesThem) {
  struct Case {
    const char* in;
    const char* title;        // as text
    const char* description;  // as an attribute value
  } cases[] = {
      {"&copy 2024 Zol", "\u00a9 2024 Zol", "\u00a9 2024 Zol"},
      {"&AElig;ther &AElig", "\u00c6ther \u00c6", "\u00c6ther \u00c6"},
      {"Tom &amp Jerry", "Tom & Jerry", "Tom & Jerry"},
      {"&AMP &LT &GT &QUOT &REG &COPY", "& < > \" \u00ae \u00a9", "& < > \" \u00ae \u00a9"},
      {"&frac12&frac34&lt&gt", "\u00bd\u00be<>", "\u00bd\u00be<>"},
      {"&yuml.&nbsp.&szlig", "\u00ff.\u00a0.\u00df", "\u00ff.\u00a0.\u00df"},
      // The longest old name that begins the run; in an attribute not when letters, digits or
      // "=" go on after it.
      {"&copy2024", "\u00a92024", "&copy2024"},
      {"a.php?x=1&copy=2", "a.php?x=1\u00a9=2", "a.php?x=1&copy=2"},
      {"&notit; &notin;", "\u00acit; \u2209", "&notit; \u2209"},
      {"&ampx &amp-", "&x &-", "&ampx &-"},
      // Newer names need their ";", and letter case counts.
      {"&hellip &Amp &Copy &euro", "&hellip &Amp &Copy &euro", "&hellip &Amp &Copy &euro"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageAnalysis::DecodeText(QString::fromUtf8(c.in)), QString::fromUtf8(c.title)) << c.in;
    EXPECT_EQ(PageAnalysis::DecodeText(QString::fromUtf8(c.in), true), QString::fromUtf8(c.description)) << c.in;
    EXPECT_EQ(title("<title>" + QByteArray(c.in) + "</title>"), QString::fromUtf8(c.title)) << c.in;
    EXPECT_EQ(analyse("<meta name=\"description\" content=\"" + QByteArray(c.in) + "\">").Description,
              QString::fromUtf8(c.description))
        << c.in;
    // A meta title stands in for the title as the attribute it was.
    EXPECT_EQ(analyse("<meta name=\"title\" content=\"" + QByteArray(c.in) + "\">").Title,
              QString::fromUtf8(c.description))
        << c.in;
  }
  // Keywords keep their references.
  EXPECT_EQ(analyse("<meta name=\"keywords\" content=\"&copy 2024 &amp\">").Keywords, "&copy 2024 &amp");
}

TEST(PageAnalysis, TheOldNamesAreTheLatin1CharactersAndTheMarkupOnes) {
  // Every character from U+00A0 to U+00FF has an old name, each also written with its ";";
  // besides them only amp, lt, gt and quot. Six are also written in capitals: AMP, COPY, GT,
  // LT, QUOT and REG.
  QSet<char32_t> latin1;
  int markup = 0;
  int names = 0;
  for (const char* name : {"AElig", "AMP", "Aacute", "Acirc", "Agrave", "Aring", "Atilde", "Auml", "COPY", "Ccedil",
                           "ETH", "Eacute", "Ecirc", "Egrave", "Euml", "GT", "Iacute", "Icirc", "Igrave", "Iuml", "LT",
                           "Ntilde", "Oacute", "Ocirc", "Ograve", "Oslash", "Otilde", "Ouml", "QUOT", "REG", "THORN",
                           "Uacute", "Ucirc", "Ugrave", "Uuml", "Yacute", "aacute", "acirc", "acute", "aelig", "agrave",
                           "amp", "aring", "atilde", "auml", "brvbar", "ccedil", "cedil", "cent", "copy", "curren",
                           "deg", "divide", "eacute", "ecirc", "egrave", "eth", "euml", "frac12", "frac14", "frac34",
                           "gt", "iacute", "icirc", "iexcl", "igrave", "iquest", "iuml", "laquo", "lt", "macr",
                           "micro", "middot", "nbsp", "not", "ntilde", "oacute", "ocirc", "ograve", "ordf", "ordm",
                           "oslash", "otilde", "ouml", "para", "plusmn", "pound", "quot", "raquo", "reg", "sect", "shy",
                           "sup1", "sup2", "sup3", "szlig", "thorn", "times", "uacute", "ucirc", "ugrave", "uml",
                           "uuml", "yacute", "yen", "yuml"}) {
    ASSERT_TRUE(http::IsLegacyEntity(name)) << name;
    ++names;
    const QString bare = PageAnalysis::DecodeText(QLatin1Char('&') + QLatin1String(name));
    ASSERT_EQ(bare, http::NamedEntity(name)) << name;
    ASSERT_EQ(bare.size(), 1) << name;
    const char32_t c = bare.at(0).unicode();
    if (c >= 0xa0 && c <= 0xff) latin1.insert(c);
    else ++markup;
  }
  EXPECT_EQ(names, 106);
  EXPECT_EQ(latin1.size(), 96);
  EXPECT_EQ(markup, 8);
  for (const char* name : {"hellip", "euro", "Amp", "apos", "nbs", "copy;", ""}) EXPECT_FALSE(http::IsLegacyEntity(name)) << name;
}

TEST(PageAnalysis, RealPagesHeadsGiveTheirTitles) {
  // Heads of documentation pages as packages install them, with their titles as a standard
  // HTML parser reads them (blanks folded).
  struct Case {
    const char* file;
    const char* title;
    const char* description;
  } cases[] = {
      {"gcc-12-news.html", "GCC 12 Release Series \u2014 Changes, New Features, and Fixes - GNU Project", ""},
      {"python-policy.html", "Debian Python Policy 0.12.0.0 documentation", ""},
      {"zlib-how.html", "zlib Usage Example", ""},
      {"libffi-introduction.html", "Introduction (libffi: the portable foreign function interface library)",
       "Introduction (libffi: the portable foreign function interface library)"},
      {"nodejs-assert.html", "Assert | Node.js v20.20.2 Documentation", ""},
      {"fpc-faq.html", "Free Pascal - Knowledge base", ""},
      {"xsltproc.html", "xsltproc", ""},
  };
  for (const Case& c : cases) {
    QFile file(QStringLiteral(ZOL_HEADS_DIR "/") + c.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
    const PageFields f = analyse(file.readAll());
    EXPECT_EQ(f.Title, QString::fromUtf8(c.title)) << c.file;
    EXPECT_EQ(f.Description, QString::fromUtf8(c.description)) << c.file;
  }
}

TEST(PageAnalysis, RegistrableDomain) {
  struct Case {
    const char* host;
    const char* domain;
  } cases[] = {
      {"a.b.com", "b.com"}, {"a.b.c.uk", "b.c.uk"}, {"a.b.uk", "a.b.uk"}, {"a.uk", "a.uk"},
      {"a", "a"},           {"www.example.com.", "example.com"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PageAnalysis::Domain(c.host), c.domain) << c.host;
}

TEST(PageAnalysis, HeadSectionEndsBeforeTheHeadEnd) {
  const QByteArray source = kHead + "<title>In head</title></head><title>Later</title>";
  const int headEnd = int(source.indexOf("</head>")) + 7;
  EXPECT_EQ(PageAnalysis::HeadSection(source, headEnd), "<title>In head</title></head");
  EXPECT_EQ(PageAnalysis::HeadSection(source, 0), "");
  PageAnalysis a;
  a.ReadPage(source, headEnd, false);
  EXPECT_EQ(a.Fields.Title, "In head");
}

TEST(PageAnalysis, TheDeclarationIsLookedForWhereTheTitleIsFound) {
  const QByteArray cyrillic = "<title>\xcf\xf0\xe8</title>";  // in windows-1251
  const QString privet = QString::fromUtf8("\u041f\u0440\u0438");
  struct Case {
    const char* name;
    QByteArray body;
  } cases[] = {
      {"both in the head", "<head><meta charset=windows-1251>" + cyrillic + "</head><p>"},
      {"both after an empty head", "<head></head><meta charset=windows-1251>" + cyrillic},
      // HTML looks in the first bytes of the body, wherever the head ends.
      {"the title in the head, the declaration after it",
       "<html><head>" + cyrillic + "</head><body><meta charset=windows-1251>"},
  };
  for (const Case& c : cases) {
    const QByteArray source = kHead + c.body;
    const qsizetype end = source.indexOf("</head>");
    PageAnalysis a;
    a.ReadHeaders(source);
    a.ReadPage(source, end < 0 ? 0 : int(end + 7), false);
    EXPECT_EQ(a.Fields.Title, privet) << c.name;
  }
}
