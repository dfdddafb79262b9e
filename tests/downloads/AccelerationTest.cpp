// Acceleration end to end: a download that stays slow is split into byte ranges fetched by
// further curl processes, and the parts are joined into the target.
#include "app/EngineRun.h"
#include "app/Progress.h"
#include "downloads/DownloadEngine.h"
#include "downloads/Statistics.h"
#include "tests/downloads/DownloadFixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace zol;
using namespace zol::test;

namespace {

// Slow enough that twenty seconds are left after eight slow progress lines, fast enough
// that the split parts arrive within a few seconds.
constexpr int kRate = 100 * 1024;
constexpr qint64 kSize = 3500 * 1024;

class Acceleration : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    pref("QVDownloadAcceleration", true);
    pref("QVMaximumDownloadSpeed", "1000");
  }

  // The ranges asked for, as "first-last" texts, in the order they came.
  QStringList ranges() const {
    QStringList out;
    for (const HttpRequest& r : server.requests()) {
      if (r.hasHeader("Range")) out << QString::fromLatin1(r.header("Range").mid(6));
    }
    return out;
  }

  QByteArray body = randomBytes(kSize, 11);
};

// The ranges asked for ("first-last" texts) are the split of the rest after the first process's
// share into segments: contiguous from needed, each one byte into the next, the last one open
// to the end.
void expectSplit(const QStringList& asked, quint64 needed, int segments) {
  ASSERT_EQ(asked.size(), segments) << asked.join(" ").toStdString();
  QStringList sorted = asked;
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
    return a.section('-', 0, 0).toLongLong() < b.section('-', 0, 0).toLongLong();
  });
  qint64 next = sorted[0].section('-', 0, 0).toLongLong();
  EXPECT_EQ(static_cast<quint64>(next), needed);
  for (int i = 0; i < segments; ++i) {
    EXPECT_EQ(sorted[i].section('-', 0, 0).toLongLong(), next) << i;
    if (i < segments - 1) next = sorted[i].section('-', 1, 1).toLongLong();
  }
  EXPECT_TRUE(sorted[segments - 1].endsWith('-'));
}

// A server that answers every request with the whole file, ranges or not: slowly at first,
// then at full speed, so that the test need not wait out a slow transfer.
class RangeBlindServer : public QObject {
 public:
  RangeBlindServer(QByteArray body, int rate, int slowMs) : body_(std::move(body)), rate_(rate), slowMs_(slowMs) {
    server_.listen(QHostAddress::LocalHost, 0);
    clock_.start();
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
      }
    });
  }
  QString url(const QString& path) const { return "http://127.0.0.1:" + QString::number(server_.serverPort()) + path; }
  int ranged = 0;  // requests that asked for a range

 private:
  void read(QTcpSocket* s) {
    QByteArray& in = input_[s];
    in += s->readAll();
    if (!in.contains("\r\n\r\n") || in.isEmpty()) return;
    if (in.toLower().contains("\r\nrange:")) ++ranged;
    in.clear();
    s->write("HTTP/1.0 200 OK\r\nETag: \"blind\"\r\nContent-Length: " + QByteArray::number(body_.size()) + "\r\n\r\n");
    auto* timer = new QTimer(s);
    auto sent = std::make_shared<qint64>(0);
    connect(timer, &QTimer::timeout, s, [this, s, timer, sent] {
      if (s->bytesToWrite() > 0) return;
      const qint64 piece = clock_.elapsed() < slowMs_ ? rate_ / 20 : body_.size();
      const qint64 n = qMin(piece, body_.size() - *sent);
      s->write(body_.mid(*sent, n));
      *sent += n;
      if (*sent >= body_.size()) {
        timer->stop();
        s->disconnectFromHost();
      }
    });
    timer->start(50);
  }
  QTcpServer server_;
  QByteArray body_;
  int rate_;
  int slowMs_;
  QElapsedTimer clock_;
  std::map<QTcpSocket*, QByteArray> input_;
};

