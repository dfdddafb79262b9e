// The download engine's pieces: names, curl's meter and headers, its configuration on
// standard input, the progress figures, the clean-up of records and the pause list.
#include "tests/downloads/DownloadFixture.h"

#include "app/App.h"
#include "downloads/FileHostPage.h"
#include "downloads/Statistics.h"

#include <QFileInfo>

#include <sys/stat.h>

using namespace zol;
using namespace zol::test;

namespace {

int mode(const QString& file) {
  struct stat st {};
  return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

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
  EXPECT_EQ(Curl::Filter("a          b  c   d"), "a b c d");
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
      {"HTTP/1.0 200 OK\r\nContent-Length: 12", 12},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Downloads::AnnouncedLength(c.headers), c.length) << c.headers.toStdString();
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
  EXPECT_EQ(Downloads::RangeValidator(Downloads::LastAnswer("HTTP/1.1 200 OK\r\nETag: W/\"w\"\r\nLast-Modified: x\r\n\r\n")),
            "x");
  EXPECT_EQ(Downloads::RangeValidator(bare), "");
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

// The acceleration rule: the limit is the maximum speed over the threshold; the eighth slow
// gate run in a row splits when twenty seconds are left; a run at the limit starts the count
// again.
TEST(AccelerationRule, SplitsOnTheEighthSlowRunWithTwentySecondsLeft) {
  struct Speed {
    const char* preference;
    qint32 maxspeed;
  } speeds[] = {{"28", 28439}, {"100", 48000}, {"1000", 20028000}, {" 50.9 ", 30500}, {"", 28000}, {"fast", 28000},
                {"1e9", 2147483647}};
  for (const Speed& s : speeds) EXPECT_EQ(Downloads::Maxspeed(s.preference), s.maxspeed) << s.preference;

  const auto runs = [](int n, qint32 total) { return std::vector<qint32>(static_cast<std::size_t>(n), total); };
  const auto join = [](std::vector<qint32> a, const std::vector<qint32>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    const char* preference;
    int threshold;
    qint32 seconds;
    std::vector<qint32> totals;  // the summed speed at each gate run
    int splitAt;                 // the run (from 1) that splits; 0 for none
  } cases[] = {
      {"eight runs under the limit", "28", 100, 20, runs(8, 28438), 8},
      {"at the limit is not slow", "28", 100, 20, runs(12, 28439), 0},
      {"threshold 70 raises the limit", "28", 70, 20, runs(8, 40627), 8},
      {"over the raised limit", "28", 70, 20, runs(12, 40628), 0},
      {"the preference's speed", "100", 100, 20, runs(8, 47999), 8},
      {"a fast run starts the count again", "28", 100, 20, join(join(runs(7, 0), runs(1, 99999)), runs(8, 0)), 16},
      {"nineteen seconds left", "28", 100, 19, runs(16, 0), 0},
      {"threshold 0: every run is slow", "28", 0, 20, runs(8, 2147483647), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Curl curl;
    curl.Stats = std::make_shared<Statistics>();
    curl.Stats->Maxspeed = Downloads::Maxspeed(c.preference);
    curl.Stats->Seconds = c.seconds;
    curl.Treshhold = c.threshold;
    int split = 0;
    for (std::size_t i = 0; i < c.totals.size(); ++i) {
      if (curl.Slowrun(c.totals[i]) && split == 0) split = static_cast<int>(i) + 1;
    }
    EXPECT_EQ(split, c.splitAt);
  }
  // With too few seconds left the eighth run starts nothing, and the next split needs eight
  // more slow runs.
  Curl curl;
  curl.Stats = std::make_shared<Statistics>();
  curl.Stats->Maxspeed = 28439;
  curl.Stats->Seconds = 19;
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(curl.Slowrun(0));
  EXPECT_EQ(curl.Stats->Duration, 0);
  curl.Stats->Seconds = 20;
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(curl.Slowrun(0));
  EXPECT_TRUE(curl.Slowrun(0));
}

TEST(ConfigLine, QuotesEveryCharacterThatCouldEndTheValue) {
  EXPECT_EQ(Downloads::ConfigLine("user", "al\"ice:p\\w d\nx\r\t"), "user = \"al\\\"ice:p\\\\w d\\nx\\r\\t\"\n");
  EXPECT_EQ(Downloads::ConfigLine("cookie", "a=1;b=2"), "cookie = \"a=1;b=2\"\n");
}

TEST(Statistics, IconFollowsThePercentage) {
  struct Case {
    int percent;
    const char* icon;
  } cases[] = {{-5, "Download.icns"},  {0, "Download.icns"},    {1, "Download-0.icns"}, {10, "Download-0.icns"},
               {11, "Download-1.icns"}, {22, "Download-1.icns"}, {23, "Download-2.icns"}, {40, "Download-3.icns"},
               {41, "Download-3.icns"}, {92, "Download-8.icns"}, {93, "Download-9.icns"}, {100, "Download-9.icns"}};
  for (const Case& c : cases) EXPECT_EQ(Statistics::IconFor(c.percent), c.icon) << c.percent;
}

TEST(Statistics, TimeLeftEasesRisesInAndTakesDropsAtOnce) {
  Statistics s;
  s.Bytes = 1000;
  s.Totalspeed = 10;
  EXPECT_EQ(s.Timewatch(), "calculating time...");  // nothing received yet
  s.Average = 0;
  s.Totalreceived = 100;
  EXPECT_EQ(s.Timewatch(), "22 sec(s) remaining");  // a quarter of the plain 90
  EXPECT_EQ(s.Timewatch(), "39 sec(s) remaining");  // a quarter of the way on
  s.Average = 100;
  s.Totalreceived = 600;
  EXPECT_EQ(s.Timewatch(), "40 sec(s) remaining");  // the plain 40 is half or less
  s.Average = 0;
  s.Totalreceived = 0;
  s.Bytes = 86400ull * 4 * 10 + 10;
  s.Timewatch();
  s.Totalreceived = 10;
  s.Average = 86400 * 4;
  EXPECT_EQ(s.Timewatch(), "4 day(s) remaining");
  s.Totalspeed = 0;  // no speed: no estimate
  EXPECT_EQ(s.Timewatch(), "calculating time...");
}

TEST(Statistics, LinesWithoutASpeedChangeNothing) {
  Statistics s;
  s.Bytes = 5000;
  s.Totalreceived = 1000;
  s.Totalspeed = 300;
  const QStringList lines[] = {
      QStringList{"10", "5000", "10", "2000", "0", "0", "900", "0", "-", "-", "-", "0"},
      QStringList{"10", "5000", "10", "2000"},
      QStringList{},
  };
  for (const QStringList& fields : lines) {
    s.Proliferate(fields, -1, false, -1);
    EXPECT_EQ(s.Totalreceived, 1000u);
    EXPECT_EQ(s.Totalspeed, 300);
    EXPECT_TRUE(s.Remaining.isEmpty());
  }
  // A cut download with no segment left: its speed halves, its bytes stay at what finished.
  s.Downloaded = 4000;
  s.Prevtotalspeed = 400;
  s.Proliferate({}, -1, true, -1);
  EXPECT_EQ(s.Totalspeed, 200);
  EXPECT_EQ(s.Totalreceived, 4000u);
  s.Proliferate({}, -1, true, -1);
  EXPECT_EQ(s.Totalspeed, 100);
}

class Cleanup : public DownloadTest {
 protected:
  void insert(const QString& handle, const QVariant& processed) {
    Dataflow::MaxDB->execute("INSERT INTO " + Main::get().selectedTable() + " (fHandle, fTitle, fProcessed) VALUES (?, ?, ?)",
                             {handle, handle, processed});
  }
  QStringList handlesLeft() {
    QStringList out;
    auto rs = Dataflow::MaxDB->select("SELECT fHandle FROM " + Main::get().selectedTable() + " ORDER BY rowid");
    for (; rs && !rs->eof(); rs->moveNext()) out << rs->idxField(0).toString();
    return out;
  }
  void fill() {
    // A shelf of this run carries the running download's handle.
    Box::Resize(0);
    Box::Handle[0] = "running";
    insert("done", 1);
    insert("running", QVariant());
    insert("failed", 1);
    insert("earlier", QVariant());
    insert("zero", 0);
    Main::get().DebriefList();
  }
};

TEST_F(Cleanup, DownloadsViewKeepsWhatRunsAndWhatNeverStarted) {
  fill();
  Main::get().Cleanup();
  EXPECT_EQ(handlesLeft(), QStringList({"running", "zero"}));
  EXPECT_EQ(Main::get().Bookmarks->rowCount(), 2);
}

TEST_F(Cleanup, BookmarksViewKeepsOnlyCompletedBookmarks) {
  Tabs::Swap("Bookmarks");
  ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
  fill();
  Main::get().Cleanup();
  EXPECT_EQ(handlesLeft(), QStringList({"done", "failed"}));
  EXPECT_EQ(Main::get().Bookmarks->rowCount(), 2);
}

TEST_F(Cleanup, EmptyCategoryStaysEmpty) {
  Main::get().Cleanup();
  EXPECT_EQ(handlesLeft(), QStringList());
  EXPECT_EQ(Main::get().Bookmarks->rowCount(), 0);
}

class PauseList : public DownloadTest {
 protected:
  QString file() { return program.home().supportFolder() + "/pause.data"; }
};

TEST_F(PauseList, RefusedWhileAccelerationIsOn) {
  pref("QVDownloadAcceleration", true);
  QFile old(file());
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("kept");
  old.close();
  Main::get().PauseAll();
  ASSERT_EQ(answers.count(), 1);
  EXPECT_TRUE(answers.texts()[0].startsWith(
      "Sorry, Resumable Downloads is not compatible with the Download Acceleration feature in this version.\n\n"
      "To use Resumable Downloads, turn Download Acceleration off in Preferences > Network > Acceleration"));
  EXPECT_EQ(readAll(file()), "kept");
}

TEST_F(PauseList, ListsTheRunningDownloadsForTheUserAlone) {
  QFile old(file());
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old text");
  old.close();
  Main::get().PauseAll();
  EXPECT_EQ(readAll(file()), "");
  EXPECT_EQ(mode(file()), 0600);

  server.route("/quick.bin", HttpReply::Text(200, "q"));
  server.route("/slow.bin", throttled(randomBytes(300 * 1024, 9), 32 * 1024));
  const QString quick = QString::fromLatin1(server.url("/quick.bin"));
  const QString slow = QString::fromLatin1(server.url("/slow.bin"));
  paste({quick, slow});
  ASSERT_TRUE(spinUntil([] { return curlOf(0) && curlOf(0)->Performed && curlOf(1) && curlOf(1)->Stats &&
                                    curlOf(1)->Stats->Totalreceived > 0; }, kTransferMs));
  Main::get().PauseAll();
  const QByteArray text = readAll(file());
  const QList<QByteArray> lines = text.split('\r');
  ASSERT_EQ(lines.size(), 4) << text.toStdString();
  EXPECT_EQ(lines[0], slow.toUtf8());
  EXPECT_GT(lines[1].toULongLong(), 0u);
  EXPECT_EQ(lines[2], Box::Handle[1].toUtf8());
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(mode(file()), 0600);
  EXPECT_FALSE(curlOf(1)->Performed);  // the list stops nothing
}

}  // namespace

TEST(FileHostPage, TheViewerReadsTheFirstChildOfTheNamedElement) {
  const auto page = [](const QByteArray& body) { return "<html><head><title>t</title></head><body>" + body + "</body></html>"; };
  QByteArray deep;
  for (int i = 0; i < 20000; ++i) deep += "<div>";
  struct Case {
    const char* what;
    QByteArray html;
    const char* link;
  } cases[] = {
      {"a link", page("<div id=\"download_html\"><a href=\"http://h/f.zip\">x</a></div>"), "http://h/f.zip"},
      {"the first of two", page("<p><span id=\"download_html\"><a href=\"one\">1</a></span></p><div id=\"download_html\"><a href=\"two\">2</a></div>"), "one"},
      {"no child", page("<div id=\"download_html\"></div><a href=\"x\">x</a>"), ""},
      {"text first", page("<div id=\"download_html\">\n<a href=\"x\">x</a></div>"), ""},
      {"a comment first", page("<div id=\"download_html\"><!-- x --><a href=\"x\">x</a></div>"), ""},
      {"upper-case names", "<HTML><BODY><DIV ID=\"download_html\"><A HREF=\"up\">x</A></DIV></BODY></HTML>", "up"},
      {"an id of another case", page("<div id=\"Download_HTML\"><a href=\"x\">x</a></div>"), ""},
      {"unclosed and unquoted", "<div id=download_html><a href=loose.zip>x", "loose.zip"},
      {"inside a script", page("<script>document.write('<div id=\"download_html\"><a href=\"evil\">')</script>"), ""},
      {"the attribute of another name", page("<div id=\"download_html\"><a data-href=\"x\">x</a></div>"), ""},
      {"nested without end", deep + "<div id=\"download_html\"><a href=\"deep\">x</a>", nullptr},
      {"no HTML", QByteArray("\x00\x01\x02\xff", 4), ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    const QString link = FileHostPage::ViewerLink(c.html, "download_html", "href");
    if (c.link) {
      EXPECT_EQ(link, QString(c.link)) << c.what;
    }
  }
}

TEST(FileHostPage, TheScriptLinkStandsBeforeItsEscapedQuote) {
  struct Case {
    const char* what;
    const char* text;
    const char* link;
  } cases[] = {
      {"escaped quote", "<script>var dwnsrc = \"<a href=\\\"http://h/get/f.bin\\\">go</a>\";</script>", "http://h/get/f.bin"},
      {"plain quote loses a character", "<script>var dwnsrc = \"http://h/f.bin\";</script>", "http://h/f.bi"},
      {"the first after dwnsrc", "<a href=\"http://h/early\">x</a><script>var dwnsrc = 'http://h/mine\\\"';</script>",
       "http://h/mine"},
      {"not past the script's end", "<script>var dwnsrc = 1;</script><a href=\"http://h/x\\\">", ""},
      {"no script end", "var dwnsrc = \"http://h/open\\\"", "http://h/open"},
      {"no http link", "<script>var dwnsrc = \"https://h/f\\\"\";</script>", ""},
      {"no quote", "<script>var dwnsrc = http://h/f</script>", ""},
      {"no dwnsrc", "<script>var src = \"http://h/f\\\"\";</script>", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileHostPage::ScriptLink(c.text), QString(c.link)) << c.what;
}

TEST(FileHostPage, OnlyAWebOrFtpLinkWithAHostIsDownloaded) {
  struct Case {
    const char* link;
    const char* base;
    const char* checked;
  } cases[] = {
      {"http://h.com/f.zip", "", "http://h.com/f.zip"},
      {"  https://h.com/f.zip \n", "", "https://h.com/f.zip"},
      {"FTP://h.com/pub/f", "", "FTP://h.com/pub/f"},
      {"/files/f.zip?k=1", "http://h.com/page?d=1", "http://h.com/files/f.zip?k=1"},
      {"f.zip", "http://h.com/dir/page", "http://h.com/dir/f.zip"},
      {"//cdn.h.com/f.zip", "https://h.com/", "https://cdn.h.com/f.zip"},
      {"/files/f.zip", "", ""},
      {"javascript:location='/f.zip'", "http://h.com/", ""},
      {"file:///etc/passwd", "http://h.com/", ""},
      {"data:text/plain,x", "http://h.com/", ""},
      {"http:///nohost", "", ""},
      {"http://h.com/my file.zip", "", ""},
      {"http://h.com/f\r\nHost: evil", "", ""},
      {"-K /etc/passwd", "", ""},
      {"", "http://h.com/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileHostPage::CheckedLink(c.link, c.base), QString(c.checked)) << c.link;
  EXPECT_EQ(FileHostPage::LinkName("http://h/a/f.zip?x=1/2", true), "2");
  EXPECT_EQ(FileHostPage::LinkName("http://h/a/f.zip?x=1", true), "f.zip");
  EXPECT_EQ(FileHostPage::LinkName("http://h/a/f.zip?x=1", false), "f.zip?x=1");
}
