// curl's set-up: plain file names, the meter reader, the answers' headers, log-ins and the
// configuration on standard input.
#include "app/Logins.h"
#include "downloads/CurlSetup.h"
#include "downloads/MeterReader.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

using namespace zol;

TEST(PlainName, KeepsANameInsideTheFolder) {
  struct Case {
    QString name;
    QString plain;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"", "download"},
      {".", "download"},
      {"..", "download"},
      {".hidden", "hidden"},
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"-rf", "rf"},
      {"-.-", "download"},
      {QString("tab\there\x01\x7f.bin"), "tabhere.bin"},
      {QString("line\nbreak"), "linebreak"},
      {"it's \"$(x)\".txt", "it's \"$(x)\".txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(Downloads::PlainName(c.name), c.plain) << c.name.toStdString();
}

TEST(PlainName, FitsTheFileSystem) {
  // At most 255 bytes, cut between characters, a short extension kept.
  const QString ascii = QString(300, 'a') + ".zip";
  EXPECT_EQ(Downloads::PlainName(ascii), QString(251, 'a') + ".zip");
  EXPECT_EQ(Downloads::PlainName(QString(300, 'b')), QString(255, 'b'));
  const QString longExtension = "name." + QString(300, 'x');
  EXPECT_EQ(Downloads::PlainName(longExtension), longExtension.left(255));
  const QString wide = QString(200, QChar(0x00e9)) + ".txt";  // two bytes each
  EXPECT_EQ(Downloads::PlainName(wide), QString(125, QChar(0x00e9)) + ".txt");
  QString pairs;
  for (int i = 0; i < 100; ++i) pairs += QString::fromUcs4(U"\U0001F600", 1);  // four bytes each
  const QString cut = Downloads::PlainName(pairs);
  EXPECT_EQ(cut.toUtf8().size(), 252);
  EXPECT_FALSE(cut.back().isHighSurrogate());
  EXPECT_EQ(Downloads::PlainName(QString(255, 'c')), QString(255, 'c'));
}

TEST(MeterReader, GathersEachLineFromItsPieces) {
  const QByteArray heads =
      "  % Total    % Received % Xferd  Average Speed   Time    Time     Time  Current\n"
      "                                 Dload  Upload   Total   Spent    Left  Speed\n";
  const QStringList zero{"0", "0", "0", "0", "0", "0", "0", "0", "--:--:--", "--:--:--", "--:--:--", "0"};
  const QStringList ten{"10", "1024k", "10", "102k", "0", "0", "99.9k", "0", "0:00:10", "0:00:01", "0:00:09", "100k"};
  const QStringList full{"100", "1024k", "100", "1024k", "0", "0", "99.9k", "0", "0:00:10", "0:00:10", "--:--:--", "98k"};
  // Each case: the pieces curl wrote, and what each piece completes (empty: no line yet).
  struct Case {
    QList<QByteArray> pieces;
    QList<QStringList> lines;
  } cases[] = {
      {{heads}, {{}}},
      {{heads + "\r  0     0    0     0    0     0      0      0 --:--:-- --:--:-- --:--:--     0"}, {zero}},
      {{"\r 10 1024k   10  102k    0     0  99.9k", "      0  0:00:10  0:00:01  0:00:09  100k"}, {{}, ten}},
      {{"\r 10 1024k   10  102k    0     0  99.9k      0  0:00:10  0:00:01  0:00:09  100k\r 100 10"},
       {ten}},
      {{"\r100 1024k  100 1024k    0     0  99.9k      0  0:00:10  0:00:10 --:--:--   98k\n"
        "curl: (22) The requested URL returned error: 404\n"},
       {full}},
      {{""}, {{}}},
  };
  for (const Case& c : cases) {
    MeterReader meter;
    for (qsizetype i = 0; i < c.pieces.size(); ++i) {
      const bool whole = meter.Add(c.pieces[i]);
      EXPECT_EQ(whole, !c.lines[i].isEmpty()) << c.pieces[i].toStdString();
      if (whole) {
        EXPECT_EQ(meter.fields, c.lines[i]) << c.pieces[i].toStdString();
      }
    }
  }
  EXPECT_EQ(MeterReader::Filter("a          b  c   d"), "a b c d");
}