TEST_F(Acceleration, SlowDownloadIsSplitIntoRangesAndJoinedIdentically) {
  pref("QVBoosterSegments", 5);
  server.route("/big.bin", throttled(body, kRate).header("ETag", "\"v1\""));
  // A file of the user's with the target's name and a dot before it.
  const QByteArray users = "the user's own dot file\n";
  QFile dotted(folder + "/.big.bin");
  ASSERT_TRUE(dotted.open(QIODevice::WriteOnly));
  dotted.write(users);
  dotted.close();
  const QString url = QString::fromLatin1(server.url("/big.bin"));
  paste({url});
  ASSERT_TRUE(spinUntil([&] { return EngineRun::get().Downloads().BoostInUse(); }));
  Curl* curl = curlOf(0);
  ASSERT_NE(curl, nullptr);
  EXPECT_TRUE(curl->Boosting);
  EXPECT_EQ(Progress::Boostrow(), Manager::items().Find(0)->Handle);
  EXPECT_EQ(curl->Boosters.size(), 5u);
  EXPECT_EQ(curl->Size, static_cast<quint64>(kSize));

  ASSERT_TRUE(spinUntil(allEnded, 40000));
  EXPECT_EQ(readAll(folder + "/big.bin"), body);
  EXPECT_EQ(statusCell(0), "Download complete - 3.4M");
  EXPECT_EQ(record(url)["fHostname"].toString(), "Download complete - 3.4M");
  EXPECT_EQ(answers.count(), 0);

  expectSplit(ranges(), curl->Needed, 5);
  // Every range is asked for of the file the first answer named.
  for (const HttpRequest& r : server.requests()) {
    if (r.hasHeader("Range")) {
      EXPECT_EQ(r.header("If-Range"), "\"v1\"");
    }
  }
  EXPECT_FALSE(EngineRun::get().Downloads().BoostInUse());
  EXPECT_TRUE(Progress::Boostrow().isEmpty());
  EXPECT_EQ(readAll(folder + "/.big.bin"), users);
  EXPECT_EQ(files(), QStringList({folder + "/.big.bin", folder + "/big.bin"}));
}

// The same file asked for at its own address or behind a redirect whose page has a body of its
// own, on the same server or on another port: the redirected download is split just as the
// direct one is, its segments asking the file's own address, and joined identically. A name
// with a blank and a byte over 127 is asked escaped by the segments as by the first connection.
struct Address {
  const char* name;
  bool redirect;
  bool otherPort;
  QByteArray path = "/file.bin";    // the file's path, as written in the address or the Location
  QByteArray target = "/file.bin";  // as the server reads it
  QString file = "file.bin";        // the file's name in the folder
};

void PrintTo(const Address& row, std::ostream* out) { *out << row.name; }

class AddressOfTheFile : public Acceleration, public ::testing::WithParamInterface<Address> {};

TEST_P(AddressOfTheFile, IsSplitTheSameWay) {
  const Address& row = GetParam();
  pref("QVBoosterSegments", 5);
  server.route(row.target, throttled(body, kRate).header("ETag", "\"v1\""));
  HttpServer front;
  HttpServer& redirecting = row.otherPort ? front : server;
  HttpReply moved = HttpReply::Redirect(302, row.otherPort ? server.url(row.path) : row.path);
  // A page of its own, as web servers send: curl's meter shows its size before the file's.
  moved.body =
      "<html>\r\n<head><title>302 Found</title></head>\r\n<body>\r\n<center><h1>302 Found</h1></center>\r\n"
      "</body>\r\n</html>\r\n";
  moved.header("Content-Type", "text/html");
  moved.keepAlive = true;
  redirecting.route("/go/file.bin", moved);
  const QString url = QString::fromUtf8(row.redirect ? redirecting.url("/go/file.bin") : server.url(row.path));
  paste({url});
  ASSERT_TRUE(spinUntil([] { return EngineRun::get().Downloads().BoostInUse(); }));
  Curl* curl = curlOf(0);
  ASSERT_NE(curl, nullptr);
  // Split, and cut where the segments begin, never left to fetch the whole file alone.
  ASSERT_TRUE(spinUntil([&] { return curl->Cut || curl->Performed || curl->Needed == 0; }, 40000));
  EXPECT_TRUE(curl->Cut);
  EXPECT_GT(curl->Needed, 0u);
  ASSERT_TRUE(spinUntil(allEnded, 40000));
  EXPECT_EQ(readAll(folder + "/" + row.file), body);
  EXPECT_EQ(statusCell(0), "Download complete - 3.4M");
  EXPECT_EQ(answers.count(), 0);
  EXPECT_EQ(files(), QStringList{folder + "/" + row.file});

  // Every range reached the file, once each, and was asked of the version the first answer named.
  QStringList atFile;
  int atRedirect = 0;
  for (const HttpServer* s : {&server, &front}) {
    for (const HttpRequest& r : s->requests()) {
      if (!r.hasHeader("Range")) continue;
      EXPECT_EQ(r.header("If-Range"), "\"v1\"");
      if (s == &server && r.target == row.target) {
        atFile << QString::fromLatin1(r.header("Range").mid(6));
      } else {
        ++atRedirect;
      }
    }
  }
  expectSplit(atFile, curl->Needed, 5);
  EXPECT_EQ(atRedirect, 0);
  int redirects = 0;
  for (const HttpRequest& r : redirecting.requests()) redirects += r.target == "/go/file.bin" ? 1 : 0;
  EXPECT_EQ(redirects, row.redirect ? 1 : 0);
}

