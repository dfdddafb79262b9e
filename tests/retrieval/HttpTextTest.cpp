// The reading of answers and addresses, driven with bytes alone.
#include "retrieval/HttpAnswer.h"
#include "retrieval/URLParser.h"
#include "tests/retrieval/HttpPrinters.h"

#include <gtest/gtest.h>

using namespace zol;
using zol::http::AnswerReader;

TEST(URLParser, SplitsHostPortAndLocation) {
  struct Case {
    const char* url;
    const char* host;
    const char* location;
    int port;
    int ifhttp;
  } cases[] = {
      {"http://www.example.com:8080/a/b.html?q=1", "www.example.com", "/a/b.html?q=1", 8080, 7},
      {"www.example.com/path", "www.example.com", "/path", 80, 0},
      {"http://example.com", "example.com", "", 80, 7},
      {"example.com", "example.com", "", 80, 0},
      {"https://secure.org/x", "secure.org", "/x", 80, 8},
      {"http://h:notaport/x", "h", "/x", 80, 7},
      {"http://h:70000/x", "h", "/x", 80, 7},
      // "://" ending after the ninth character is no scheme: the whole text is the host part.
      {"verylongscheme://h/x", "verylongscheme", "//h/x", 80, 0},
      // A log-in before the host ends at the last "@".
      {"http://bob:pw@host.org/", "host.org", "/", 80, 7},
      {"http://bob:p@w@host.org:81/x@y", "host.org", "/x@y", 81, 7},
      {"bob@host.org", "host.org", "", 80, 0},
      // A host in brackets is an IPv6 address: it ends at "]", and the port follows it.
      {"http://[::1]:8080/page", "::1", "/page", 8080, 7},
      {"http://[2001:db8::7]/", "2001:db8::7", "/", 80, 7},
      {"http://[::ffff:127.0.0.1]", "::ffff:127.0.0.1", "", 80, 7},
      {"[::1]:81/x", "::1", "/x", 81, 0},
      {"http://bob@[fe80::1]:82/x", "fe80::1", "/x", 82, 7},
      {"http://[::1]x:83/", "::1", "/", 80, 7},
      {"http://[1:2:3:4:5:6:7:8]:85/", "1:2:3:4:5:6:7:8", "/", 85, 7},
      // Brackets around anything but an IPv6 address make a bad address: it has no host.
      {"http://[example.com]:84/", "", "/", 84, 7},
      {"http://[::1g]:8080/", "", "/", 8080, 7},
      {"http://[:: 1]:8080/", "", "/", 8080, 7},
      {"http://[::1%25eth0]:8080/", "", "/", 8080, 7},
      {"http://[::1::2]/", "", "/", 80, 7},
      {"http://[1:2:3:4:5:6:7:8:9]/", "", "/", 80, 7},
      {"http://[::1.2.3.256]/", "", "/", 80, 7},
      {"http://[::1/x", "", "/x", 80, 7},
      // The host ends at the first "/", "?" or "#"; a path-less address asks "/".
      {"http://127.0.0.1:8080?k=v", "127.0.0.1", "/?k=v", 8080, 7},
      {"http://h:81?a=b/c", "h", "/?a=b/c", 81, 7},
      {"http://h:82#top", "h", "/#top", 82, 7},
      {"http://h?x@other.org/", "h", "/?x@other.org/", 80, 7},
      {"h.org?q", "h.org", "/?q", 80, 0},
  };
  for (const Case& c : cases) {
    URLParser p;
    EXPECT_EQ(p.Parse(c.url), c.host) << c.url;
    EXPECT_EQ(p.Hostname, c.host) << c.url;
    EXPECT_EQ(p.Location, c.location) << c.url;
    EXPECT_EQ(p.Port, c.port) << c.url;
    EXPECT_EQ(p.IfHTTP, c.ifhttp) << c.url;
  }
  // Bytes no IPv6 address holds, that a line from the network may carry.
  for (const QString& inside : {QStringLiteral("::\u00ff"), QStringLiteral("::") + QChar(0) + QLatin1Char('1')}) {
    URLParser p;
    EXPECT_EQ(p.Parse("http://[" + inside + "]:8080/"), "") << inside.toStdString();
  }
  URLParser p;
  p.Parse("http://host.org:81/");
  EXPECT_EQ(p.Domain, 11);
  const char* const schemes[][2] = {{"HTTPS://a.org/", "https"}, {"http://a.org", "http"}, {"a.org/x", ""}};
  for (const auto& c : schemes) {
    p.Parse(c[0]);
    EXPECT_EQ(p.Scheme, c[1]) << c[0];
  }
}