TEST(AnnouncedLength, IsTheLastAnswersContentLength) {
  struct Case {
    QByteArray headers;
    quint64 length;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\nContent-Length: 1234\r\n\r\n", 1234},
      {"HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 20\r\n\r\nHTTP/1.0 200 OK\r\ncontent-length: 5000000000\r\n\r\n",
       5000000000ull},
      {"HTTP/1.0 200 OK\r\nServer: x\r\n\r\n", 0},
      {"HTTP/1.0 404 Not Found\r\nContent-Length: 99\r\n\r\n", 0},
      {"HTTP/1.0 200 OK\r\nContent-Length: 12\r\n", 12},
      // A line still being written announces nothing yet.
      {"HTTP/1.0 200 OK\r\nContent-Length: 12", 0},
      // Only its own header, its name matched whole.
      {"HTTP/1.0 200 OK\r\nX-Content-Length: 5\r\nContent-Length: 409\r\n\r\n", 409},
      {"HTTP/1.0 200 OK\r\nContent-Length-Hint: 5\r\n\r\n", 0},
      {"", 0},
      // One length however often it is given; none when the lengths disagree, whichever comes
      // first, or when one is not a number within 64 bits.
      {"HTTP/1.0 200 OK\r\nContent-Length: 406\r\nContent-Length: 406, 406\r\n\r\n", 406},
      {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 416\r\n\r\n", 0},
      {"HTTP/1.0 200 OK\r\nContent-Length: 414\r\nContent-Length: 5\r\n\r\n", 0},
      {"HTTP/1.0 200 OK\r\nContent-Length: 30\r\nContent-Length: 99999999999999999999999\r\n\r\n", 0},
      {"HTTP/1.0 200 OK\r\nContent-Length: 18446744073709551646\r\n\r\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Downloads::AnnouncedLength(c.headers), c.length) << c.headers.toStdString();
}

// A whole answer of the dump, a redirect's as well as the file's, whose Content-Length lines
// disagree or hold anything but one non-negative number: no end of its body can be trusted.
TEST(UntrustedLength, AnyWholeAnswerWhoseLengthsDisagreeOrAreNoNumber) {
  struct Case {
    QByteArray headers;
    bool untrusted;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 406\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nServer: x\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nContent-Length: 406\r\nContent-Length: 406\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nContent-Length: 406, 406\r\n\r\n", false},
      {"", false},
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 406\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\nContent-Length: 406\r\nContent-Length: 5\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\ncontent-length: 4194304\r\nContent-Length: 4194204\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\nContent-Length: 406, 5\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n", true},
      // A redirect whose lengths disagree has no known end either.
      {"HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 5\r\nContent-Length: 9\r\n\r\n"
       "HTTP/1.1 200 OK\r\nContent-Length: 406\r\n\r\n",
       true},
      {"HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 9\r\n\r\n"
       "HTTP/1.1 200 OK\r\nContent-Length: 406\r\n\r\n",
       false},
      // Until the block is whole nothing is decided: a line still being written may end otherwise.
      {"HTTP/1.1 200 OK\r\nContent-Length: 406\r\nContent-Length: 40", false},
      {"HTTP/1.1 200 OK\r\nContent-Length: 406\r\nContent-Length: 5\r\n", false},
      // Only its own header, its name matched whole.
      {"HTTP/1.1 200 OK\r\nX-Content-Length: 5\r\nContent-Length: 406\r\n\r\n", false},
      // An FTP download's lines are curl's own, in no HTTP answer.
      {"Last-Modified: Mon, 01 Jan 2024 00:00:00 GMT\r\nContent-Length: 406\r\nAccept-ranges: bytes\r\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Downloads::UntrustedLength(c.headers), c.untrusted) << c.headers.toStdString();
}

TEST(RangeAnswer, OnlyTheRangeAskedForOfTheFirstAnswersFile) {
  const Downloads::Answer first =
      Downloads::LastAnswer("HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nLast-Modified: Mon, 01 Jan 2024 00:00:00 GMT\r\n\r\n");
  const Downloads::Answer bare = Downloads::LastAnswer("HTTP/1.1 200 OK\r\n\r\n");
  // Each case asks for bytes 100 to 199 of a file of 1000.
  struct Case {
    QByteArray headers;
    bool accepted;
  } cases[] = {
      {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 100-199/1000\r\n\r\n", true},
      {"HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\nHTTP/1.1 206 Partial\r\ncontent-range: bytes 100-199/1000\r\n\r\n", true},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 100-199/1000\r\nETag: \"v1\"\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\nContent-Range: bytes 100-199/1000\r\n\r\n", false},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-99/1000\r\n\r\n", false},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 100-299/1000\r\n\r\n", false},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 100-199/1001\r\n\r\n", false},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 100-199/*\r\n\r\n", false},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes=100-199/1000\r\n\r\n", false},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes +100-199/1000\r\n\r\n", false},
      {"HTTP/1.1 206 Partial\r\n\r\n", false},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 100-199/1000\r\nETag: \"v2\"\r\n\r\n", false},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 100-199/1000\r\n"
       "Last-Modified: Tue, 02 Jan 2024 00:00:00 GMT\r\n\r\n",
       false},
  };
  for (const Case& c : cases) {
    const Downloads::Answer answer = Downloads::LastAnswer(c.headers);
    EXPECT_TRUE(answer.whole) << c.headers.toStdString();
    EXPECT_EQ(Downloads::RangeAnswered(answer, 100, 199, 1000, first), c.accepted) << c.headers.toStdString();
  }
  // Without validators in the first answer only the range counts.
  EXPECT_TRUE(Downloads::RangeAnswered(Downloads::LastAnswer(cases[11].headers), 100, 199, 1000, bare));
  EXPECT_FALSE(Downloads::LastAnswer("HTTP/1.1 206 Partial\r\nContent-Range: bytes 100-199/1000\r\n").whole);

  EXPECT_EQ(Downloads::RangeValidator(first), "\"v1\"");
  EXPECT_EQ(Downloads::RangeValidator(bare), "");
  // Only what If-Range can carry: a strong, quoted tag, else a date.
  const struct {
    QByteArray headers;
    QByteArray validator;
  } validators[] = {
      {"ETag: W/\"w\"\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT"},
      {"ETag: W/\"w\"", ""},
      {"ETag: v1", ""},
      {"ETag: \"", ""},
      {"Last-Modified: x", ""},
      {"Last-Modified: yesterday", ""},
      {"ETag: \"t\"\r\nLast-Modified: x", "\"t\""},
  };
  for (const auto& v : validators) {
    const Downloads::Answer answer = Downloads::LastAnswer("HTTP/1.1 200 OK\r\n" + v.headers + "\r\n\r\n");
    EXPECT_EQ(Downloads::RangeValidator(answer), v.validator) << v.headers.toStdString();
  }
}