const Address kAddresses[] = {
    {"Direct", false, false},
    {"RedirectWithAPage", true, false},
    {"RedirectToAnotherPort", true, true},
    {"BlankAndAccentInItsName", false, false, "/dl/fi le \xc3\xa9.bin", "/dl/fi%20le%20%C3%A9.bin",
     QString::fromUtf8("fi le \xc3\xa9.bin")},
};

INSTANTIATE_TEST_SUITE_P(Rows, AddressOfTheFile, ::testing::ValuesIn(kAddresses),
                         [](const ::testing::TestParamInfo<Address>& info) { return std::string(info.param.name); });

// A link that answers only once, and servers that do not give a range as asked. The first answer
// trickles until the split has been made and the ranges answered, then hurries. However the
// ranges are answered, the download ends complete with the first answer's bytes: a range that
// cannot be had drops the segments, and the first connection goes on to the end alone.
struct Scenario {
  const char* name;
  int onceThen;  // the link redirects to the file once and answers this status after; 0: the file's own address
  // The answer to a range request asking for first to last of the body.
  std::function<HttpReply(const QByteArray& body, qint64 first, qint64 last)> range;
  int segmentsJoined;  // segments whose parts made the file
};

void PrintTo(const Scenario& row, std::ostream* out) { *out << row.name; }

QByteArray changed(const QByteArray& body) {
  QByteArray other = body;
  for (qsizetype i = 0; i < other.size(); i += 4096) other[i] = static_cast<char>(other[i] ^ 0x5a);
  return other;
}

HttpReply partial(const QByteArray& bytes, qint64 first, qint64 last, qint64 total) {
  HttpReply r = HttpReply::Text(206, bytes, "application/octet-stream");
  r.reason = "Partial Content";
  r.ranges = false;
  r.header("Content-Range", "bytes " + QByteArray::number(first) + "-" + QByteArray::number(last) + "/" +
                                QByteArray::number(total));
  return r;
}

HttpReply asAsked(const QByteArray& body, qint64 first, qint64 last) {
  return partial(body.mid(first, last - first + 1), first, last, body.size());
}

const Scenario kScenarios[] = {
    {"OneTimeLinkGone", 410, asAsked, 3},
    {"OneTimeLinkForbidden", 403, asAsked, 3},
    {"RangeNotSatisfiable", 0,
     [](const QByteArray& body, qint64, qint64) {
       HttpReply r = HttpReply::Text(416, "", "text/plain");
       r.reason = "Range Not Satisfiable";
       r.ranges = false;
       return r.header("Content-Range", "bytes */" + QByteArray::number(body.size()));
     },
     0},
    {"WrongContentRange", 0,
     [](const QByteArray& body, qint64 first, qint64 last) {
       // The bytes from the start of the file, labelled as such.
       const qint64 n = last - first + 1;
       return partial(body.left(n), 0, n - 1, body.size());
     },
     0},
    {"ChangedFileWithIfRange", 0,
     [](const QByteArray& body, qint64, qint64) {
       // The server honours If-Range: the new version comes whole.
       HttpReply r = HttpReply::Text(200, changed(body), "application/octet-stream");
       r.header("ETag", "\"v2\"");
       return r;
     },
     0},
    {"ChangedFileIgnoringIfRange", 0,
     [](const QByteArray& body, qint64 first, qint64 last) {
       return partial(changed(body).mid(first, last - first + 1), first, last, body.size()).header("ETag", "\"v2\"");
     },
     0},
    {"OtherLastModified", 0,
     [](const QByteArray& body, qint64 first, qint64 last) {
       return asAsked(changed(body), first, last).header("Last-Modified", "Mon, 07 Nov 1994 08:49:37 GMT");
     },
     0},
    {"ShortBody", 0,
     [](const QByteArray& body, qint64 first, qint64 last) {
       // Its own length agrees with the short body: curl itself sees nothing wrong.
       return partial(body.mid(first, last - first + 1 - 1000), first, last, body.size());
     },
     0},
    {"LongBody", 0,
     [](const QByteArray& body, qint64 first, qint64 last) {
       // The range's label on more bytes than it holds.
       return partial(changed(body).mid(first, last - first + 1 + 1000), first, last, body.size());
     },
     0},
    {"WholeFileForARange", 0,
     [](const QByteArray& body, qint64, qint64) {
       HttpReply r = HttpReply::Text(200, body, "application/octet-stream");
       r.ranges = false;
       return r;
     },
     0},
    {"ConnectionDropped", 0,
     [](const QByteArray& body, qint64 first, qint64 last) {
       HttpReply r = asAsked(body, first, last);
       r.closeAfter = 2000;
       return r;
     },
     0},
    {"BrokenOffLate", 0,
     [](const QByteArray& body, qint64 first, qint64 last) {
       // Each try breaks off halfway, long after the first connection has passed where the
       // segments begin.
       HttpReply r = asAsked(body, first, last);
       r.chunkSize = 1024;
       r.chunkDelayMs = 50;
       r.closeAfter = (last - first + 1) / 2;
       return r;
     },
     0},
};