TEST(Getrelative, ResolvesAgainstTheLocationsDirectory) {
  struct Case {
    const char* location;
    const char* path;
    bool dirOnly;
    const char* result;
  } cases[] = {
      {"/dir/page.html?x=1", "next.html", false, "/dir/next.html"},
      {"/dir/page.html?x=/y/z", "next.html", false, "/dir/next.html"},
      {"/a/b/c.html", "../d.html", false, "/a/b/../d.html"},
      {"/a/b/", "x", false, "/a/b/x"},
      {"/index.html", "x", false, "/x"},
      {"/", "x", false, "/x"},
      {"/a/b", "/abs", false, "/abs"},
      {"/a/b/c.html", "ignored", true, "/a/b"},
      {"/", "ignored", true, ""},
      {"", "x", false, "/x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(http::Getrelative(c.location, c.path, c.dirOnly), c.result) << c.location << " + " << c.path;
}

TEST(RequestPath, EncodesWhatCannotStandInARequestLine) {
  EXPECT_EQ(http::RequestPath("/a b"), "/a%20b");
  EXPECT_EQ(http::RequestPath("/x\r\nHost: evil"), "/x%0D%0AHost:%20evil");
  EXPECT_EQ(http::RequestPath(QString::fromUtf8("/caf\u00e9?q=%41")), "/caf%C3%A9?q=%41");
  EXPECT_EQ(http::RequestHost("a\r\nb c"), "abc");
}

TEST(RequestHost, CarriesThePortWhenItIsNot80) {
  struct Case {
    const char* host;
    int port;
    const char* line;
  } cases[] = {
      {"example.com", 80, "example.com"},  {"example.com", 8080, "example.com:8080"},
      {"127.0.0.1", 443, "127.0.0.1:443"}, {"::1", 80, "[::1]"},
      {"::1", 8080, "[::1]:8080"},         {"2001:db8::7", 81, "[2001:db8::7]:81"},
  };
  for (const Case& c : cases) EXPECT_EQ(http::RequestHost(c.host, c.port), c.line) << c.host << " " << c.port;
}

TEST(GetLength, ReadsTheAnnouncedLength) {
  constexpr qint64 kNone = 256000;
  const struct Case {
    QByteArray lines;  // after the status line
    qint64 length;
  } cases[] = {
      {"Content-Length: 123\r\nX: y", 123},
      // The number may follow the colon with or without blanks, and blanks may follow it.
      {"Content-Length:407\r\nX: y", 407},
      {"Content-Length:\t 58", 58},
      {"Content-Length: 58 \t", 58},
      {"content-length: 77", 77},
      {"Content-Length: 0", 0},
      {"Content-Length: 0042", 42},
      {"Content-Length: 9223372036854775807", 9223372036854775807},
      {"Server: x", kNone},
      // Only the header of that name, matched whole: not one whose name ends or starts like it, nor
      // a value that holds the name.
      {"X-Content-Length: 5\r\nContent-Length: 409", 409},
      {"Content-Length-Range: 5\r\nServer: x", kNone},
      {"X-Note: Content-Length: 5\r\nServer: x", kNone},
      // The same length twice is one length, on two lines or listed on one.
      {"Content-Length: 418\r\nContent-Length: 418", 418},
      {"Content-Length: 418, 418", 418},
      {"Content-Length: 418,418\r\nContent-Length: 418", 418},
      // Lengths that disagree are none, whichever comes first.
      {"Content-Length: 5\r\nContent-Length: 418", kNone},
      {"Content-Length: 418\r\nContent-Length: 5", kNone},
      {"Content-Length: 5, 418", kNone},
      {"Content-Length: 418\r\nX: y\r\nContent-Length: 418, 5", kNone},
      // What is not one non-negative number is none, also beside a good line.
      {"Content-Length: -5", kNone},
      {"Content-Length: +5", kNone},
      {"Content-Length: abc", kNone},
      {"Content-Length: nonsense", kNone},
      {"Content-Length:", kNone},
      {"Content-Length:   ", kNone},
      {"Content-Length: 5x", kNone},
      {"Content-Length: 5 5", kNone},
      {"Content-Length: 0x10", kNone},
      {"Content-Length: 1e3", kNone},
      {"Content-Length: 5,", kNone},
      {"Content-Length: ,5", kNone},
      {"Content-Length: 9223372036854775808", kNone},
      {"Content-Length: 99999999999999999999999999", kNone},
      {"Content-Length: 418\r\nContent-Length: abc", kNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(http::GetLength("HTTP/1.0 200 OK\r\n" + c.lines), c.length) << c.lines.constData();
  EXPECT_EQ(http::GetLength("HTTP/1.0 200 Content-Length: 5\r\nServer: x"), kNone);
}

TEST(CookieOf, TakesTheValueBeforeItsAttributes) {
  auto cookie = [](const QByteArray& block) { return http::CookieOf(http::HeaderLines(block).value(0)); };
  EXPECT_EQ(cookie("HTTP/1.0 302 Found\r\nSet-Cookie: a=1; path=/; HttpOnly"), "a=1");
  EXPECT_EQ(cookie("HTTP/1.0 302 Found\r\nSet-Cookie: plain=2"), "plain=2");
  EXPECT_EQ(cookie("HTTP/1.0 302 Found\r\nSet-Cookie:tight=3; path=/"), "tight=3");
  EXPECT_EQ(cookie("HTTP/1.0 302 Found\r\nSet-Cookie:  \twide=4"), "wide=4");
  // A cookie that would break the request's header lines is not kept.
  EXPECT_EQ(cookie("HTTP/1.0 302 Found\r\nSet-Cookie: a=1\nX-Evil: 1; path=/"), "");
}

TEST(FindRefresh, TakesTheFirstDecidingLine) {
  struct Case {
    const char* page;
    bool found;
    const char* url;
  } cases[] = {
      {"<html>\n<meta http-equiv=\"Refresh\" content=\"0; URL=/welcome\">\n", true, "/welcome"},
      {"<meta http-equiv='refresh' content='5;url=next.html'>", true, "next.html"},
      {"<script>document.location='/x'</script>\n<meta http-equiv=\"Refresh\" content=\"0; URL=/w\">", false, ""},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html\">\n<p>no refresh</p>", false, ""},
      {"<meta http-equiv=\"Refresh\" content=\"5\">", true, ""},
      // A closing quote that is missing: the address runs to the tag's end.
      {"<meta http-equiv=refresh content=0;url=/open>", true, "/open"},
      {"<meta http-equiv=\"Refresh\" content=\"0; URL=/cr\">\r<p>x</p>", true, "/cr"},
  };
  for (const Case& c : cases) {
    const http::Refresh r = http::FindRefresh(c.page);
    EXPECT_EQ(r.found, c.found) << c.page;
    if (r.found && r.start > 4) {
      EXPECT_EQ(http::RefreshURL(r.line, r.start), c.url) << c.page;
    } else {
      EXPECT_STREQ(c.url, "") << c.page;
    }
  }
}

namespace {

// Feeds an answer in the given chunks; the decision of the last chunk.
AnswerReader::Decision feed(AnswerReader& reader, const QList<QByteArray>& chunks, int mode = 0,
                            qint64 cutoff = 65536, int* code = nullptr, bool* got404 = nullptr) {
  int htcode = 0;
  bool g404 = false;
  AnswerReader::Decision d;
  for (const QByteArray& p : chunks) {
    d = reader.Take(p, htcode, g404, mode, cutoff);
    if (d.step != AnswerReader::Step::More) break;
  }
  if (code) *code = htcode;
  if (got404) *got404 = g404;
  return d;
}

}  // namespace

TEST(AnswerReader, StatusLinesAreClassifiedByTheCodeTheyContain) {
  struct Case {
    const char* line;
    int page;
    int favicon;
  } cases[] = {
      {"HTTP/1.0 200 OK", 200, 200},
      {"HTTP/1.1 206 Partial Content", 200, 200},
      {"HTTP/1.0 300 Multiple", 300, 300},
      {"HTTP/1.0 301 Moved", 301, 301},
      {"HTTP/1.0 302 Found", 302, 302},
      {"HTTP/1.0 303 See Other", 302, 302},
      {"HTTP/1.0 401 No", 401, 401},
      {"HTTP/1.0 404 Not Found", 200, 999},
      {"HTTP/1.0 408 Late", 408, 408},
      {"HTTP/1.0 500 Oops", 500, 500},
      {"HTTP/1.0 503 Busy", 503, 503},
      {"HTTP/1.1 307 Temporary Redirect", 302, 302},
      {"HTTP/1.1 308 Permanent Redirect", 301, 301},
      {"HTTP/1.0 305 Use Proxy", 999, 999},
      {"HTTP/1.0 418 Not 200", 200, 200},
      {"garbage", 999, 999},
  };
  for (const Case& c : cases) {
    bool got404 = false;
    EXPECT_EQ(http::GetStatus(c.line, 0, got404), c.page) << c.line;
    EXPECT_EQ(got404, QByteArray(c.line).contains("404")) << c.line;
    bool unused = false;
    EXPECT_EQ(http::GetStatus(c.line, 2, unused), c.favicon) << c.line;
  }
}

TEST(AnswerReader, FindsTheHeadEndWhereverTheNetworkSplitsIt) {
  const QByteArray answer = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><head><title>T</title></head><body>";
  const qsizetype close = answer.indexOf("</head>") + 6;  // 0-based index of its ">"
  const QByteArray rest(http::kPrescanBytes, 'b');
  for (qsizetype cut = 1; cut < answer.size(); ++cut) {
    AnswerReader reader;
    const auto d = feed(reader, {answer.left(cut), answer.mid(cut) + rest});
    ASSERT_EQ(d.step, AnswerReader::Step::Done) << "cut at " << cut;
    EXPECT_EQ(d.value, close + 1) << "cut at " << cut;
    EXPECT_EQ(reader.Joined().at(d.value - 1), '>');
  }
}

// HTML reads a page's character set in the first bytes of its body, wherever its head ends.
TEST(AnswerReader, APageIsHandedOverOnceTheFirstBytesOfItsBodyAreHere) {
  const QByteArray head = "<html><head><title>T</title></head>";
  const QByteArray rest = "<body><meta charset=\"koi8-r\">" + QByteArray(2000, 'b');
  const int headEnd = int(QByteArray("HTTP/1.0 200 OK\r\n\r\n").size() + head.size());
  struct Case {
    const char* name;
    QByteArray headers;
    qint64 cutoff;
    qsizetype more;  // bytes of the rest that must come before the page is handed over
  } cases[] = {
      {"no length", "", 65536, http::kPrescanBytes - head.size()},
      {"a length within those bytes", "Content-Length: " + QByteArray::number(head.size() + 100) + "\r\n", 65536, 100},
      {"a size limit within them", "", 300, 300 - head.size()},
  };
  for (const Case& c : cases) {
    const QByteArray first = "HTTP/1.0 200 OK\r\n" + c.headers + "\r\n" + head;
    const int end = headEnd + int(c.headers.size());
    AnswerReader reader;
    int htcode = 0;
    bool got404 = false;
    auto d = reader.Take(first, htcode, got404, 0, c.cutoff);
    EXPECT_EQ(d.step, AnswerReader::Step::More) << c.name;
    EXPECT_EQ(reader.HeadEnd(), end) << c.name;
    d = reader.Take(rest.left(c.more - 1), htcode, got404, 0, c.cutoff);
    EXPECT_EQ(d.step, AnswerReader::Step::More) << c.name;
    d = reader.Take(rest.mid(c.more - 1, 1), htcode, got404, 0, c.cutoff);
    EXPECT_EQ(d.step, AnswerReader::Step::Done) << c.name;
    EXPECT_EQ(d.value, end) << c.name;
  }
}

TEST(AnswerReader, EndsAPageWithoutHeadEndAtItsLengthOrLimit) {
  {  // header block and body in separate chunks: the body is counted from its first byte
    AnswerReader reader;
    const auto d = feed(reader, {"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n", "12345", "67890"});
    EXPECT_EQ(d.step, AnswerReader::Step::Done);
    EXPECT_EQ(reader.Totall, 10);
  }
  {  // the header block itself split: nothing is decided before it is complete
    AnswerReader reader;
    int code = 0;
    auto d = feed(reader, {"HTTP/1.0 200 OK\r\nContent-Le"}, 2, 65536, &code);
    EXPECT_EQ(d.step, AnswerReader::Step::More);
    int htcode = 200;
    bool g = false;
    d = reader.Take("ngth: 3\r\n\r\nabc", htcode, g, 2, 65536);
    EXPECT_EQ(d.step, AnswerReader::Step::Done);
    EXPECT_EQ(reader.Length, 3);
  }
  {  // Content-Length 0: handed over at once
    AnswerReader reader;
    EXPECT_EQ(feed(reader, {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"}).step, AnswerReader::Step::Done);
  }
  {  // beyond the limit before the head end
    AnswerReader reader;
    const auto d = feed(reader, {"HTTP/1.0 200 OK\r\n\r\n", QByteArray(1000, 'x')}, 0, 999);
    EXPECT_EQ(d.step, AnswerReader::Step::Errorize);
    EXPECT_EQ(d.value, 1102);
  }
  {  // a redirect waits for its whole header block
    AnswerReader reader;
    EXPECT_EQ(feed(reader, {"HTTP/1.0 302 Found\r\nLoca"}).step, AnswerReader::Step::More);
    int htcode = 302;
    bool g = false;
    EXPECT_EQ(reader.Take("tion: /x\r\n\r\n", htcode, g, 0, 65536).step, AnswerReader::Step::Redirect);
  }
}