// Where the segments of a download go: the address the last answer came from, each Location
// resolved against the address before it as curl resolves it.
TEST(FinalAddress, FollowsEveryRedirectAsCurlDoes) {
  const QString asked = "http://127.0.0.1:8080/t/a/b.bin?k=1#top";
  const auto moved = [](int status, const QByteArray& location) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Moved\r\nLocation: " + location +
           "\r\nContent-Length: 0\r\n\r\n";
  };
  const QByteArray file = "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n";
  struct Case {
    QByteArray headers;
    QString address;
  } cases[] = {
      {file, asked},
      {moved(302, "/s/f.bin?sig=x") + file, "http://127.0.0.1:8080/s/f.bin?sig=x"},
      {moved(301, "c.bin") + file, "http://127.0.0.1:8080/t/a/c.bin"},
      {moved(307, "../../up/./c.bin#frag") + file, "http://127.0.0.1:8080/up/c.bin"},
      {moved(303, "?v=2") + file, "http://127.0.0.1:8080/t/a/b.bin?v=2"},
      {moved(308, "//127.0.0.1:9090?q") + file, "http://127.0.0.1:9090/?q"},
      {moved(302, "  http://[::1]:81/x y\xc3\xa9  ") + file, "http://[::1]:81/x%20y%C3%A9"},
      {moved(302, "/one") + moved(302, "two") + file, "http://127.0.0.1:8080/two"},
      {"HTTP/1.1 302 Found\r\nX-Location: /no\r\nLocation: /yes\r\nContent-Location: /no\r\n\r\n" + file,
       "http://127.0.0.1:8080/yes"},
      // Not a redirect, or not one yet whole: nothing followed.
      {"HTTP/1.1 304 Not Modified\r\nLocation: /no\r\n\r\n" + file, asked},
      {"HTTP/1.1 201 Created\r\nLocation: /no\r\n\r\n", asked},
      {"HTTP/1.1 302 Found\r\nLocation: /no\r\n", asked},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Downloads::FinalAddress(asked, c.headers), c.address) << c.headers.toStdString();
  }

  // What curl sends a log-in and a Cookie header of its own to.
  EXPECT_TRUE(Downloads::SameOrigin("http://Host/a", "http://host:80/b?c"));
  EXPECT_TRUE(Downloads::SameOrigin("http://u:p@host:8080/a", "http://host:8080/"));
  EXPECT_FALSE(Downloads::SameOrigin("http://host/a", "http://host:8080/a"));
  EXPECT_FALSE(Downloads::SameOrigin("http://host/a", "https://host/a"));
  EXPECT_FALSE(Downloads::SameOrigin("http://host/a", "http://other/a"));
}