class RangeScenario : public Acceleration, public ::testing::WithParamInterface<Scenario> {};

TEST_P(RangeScenario, EndsCompleteWithTheFirstAnswersBytes) {
  const Scenario& row = GetParam();
  pref("QVBoosterSegments", 3);
  const QByteArray file = "/files/hostile.bin?sig=k2v9";
  int onceAsked = 0;
  server.setHandler([&](const HttpRequest& r) {
    if (r.target == "/t/8f2a/hostile.bin") {
      return onceAsked++ == 0 ? HttpReply::Redirect(302, file) : HttpReply::Text(row.onceThen, "used up", "text/plain");
    }
    const auto range = askedRange(r, body.size());
    if (!r.hasHeader("Range") || !range) {
      HttpReply first = throttled(body, kRate).header("ETag", "\"v1\"");
      first.header("Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT");
      first.throttleBytes = 1500 * 1024;
      return first;
    }
    return row.range(body, range->first, range->second);
  });
  paste({QString::fromLatin1(server.url(row.onceThen != 0 ? "/t/8f2a/hostile.bin" : "/hostile.bin"))});
  ASSERT_TRUE(spinUntil([] { return EngineRun::get().Downloads().BoostInUse(); }));
  ASSERT_TRUE(spinUntil(allEnded, 60000));
  const QString target = folder + "/hostile.bin";
  EXPECT_EQ(statusCell(0), "Download complete - 3.4M");
  EXPECT_EQ(answers.count(), 0) << answers.texts().join(" | ").toStdString();
  EXPECT_TRUE(readAll(target) == body);
  EXPECT_EQ(files(), QStringList{target});
  const Curl* curl = curlOf(0);
  EXPECT_EQ(curl->Cut ? curl->Gathered - 1 : 0, row.segmentsJoined);
  if (row.onceThen != 0) {
    EXPECT_EQ(onceAsked, 1);
  }
  // Every range is asked of the file the first answer came from, in the version it named.
  for (const HttpRequest& r : server.requests()) {
    if (!r.hasHeader("Range")) continue;
    EXPECT_EQ(r.target, row.onceThen != 0 ? file : QByteArray("/hostile.bin"));
    EXPECT_EQ(r.header("If-Range"), "\"v1\"");
  }
  EXPECT_FALSE(EngineRun::get().Downloads().BoostInUse());
}