// curl's dump of header blocks, kept small as it comes, decides as the whole dump does, however
// long its blocks grow and however its reads fall.
TEST(HeaderDump, DecidesAsTheWholeDumpHoweverLong) {
  const QString asked = "http://127.0.0.1:8080/t/b.bin";
  // Other header lines of 100 bytes each, filling kilobytes.
  const auto filler = [](int kilobytes) {
    QByteArray lines;
    for (int i = 0; i < kilobytes * 1024 / 100; ++i)
      lines += "X-Filler-" + QByteArray::number(100000 + i) + ": " + QByteArray(81, 'f') + "\r\n";
    return lines;
  };
  const auto moved = [&filler](const QByteArray& location, int kilobytes) {
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\n" + filler(kilobytes) + "Content-Length: 0\r\n\r\n";
  };
  const QByteArray file = "HTTP/1.1 200 OK\r\nContent-Length: 406\r\n\r\n";
  QByteArray chain;
  for (int i = 1; i <= 5; ++i) chain += moved("/c" + QByteArray::number(i), 20);
  QByteArray hints;
  for (int i = 0; i < 3000; ++i) hints += "HTTP/1.1 103 Early Hints\r\nContent-Length: x\r\n\r\n";
  struct Case {
    const char* name;
    QByteArray dump;
    bool untrusted;
    quint64 announced;
    QString address;
  } cases[] = {
      {"one answer", file, false, 406, asked},
      {"lengths that disagree", "HTTP/1.1 200 OK\r\nContent-Length: 406\r\nContent-Length: 5\r\n\r\n", true, 0, asked},
      {"a redirect, then the file", moved("/s/f.bin", 1) + file, false, 406, "http://127.0.0.1:8080/s/f.bin"},
      {"a length after 100 KB", "HTTP/1.1 200 OK\r\n" + filler(100) + "Content-Length: 406\r\n\r\n", false, 406, asked},
      {"lengths that disagree after 100 KB",
       "HTTP/1.1 200 OK\r\n" + filler(100) + "Content-Length: 406\r\nContent-Length: 5\r\n\r\n", true, 0, asked},
      {"lengths that disagree 100 KB apart",
       "HTTP/1.1 200 OK\r\nContent-Length: 406\r\n" + filler(100) + "Content-Length: 406, 5\r\n\r\n", true, 0, asked},
      {"one length repeated past 100 KB",
       "HTTP/1.1 200 OK\r\nContent-Length: 406\r\n" + filler(100) + "Content-Length: 406\r\ncontent-length:406\r\n\r\n",
       false, 406, asked},
      {"a chain of 100 KB, then the file", chain + file, false, 406, "http://127.0.0.1:8080/c5"},
      {"a chain of 100 KB, then lengths that disagree",
       chain + "HTTP/1.1 200 OK\r\nContent-Length: 406\r\nContent-Length: 5\r\n\r\n", true, 0,
       "http://127.0.0.1:8080/c5"},
      {"a redirect whose lengths disagree, then a chain",
       "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n" + chain + file, true, 406,
       "http://127.0.0.1:8080/c5"},
      {"3000 answers ahead of the file, each with a length that is none", hints + file, true, 406, asked},
      {"a Location after 100 KB", "HTTP/1.1 301 Moved\r\n" + filler(100) + "Location: /far\r\n\r\n" + file, false, 406,
       "http://127.0.0.1:8080/far"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const qsizetype piece : {c.dump.size(), qsizetype(4096), qsizetype(777), qsizetype(1)}) {
      Downloads::HeaderDump dump;
      for (qsizetype at = 0; at < c.dump.size(); at += piece) dump.Add(c.dump.mid(at, piece));
      const QByteArray kept = dump.Text();
      EXPECT_LE(kept.size(), Downloads::HeaderDump::kBlockBytes + 1024) << piece;
      EXPECT_EQ(Downloads::UntrustedLength(kept), c.untrusted) << piece;
      EXPECT_EQ(Downloads::AnnouncedLength(kept), c.announced) << piece;
      EXPECT_EQ(Downloads::FinalAddress(asked, kept), c.address) << piece;
    }
  }
}

TEST(SplitLogin, TakesOutWhatCurlWouldReadAsALogIn) {
  struct Case {
    QString address;
    QString left;  // the address without the log-in
    std::optional<Downloads::Login> login;
  } cases[] = {
      {"http://alice:pw@host/f.bin", "http://host/f.bin", Downloads::Login{"alice", "pw"}},
      {"ftp://a%40b:c%3Ad@host:21/", "ftp://host:21/", Downloads::Login{"a@b", "c:d"}},
      {"http://us@er:p:w@host/f?x=a@b", "http://host/f?x=a@b", Downloads::Login{"us@er", "p:w"}},
      {"HTTP://U:P@host", "HTTP://host", Downloads::Login{"U", "P"}},
      {"http://user@host/", "http://host/", Downloads::Login{"user", ""}},
      {"http://:pw@host/", "http://host/", Downloads::Login{"", "pw"}},
      {"u2:p2@host/c", "host/c", Downloads::Login{"u2", "p2"}},
      {"htt p://a:b@host/", "htt p://host/", Downloads::Login{"a", "b"}},
      {"http://host/f?x=u:p@h", "http://host/f?x=u:p@h", std::nullopt},
      {"http://host/f#x@y", "http://host/f#x@y", std::nullopt},
      {"host/x?u=http://a:b@c", "host/x?u=http://a:b@c", std::nullopt},
      {"http://host/{a,b}[1-2].bin", "http://host/{a,b}[1-2].bin", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const Case& c : cases) {
    QString address = c.address;
    const auto login = Downloads::SplitLogin(address);
    EXPECT_EQ(address, c.left) << c.address.toStdString();
    ASSERT_EQ(login.has_value(), c.login.has_value()) << c.address.toStdString();
    if (login) {
      EXPECT_EQ(login->user, c.login->user) << c.address.toStdString();
      EXPECT_EQ(login->password, c.login->password) << c.address.toStdString();
    }
  }
}

TEST(ConfigLine, QuotesEveryCharacterThatCouldEndTheValue) {
  EXPECT_EQ(Downloads::ConfigLine("user", "al\"ice:p\\w d\nx\r\t"), "user = \"al\\\"ice:p\\\\w d\\nx\\r\\t\"\n");
  EXPECT_EQ(Downloads::ConfigLine("cookie", "a=1;b=2"), "cookie = \"a=1;b=2\"\n");
  // A header keeps to its line: curl would turn the quoted line breaks into real ones.
  EXPECT_EQ(Downloads::ConfigHeader(QString::fromUtf8("If-Range: \"v1\r\nX-Injected: yes\n\0\"", 33)),
            "header = \"If-Range: \\\"v1X-Injected: yes\\\"\"\n");
}