INSTANTIATE_TEST_SUITE_P(Rows, RangeScenario, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// A download that acceleration would split whose first answer gives Content-Length lines that
// disagree, or a number past 64 bits: its body has no known end, so it ends in an error as soon as
// its header block is in, never split, and leaves no file, neither a part nor one under its name.
struct Lengths {
  const char* name;
  std::vector<const char*> values;  // the first answer's Content-Length lines
};

void PrintTo(const Lengths& row, std::ostream* out) { *out << row.name; }

static_assert(kSize == 3584000);
const Lengths kLengths[] = {
    {"FiveThenTheRealLength", {"5", "3584000"}},
    {"TheRealLengthThenFive", {"3584000", "5"}},
    {"TheRealLengthThenAHundredLess", {"3584000", "3583900"}},
    {"PastSixtyFourBits", {"18446744073709551646"}},
};

class UntrustedLength : public Acceleration, public ::testing::WithParamInterface<Lengths> {};

TEST_P(UntrustedLength, EndsInAnErrorWithNoFile) {
  const Lengths& row = GetParam();
  pref("QVBoosterSegments", 3);
  server.setHandler([&](const HttpRequest& r) {
    HttpReply reply = throttled(body, kRate).header("ETag", "\"v1\"");
    // Ranges are answered as asked, should the download be split.
    if (r.hasHeader("Range")) return reply;
    reply.contentLength = false;
    for (const char* value : row.values) reply.header("Content-Length", value);
    return reply;
  });
  paste({QString::fromLatin1(server.url("/length.bin"))});
  ASSERT_TRUE(spinUntil(allEnded, 60000));
  EXPECT_EQ(statusCell(0), "Error CURL8");
  EXPECT_EQ(answers.texts(),
            QStringList{"Error CURL8\n\nThere was an error downloading \"length.bin\".\nFile might be corrupted.\n\n"});
  EXPECT_EQ(files(), QStringList());
  EXPECT_EQ(ranges(), QStringList());
  // Given up while its body still came: the program ended its curl.
  EXPECT_TRUE(curlOf(0)->Cut);
  EXPECT_FALSE(EngineRun::get().Downloads().BoostInUse());
  EXPECT_TRUE(Progress::Boostrow().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, UntrustedLength, ::testing::ValuesIn(kLengths),
                         [](const ::testing::TestParamInfo<Lengths>& info) { return std::string(info.param.name); });

TEST_F(Acceleration, ServerThatIgnoresRangesLeavesTheFirstProcessAlone) {
  RangeBlindServer blind(body, kRate, 11000);
  const QString url = blind.url("/whole.bin");
  paste({url});
  ASSERT_TRUE(spinUntil([] { return EngineRun::get().Downloads().BoostInUse(); }));
  Curl* curl = curlOf(0);
  ASSERT_TRUE(spinUntil([&] { return curl->Boosters.empty(); }));
  EXPECT_EQ(curl->Needed, 0u);
  EXPECT_TRUE(curl->Stats->Numbers.empty());
  EXPECT_GE(blind.ranged, 1);
  ASSERT_TRUE(spinUntil(allEnded, 30000));
  EXPECT_FALSE(curl->Cut);
  EXPECT_EQ(readAll(folder + "/whole.bin"), body);
  EXPECT_EQ(statusCell(0), "Download complete - 3.4M");
  EXPECT_FALSE(EngineRun::get().Downloads().BoostInUse());
  EXPECT_EQ(files(), QStringList{folder + "/whole.bin"});
}

// A file that changes on a server that names no version of it: parts of two versions could
// never be told apart, so the download is not split and ends with one version whole.
TEST_F(Acceleration, WithoutAValidatorTheDownloadGoesOnInItsOneConnection) {
  int asked = 0;
  const QByteArray second = changed(body);
  server.setHandler([&](const HttpRequest& r) {
    // Every later request already gets the file as it is now; ranges are answered as asked.
    HttpReply reply = throttled(asked++ == 0 ? body : second, kRate);
    reply.throttleBytes = r.hasHeader("Range") ? 0 : 2400 * 1024;
    return reply;
  });
  paste({QString::fromLatin1(server.url("/changing.bin"))});
  ASSERT_TRUE(spinUntil(allEnded, 60000));
  EXPECT_EQ(ranges(), QStringList());
  EXPECT_EQ(readAll(folder + "/changing.bin"), body);
  EXPECT_EQ(statusCell(0), "Download complete - 3.4M");
  EXPECT_EQ(curlOf(0)->Boosters.size(), 0u);
  EXPECT_FALSE(EngineRun::get().Downloads().BoostInUse());
}

// A segment whose range breaks off: fetched once more; failing again, it is dropped and the first
// connection goes on alone. Either way the file ends whole.
class FailingSegment : public Acceleration, public ::testing::WithParamInterface<int> {};

TEST_P(FailingSegment, NeverYieldsACorruptedFile) {
  const int failures = GetParam();
  int failed = 0;
  QByteArray failingRange;
  server.setHandler([&](const HttpRequest& r) {
    HttpReply reply = throttled(body, kRate).header("ETag", "\"f\"");
    if (!r.hasHeader("Range")) return reply;
    // The third range asked for breaks off after a few bytes, as often as the case says.
    if (failingRange.isEmpty() && ranges().size() == 3) failingRange = r.header("Range");
    if (r.header("Range") == failingRange && failed < failures) {
      ++failed;
      reply.closeAfter = 3000;
    }
    return reply;
  });
  paste({QString::fromLatin1(server.url("/flaky.bin"))});
  ASSERT_TRUE(spinUntil(allEnded, 60000));
  EXPECT_TRUE(readAll(folder + "/flaky.bin") == body);
  EXPECT_EQ(statusCell(0), "Download complete - 3.4M");
  EXPECT_EQ(answers.count(), 0);
  EXPECT_EQ(files(), QStringList{folder + "/flaky.bin"});
  // Split and joined when the second try brought the range, else the first connection's alone.
  EXPECT_EQ(curlOf(0)->Cut, failures == 1);
  EXPECT_EQ(failed, failures);
  EXPECT_FALSE(EngineRun::get().Downloads().BoostInUse());
}

INSTANTIATE_TEST_SUITE_P(Retries, FailingSegment, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Fails" + std::to_string(info.param) + "Times";
                         });

TEST_F(Acceleration, RowDeletedWhileThePartsAreJoinedLeavesNothingBehind) {
  // The open-ended last range trickles at half speed: the other parts are in and joined while
  // it still runs.
  server.setHandler([&](const HttpRequest& r) {
    const QByteArray range = r.header("Range");
    return throttled(body, range.endsWith('-') ? kRate / 2 : kRate)
        .header("Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT");
  });
  const QString url = QString::fromLatin1(server.url("/joined.bin"));
  paste({url});
  ASSERT_TRUE(spinUntil([] {
    const Curl* c = curlOf(0);
    return c && c->Gathered >= 2 && QFile::exists(c->Joinfile());
  }, 40000));
  ASSERT_FALSE(curlOf(0)->Performed);
  RowStore* list = MainView::get().Bookmarks;
  list->setListIndex(rowOf(0));
  Dataflow::DeleteMark(-1);
  ASSERT_TRUE(spinUntil(allEnded));
  EXPECT_TRUE(record(url).isEmpty());
  EXPECT_EQ(files(), QStringList());
  EXPECT_EQ(answers.count(), 0);
  EXPECT_FALSE(EngineRun::get().Downloads().BoostInUse());
  EXPECT_TRUE(Progress::Boostrow().isEmpty());
}

// The download folder renamed while a download runs, which then fails: nothing of it stays,
// neither in the folder where it went nor anywhere else, after the error and after the next
// start.
class MovedFolder : public Acceleration, public ::testing::WithParamInterface<bool> {};

TEST_P(MovedFolder, KeepsNothingOfAFailedDownload) {
  const bool accelerated = GetParam();
  pref("QVDownloadAcceleration", accelerated);
  pref("QVBoosterSegments", 3);
  bool moved = false;
  server.setHandler([&](const HttpRequest& r) {
    // Once the folder has moved, every answer breaks off.
    HttpReply reply = throttled(body, r.header("Range").endsWith('-') ? kRate / 2 : kRate).header("ETag", "\"m\"");
    if (moved) reply.closeAfter = 1000;
    return reply;
  });
  paste({QString::fromLatin1(server.url("/moving.bin"))});
  if (accelerated) {
    // Moved while the parts are joined beside the target, the last segment still running.
    ASSERT_TRUE(spinUntil(
        [] {
          const Curl* c = curlOf(0);
          return c && c->Gathered >= 2 && QFile::exists(c->Joinfile());
        },
        40000));
  } else {
    ASSERT_TRUE(spinUntil([&] { return QFileInfo(partOf(folder, "moving.bin")).size() > 64 * 1024; }, 40000));
  }
  ASSERT_FALSE(curlOf(0)->Performed);
  const QString elsewhere = folder + " moved";
  ASSERT_TRUE(QDir().rename(folder, elsewhere));
  moved = true;
  server.closeAll();
  ASSERT_TRUE(spinUntil(allEnded, 40000));
  EXPECT_EQ(statusCell(0), "Error CURL18");
  const auto left = [&] {
    QStringList out = files();
    for (const QString& name : entries(elsewhere, "*")) out << elsewhere + "/" + name;
    return out;
  };
  EXPECT_EQ(left(), QStringList());
  program.stop();
  ASSERT_TRUE(program.start());
  EXPECT_EQ(left(), QStringList());
  EXPECT_FALSE(QFileInfo::exists(folder));
}

INSTANTIATE_TEST_SUITE_P(Downloads, MovedFolder, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "Accelerated" : "InOneConnection");
});

}  // namespace
