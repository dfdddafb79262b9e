// Downloads end to end: links pasted into the "Downloads" view are fetched by the real curl
// from a local server into the download folder.
#include "app/Additions.h"
#include "app/EngineRun.h"
#include "app/Items.h"
#include "app/Progress.h"
#include "app/RowView.h"
#include "downloads/DownloadEngine.h"
#include "downloads/Statistics.h"
#include "tests/downloads/DownloadFixture.h"
#include "tests/retrieval/HttpPrinters.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <string>

#include <unistd.h>

using namespace zol;
using namespace zol::test;

namespace {

// The work-item status of a shelf's item while it is held.
QString statusOf(int shelf) {
  const Item* item = Manager::items().Find(shelf);
  return item ? item->Status : QString();
}

class Downloading : public DownloadTest {
 protected:
  // Each case's answer at its path, and the addresses pasted as one list, in the cases' order.
  template <class Cases>
  QStringList routeAndPaste(const Cases& cases) {
    QStringList urls;
    for (const auto& c : cases) {
      server.route(c.path, c.reply);
      urls << QString::fromLatin1(server.url(c.path));
    }
    paste(urls);
    return urls;
  }
};

TEST_F(Downloading, PastedLinkLandsByteForByte) {
  const QByteArray body = randomBytes(300 * 1024 + 17, 1);
  server.route("/files/data.bin", HttpReply::Text(200, body, "application/octet-stream"));
  const QString url = QString::fromLatin1(server.url("/files/data.bin"));
  paste({url});
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));

  const QString target = folder + "/data.bin";
  EXPECT_EQ(readAll(target), body);
  const QString done = "Download complete - 300K";
  EXPECT_EQ(statusCell(0), done);
  const auto r = record(url);
  EXPECT_EQ(r["fHostname"].toString(), done);
  EXPECT_EQ(r["fTitle"].toString(), "data.bin");
  EXPECT_EQ(r["fProcessed"].toInt(), 1);
  // Ended and written back, the item has let its storage go.
  EXPECT_TRUE(spinUntil([] { return Manager::items().Find(0) == nullptr; }));
  EXPECT_TRUE(Downloads::ProgressIcon(target).isEmpty());
  EXPECT_TRUE(Progress::Bar().isEmpty());
  EXPECT_EQ(view().StatusText, "Retrieved 1 of 1");
  EXPECT_EQ(answers.count(), 0);
  // The address reaches curl as the value of --url; nothing else is asked for.
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_FALSE(server.requests()[0].hasHeader("Range"));
  EXPECT_EQ(server.requests()[0].header("User-Agent"), "Zol Tarnquill/0.4 (Macintosh; N; Mac OS X)");
  const QStringList args = curlOf(0)->arguments();
  const qsizetype at = args.indexOf("--url");
  ASSERT_GE(at, 0);
  EXPECT_EQ(args.value(at + 1), url);
  EXPECT_TRUE(args.contains("--fail"));
  EXPECT_EQ(files(), QStringList{target});
}

TEST_F(Downloading, WithoutTheDownloadsHandedInAFileAddressWaitsUnfetched) {
  server.route("/files/data.bin", HttpReply::Text(200, "x", "application/octet-stream"));
  Manager::Engines engines = Manager::items().Engines;
  engines.download = nullptr;
  Manager::items().Engines = engines;
  paste({QString::fromLatin1(server.url("/files/data.bin"))});
  ASSERT_TRUE(spinUntil([] { return statusOf(0) == "3 - Action"; }));
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(Downloading, SlowDownloadShowsItsProgress) {
  const QByteArray body = randomBytes(200 * 1024, 2);
  server.route("/slow.bin", throttled(body, 64 * 1024));
  paste({QString::fromLatin1(server.url("/slow.bin"))});
  const QString target = folder + "/slow.bin";
  HeadlessView& main = view();
  ASSERT_TRUE(spinUntil([&] { return statusOf(0) == "5 - Downloading" && Progress::Bar().size() == 1; }, kTransferMs));
  // The bar stands alone in the status cell.
  EXPECT_TRUE(statusCell(0).isEmpty());
  EXPECT_TRUE(Progress::Bar().contains(Manager::items().Find(0)->Handle));
  // A quarter in, the file names the progress icon of the percentage received.
  ASSERT_TRUE(spinUntil([&] {
    const Curl* c = curlOf(0);
    return c->Performed || (c->Stats && c->Stats->Bytes > 0 && c->Stats->Totalreceived * 4 >= c->Stats->Bytes);
  }, kTransferMs));
  ASSERT_FALSE(curlOf(0)->Performed);
  {
    const Statistics& s = *curlOf(0)->Stats;
    const int percent = static_cast<int>(100.0 / static_cast<double>(s.Bytes) * static_cast<double>(s.Totalreceived));
    EXPECT_GE(percent, 25);
    // The file being written bears it, under a name of its own beside the final one.
    EXPECT_EQ(Downloads::ProgressIcon(partOf(folder, "slow.bin")), Statistics::IconFor(percent)) << percent;
    EXPECT_FALSE(QFileInfo::exists(target));
  }
  ASSERT_TRUE(spinUntil([&] { return main.SpeedShown && main.SpeedText.startsWith("Downloading "); }, kTransferMs));
  EXPECT_TRUE(main.SpeedText.endsWith("/sec"));
  ASSERT_NE(curlOf(0)->Stats, nullptr);
  EXPECT_EQ(Progress::Bar().value(Manager::items().Find(0)->Handle).Total, "200K");
  EXPECT_GT(EngineRun::get().Downloads().GrandTotal(), 0);

  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  EXPECT_EQ(readAll(target), body);
  EXPECT_EQ(statusCell(0), "Download complete - 200K");
  EXPECT_TRUE(Downloads::ProgressIcon(target).isEmpty());
  EXPECT_TRUE(Progress::Bar().isEmpty());
  // With nothing left to count the speed display goes away.
  ASSERT_TRUE(spinUntil([&] { return !EngineRun::get().Downloads().Counting(); }));
  EXPECT_FALSE(main.SpeedShown);
  EXPECT_EQ(EngineRun::get().Downloads().GrandTotal(), 0);
}

TEST_F(Downloading, ServerErrorsEndAsCurlErrorsNeverAsComplete) {
  struct Case {
    int status;
    const char* path;
  } cases[] = {{404, "/missing.bin"}, {500, "/broken.bin"}, {401, "/private.bin"}};
  QStringList urls;
  for (const Case& c : cases) {
    HttpReply reply = HttpReply::Text(c.status, "<html><head><title>no</title></head></html>");
    if (c.status == 401) reply.header("WWW-Authenticate", "Basic realm=\"files\"");
    server.route(c.path, reply);
    urls << QString::fromLatin1(server.url(c.path));
  }
  paste(urls);
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].status);
    EXPECT_EQ(statusCell(i), "Error CURL22");
    EXPECT_EQ(record(urls[i])["fHostname"].toString(), "Error CURL22");
    EXPECT_EQ(record(urls[i])["fProcessed"].toInt(), 1);
  }
  // None leaves a file behind.
  EXPECT_EQ(files(), QStringList());
  // A refused HTTP log-in is an error like the others: no log-in sheet asks for one.
  EXPECT_EQ(answers.logIns(), QStringList());
  ASSERT_EQ(answers.count(), 3);
  // The processes end in any order.
  EXPECT_TRUE(answers.texts().contains(
      "Error CURL22\n\nThere was an error downloading \"missing.bin\".\nFile might be corrupted.\n\n"))
      << answers.texts().join(" | ").toStdString();
  EXPECT_EQ(Manager::items().Sockets(), 0);
}

TEST_F(Downloading, ARedirectedDownloadShowsTheSizeOfTheFileItStored) {
  const QByteArray body = randomBytes(50 * 1024 + 3, 4);
  struct Case {
    int code;
    bool slowRedirect;  // the redirect's own answer takes long enough for curl's meter to show it
  } cases[] = {{302, false}, {307, false}, {302, true}, {307, true}};
  QStringList urls;
  for (const Case& c : cases) {
    // Each its own file, so that no two downloads share a name.
    const QByteArray name = "d" + QByteArray::number(urls.size()) + ".bin";
    server.route("/files/" + name, HttpReply::Text(200, body, "application/octet-stream"));
    const QByteArray path = "/" + QByteArray::number(c.code) + (c.slowRedirect ? "slow/" : "/") + name;
    HttpReply moved = HttpReply::Redirect(c.code, "/files/" + name);
    moved.body = "<html><body>" + QByteArray(c.slowRedirect ? 3000 : 120, 'm') + "</body></html>";
    // Kept open, as web servers keep it: curl then reads the redirect's body, and its meter
    // shows that answer's size before the file's.
    moved.keepAlive = true;
    if (c.slowRedirect) {
      moved.chunkSize = 200;
      moved.chunkDelayMs = 150;
    }
    server.route(path, moved);
    urls << QString::fromLatin1(server.url(path));
  }
  paste(urls);
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  const QString done = "Download complete - " + Additions::Enformat(quint64(body.size()));
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(urls[i].toStdString());
    EXPECT_EQ(statusCell(i), done);
    EXPECT_EQ(record(urls[i])["fHostname"].toString(), done);
    EXPECT_EQ(readAll(folder + "/d" + QString::number(i) + ".bin"), body);
  }
}

// An answer that breaks off before the length it announced, or whose length cannot be trusted (its
// Content-Length lines disagree, or one is no non-negative number within 64 bits), ends in an
// error and leaves no file, whatever curl made of its body.
TEST_F(Downloading, ShortAnswersAndUntrustedLengthsEndAsErrors) {
  const QByteArray body = randomBytes(64 * 1024, 3);
  HttpReply closes = HttpReply::Text(200, body, "application/octet-stream");
  closes.closeAfter = 20000;
  HttpReply resets = closes;
  resets.reset = true;
  const QByteArray fewer = "HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n" + body.left(1000);
  // The body whole, under the Content-Length lines given.
  const auto lengths = [&body](const QList<QByteArray>& values) {
    HttpReply reply = HttpReply::Text(200, body, "application/octet-stream");
    reply.contentLength = false;
    for (const QByteArray& value : values) reply.header("Content-Length", value);
    return reply;
  };
  const QByteArray real = QByteArray::number(body.size());
  server.route("/files/moved.bin", HttpReply::Text(200, body, "application/octet-stream"));
  HttpReply moved = HttpReply::Redirect(302, "/files/moved.bin");
  moved.body = "<html><body>moved</body></html>";
  moved.contentLength = false;
  moved.header("Content-Length", "5").header("Content-Length", QByteArray::number(moved.body.size()));
  // Header lines of 100 bytes each, filling kilobytes of a header block.
  const auto filler = [](HttpReply reply, int kilobytes) {
    for (int i = 0; i < kilobytes * 1024 / 100; ++i)
      reply.header("X-Filler-" + QByteArray::number(100000 + i), QByteArray(100 - 19, 'f'));
    return reply;
  };
  // The lengths after 100 KB of other lines, which come first: the rest of the block comes in a
  // read of its own, later.
  HttpReply late = filler(HttpReply::Text(200, body, "application/octet-stream"), 100);
  late.contentLength = false;
  late.header("Content-Length", "5").header("Content-Length", real);
  HttpReply lateRead = late;
  qint64 lengthsAt = QByteArray("HTTP/1.0 200 OK\r\n").size();
  for (const auto& [name, value] : late.headers) {
    if (name == "Content-Length") break;
    lengthsAt += name.size() + 2 + value.size() + 2;
  }
  lateRead.cuts << lengthsAt;
  lateRead.chunkDelayMs = 300;
  // Five redirects of 20 KB of header lines each, then lengths that disagree.
  for (int i = 1; i <= 5; ++i) {
    server.route("/files/chain" + QByteArray::number(i) + ".bin",
                 filler(HttpReply::Redirect(302, "/files/chain" + QByteArray::number(i + 1) + ".bin"), 20));
  }
  server.route("/files/chain6.bin", lengths({"5", real}));
  struct Case {
    const char* path;
    HttpReply reply;
    QString status;
  } cases[] = {
      {"/closes.bin", closes, "Error CURL18"},
      {"/resets.bin", resets, "Error CURL56"},
      {"/fewer.bin", HttpReply::Raw(fewer), "Error CURL18"},
      {"/five-then-real.bin", lengths({"5", real}), "Error CURL8"},
      {"/real-then-five.bin", lengths({real, "5"}), "Error CURL8"},
      {"/real-then-less.bin", lengths({real, QByteArray::number(body.size() - 100)}), "Error CURL8"},
      {"/listed.bin", lengths({real + ", 5"}), "Error CURL8"},
      {"/past-64-bits.bin", lengths({"18446744073709551646"}), "Error CURL8"},
      // A redirect's own body has no known end either: it is no answer to go on from.
      {"/moved.bin", moved, "Error CURL8"},
      // However long the header blocks, every Content-Length line is read.
      {"/lengths-after-100k.bin", late, "Error CURL8"},
      {"/lengths-in-a-later-read.bin", lateRead, "Error CURL8"},
      {"/after-a-long-chain.bin", HttpReply::Redirect(302, "/files/chain1.bin"), "Error CURL8"},
  };
  constexpr int kCases = int(std::size(cases));
  const QStringList urls = routeAndPaste(cases);
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  for (int i = 0; i < kCases; ++i) {
    SCOPED_TRACE(cases[i].path);
    EXPECT_EQ(statusCell(i), cases[i].status);
    EXPECT_EQ(record(urls[i])["fHostname"].toString(), cases[i].status);
  }
  EXPECT_EQ(answers.count(), kCases);
  EXPECT_TRUE(answers.texts().contains(
      "Error CURL8\n\nThere was an error downloading \"real-then-five.bin\".\nFile might be corrupted.\n\n"))
      << answers.texts().join(" | ").toStdString();
  EXPECT_EQ(files(), QStringList());
}

// A download that ends whole shows the size of the file it put in place, whatever a header said:
// a chunked body's Content-Length is not its length.
TEST_F(Downloading, ACompletedDownloadShowsTheSizeOfItsFile) {
  const QByteArray body = randomBytes(700, 12);
  const QByteArray chunked =
      "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n"
      "Connection: close\r\n\r\n" +
      QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
  const QByteArray real = QByteArray::number(body.size());
  HttpReply repeated = HttpReply::Text(200, body, "application/octet-stream");
  repeated.header("Content-Length", real + ", " + real);
  HttpReply none = HttpReply::Text(200, body, "application/octet-stream");
  none.contentLength = false;
  struct Case {
    const char* path;
    HttpReply reply;
  } cases[] = {
      {"/chunked.bin", HttpReply::Raw(chunked)},
      // The same length repeated is one length.
      {"/repeated.bin", repeated},
      // Without a length the body runs to the close.
      {"/to-the-close.bin", none},
  };
  const QStringList urls = routeAndPaste(cases);
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  QStringList saved;
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].path);
    EXPECT_EQ(statusCell(i), "Download complete - 700");
    EXPECT_EQ(record(urls[i])["fHostname"].toString(), "Download complete - 700");
    saved << folder + cases[i].path;
    EXPECT_EQ(readAll(saved.last()), body);
  }
  EXPECT_EQ(answers.count(), 0);
  saved.sort();
  EXPECT_EQ(files(), saved);
}

TEST_F(Downloading, FailedDownloadRemovesOnlyTheFileItMade) {
  // The answer breaks off near its end; meanwhile the user puts a file of their own under the
  // target's name.
  const QByteArray body = randomBytes(160 * 1024, 8);
  HttpReply reply = throttled(body, 64 * 1024);
  reply.closeAfter = 150 * 1024;
  server.route("/mine.bin", reply);
  paste({QString::fromLatin1(server.url("/mine.bin"))});
  const QString target = folder + "/mine.bin";
  ASSERT_TRUE(spinUntil([] { return statusOf(0) == "5 - Downloading"; }, kTransferMs));
  QFile mine(target);
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.write("the user's own");
  mine.close();
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  EXPECT_EQ(statusCell(0), "Error CURL18");
  EXPECT_EQ(readAll(target), "the user's own");
  EXPECT_EQ(files(), QStringList{target});
}

// An address reaches the server as the page client sends one: braces and brackets as written,
// blanks, and bytes over 127 percent-escaped, an escape already written as it is; the file keeps
// the name the address gives it.
TEST_F(Downloading, AddressesReachTheServerAsThePageClientSendsThem) {
  server.setHandler([](const HttpRequest& r) { return HttpReply::Text(200, r.target, "application/octet-stream"); });
  struct Case {
    QByteArray path;    // as pasted
    QByteArray target;  // as the server reads it
    QString name;       // the file's name in the folder
  } cases[] = {
      {"/{small,a}.bin", "/{small,a}.bin", "{small,a}.bin"},
      {"/[1-2].bin", "/[1-2].bin", "[1-2].bin"},
      {"/x[].bin", "/x[].bin", "x[].bin"},
      {"/dl/with space/caf\xc3\xa9 \xc3\xbc.bin", "/dl/with%20space/caf%C3%A9%20%C3%BC.bin",
       QString::fromUtf8("caf\xc3\xa9 \xc3\xbc.bin")},
      {"/dl/with%20space/a%20b.bin", "/dl/with%20space/a%20b.bin", "a%20b.bin"},
      {"/dl/q.bin?v=\xc3\xbc 1", "/dl/q.bin?v=%C3%BC%201", "q.bin"},
      // The fragment is neither asked nor part of the name.
      {"/dl/sp ace.bin#frag ment", "/dl/sp%20ace.bin", "sp ace.bin"},
      {"/dl/plain.bin#x/y", "/dl/plain.bin", "plain.bin"},
  };
  constexpr int kCases = int(std::size(cases));
  QStringList urls;
  for (const Case& c : cases) urls << QString::fromUtf8(server.url(c.path));
  paste(urls);
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  QList<QByteArray> asked;
  for (const HttpRequest& r : server.requests()) asked << r.target;
  std::sort(asked.begin(), asked.end());
  QList<QByteArray> expected;
  for (const Case& c : cases) expected << c.target;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(asked, expected);
  for (int i = 0; i < kCases; ++i) {
    SCOPED_TRACE(cases[i].path.toStdString());
    EXPECT_EQ(statusCell(i), "Download complete - " + QString::number(cases[i].target.size()));
    EXPECT_EQ(readAll(folder + "/" + cases[i].name), cases[i].target);
    EXPECT_EQ(record(urls[i])["fTitle"].toString(), cases[i].name);
    EXPECT_EQ(curlOf(i)->arguments().value(1), "--globoff");
  }
}

// A line in the user's ~/.curlrc could send every request, browser cookies included, to a file;
// the program's curl never reads it.
TEST_F(Downloading, TheUsersCurlConfigurationChangesNothing) {
  const QString trace = program.home().path() + "/trace.txt";
  {
    QFile rc(program.home().path() + "/.curlrc");
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
    rc.write("trace-ascii = \"" + QFile::encodeName(trace) + "\"\n");
  }
  server.route("/small.bin", HttpReply::Text(200, "small", "application/octet-stream"));
  paste({QString::fromLatin1(server.url("/small.bin"))});
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  EXPECT_EQ(statusCell(0), "Download complete - 5");
  EXPECT_EQ(curlOf(0)->arguments().value(0), "-q");
  EXPECT_FALSE(QFileInfo::exists(trace));
}

TEST_F(Downloading, AddressesAreNeverReadByAShell) {
  server.setHandler([](const HttpRequest&) { return HttpReply::Text(200, "plain bytes", "application/octet-stream"); });
  const QString base = QString::fromLatin1(server.url("/"));
  const QString marker = program.home().path() + "/pwned";
  struct Case {
    QString url;
    QString asked;   // the address after --url: blanks escaped
    QString file;    // saved under this name; empty when curl refuses the address
    QString status;  // the row's end
  } cases[] = {
      {base + "q'uo\"te$(touch " + marker + ").bin", base + "q'uo\"te$(touch%20" + marker + ").bin", "pwned).bin",
       "Download complete - 11"},
      {base + "it's\"$(id)`id`.bin", base + "it's\"$(id)`id`.bin", "it's\"$(id)`id`.bin", "Download complete - 11"},
      {"-" + base + "dash.bin", "-" + base + "dash.bin", "", "Error CURL1"},
      {"--output=" + folder + "/x " + base, "--output=" + folder + "/x%20" + base, "", "Error CURL3"},
  };
  QStringList urls;
  for (const Case& c : cases) urls << c.url;
  paste(urls);
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  QStringList saved;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].url.toStdString());
    EXPECT_EQ(statusCell(i), cases[i].status);
    const QStringList args = curlOf(i)->arguments();
    EXPECT_EQ(args.value(args.indexOf("--url") + 1), cases[i].asked);
    if (!cases[i].file.isEmpty()) {
      EXPECT_EQ(readAll(folder + "/" + cases[i].file), "plain bytes");
      saved << folder + "/" + cases[i].file;
    }
  }
  EXPECT_FALSE(QFile::exists(marker));
  EXPECT_FALSE(QFile::exists(folder + "/x"));
  // The refused addresses leave no file.
  saved.sort();
  EXPECT_EQ(files(), saved);
  QList<QByteArray> asked;
  for (const HttpRequest& r : server.requests()) asked << r.target;
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, QList<QByteArray>({"/it's\"$(id)`id`.bin", "/q'uo\"te$(touch%20" + marker.toUtf8() + ").bin"}));
}

TEST_F(Downloading, NamesFromTheAddressStayInsideTheFolder) {
  server.setHandler([](const HttpRequest& r) { return HttpReply::Text(200, r.target, "application/octet-stream"); });
  struct Case {
    QByteArray path;
    QString name;
  } cases[] = {
      {"/.hidden", "hidden"},
      {"/dir/..", "download"},
      {"/-rf", "rf"},
  };
  QStringList urls;
  for (const Case& c : cases) urls << QString::fromLatin1(server.url(c.path));
  paste(urls);
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  QStringList expected;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].path.toStdString());
    EXPECT_TRUE(statusCell(i).startsWith("Download complete")) << statusCell(i).toStdString();
    EXPECT_EQ(MainView::get().Bookmarks->cell(rowOf(i), 0), cases[i].name);
    EXPECT_EQ(record(urls[i])["fTitle"].toString(), cases[i].name);
    expected << folder + "/" + cases[i].name;
  }
  expected.sort();
  EXPECT_EQ(files(), expected);
  EXPECT_FALSE(QFile::exists(program.home().path() + "/hidden"));
}

TEST_F(Downloading, MissingFolderDropsEachDownloadWithAnAlert) {
  pref("QVDownloadShellPath", program.home().path() + "/nowhere");
  server.route("/a.bin", HttpReply::Text(200, "a"));
  paste({QString::fromLatin1(server.url("/a.bin")), QString::fromLatin1(server.url("/b.bin"))});
  ASSERT_TRUE(spinUntil([] { return Manager::items().Done() == 1 && Manager::items().Toprocess() == 0; }, kTransferMs));
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  EXPECT_EQ(answers.texts(), QStringList({"Your selected download folder does not exist.",
                                          "Your selected download folder does not exist."}));
  EXPECT_TRUE(EngineRun::get().Downloads().Curls().empty());
  EXPECT_EQ(statusCell(0), "Waiting in queue...");
  EXPECT_EQ(server.requests().size(), 0);
  EXPECT_FALSE(view().StatusShown);
  EXPECT_FALSE(QDir(program.home().path() + "/nowhere").exists());
}

TEST_F(Downloading, UnwritableFolderEndsAsAWriteError) {
  // Root writes anywhere a mode allows nothing; the process file system refuses even root.
  QString locked = folder + "/locked";
  if (geteuid() == 0) {
    locked = "/proc";
  } else {
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  }
  pref("QVDownloadShellPath", locked);
  server.route("/w.bin", HttpReply::Text(200, randomBytes(4096, 4), "application/octet-stream"));
  paste({QString::fromLatin1(server.url("/w.bin"))});
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  EXPECT_EQ(statusCell(0), "Error CURL23");
  EXPECT_FALSE(QFile::exists(locked + "/w.bin"));
  QFile::setPermissions(folder + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(Downloading, DeletedRowEndsItsRunningDownload) {
  server.route("/long.bin", throttled(randomBytes(400 * 1024, 5), 32 * 1024));
  const QString url = QString::fromLatin1(server.url("/long.bin"));
  paste({url});
  ASSERT_TRUE(spinUntil([] { return statusOf(0) == "5 - Downloading"; }, kTransferMs));
  RowStore* list = MainView::get().Bookmarks;
  list->setListIndex(rowOf(0));
  Dataflow::DeleteMark(-1);
  ASSERT_TRUE(spinUntil(allEnded));
  EXPECT_TRUE(curlOf(0)->Performed);
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_TRUE(record(url).isEmpty());
  EXPECT_EQ(files(), QStringList());
  EXPECT_EQ(answers.count(), 0);
  EXPECT_EQ(Manager::items().Sockets(), 0);
}

// Two links with one file name: the second asks before it overwrites the first one's file.
class SameName : public DownloadTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SameName, SecondDownloadAsksAndNeverMixesTheFiles) {
  const QString answer = QString::fromStdString(GetParam());
  const QByteArray first = randomBytes(160 * 1024, 6);
  const QByteArray second = randomBytes(20 * 1024, 7);
  server.route("/a/same.bin", throttled(first, 64 * 1024));
  server.route("/b/same.bin", HttpReply::Text(200, second, "application/octet-stream"));
  PromptAnswerer replies(QList<bool>{answer == "Overwrite", true});
  const QString a = QString::fromLatin1(server.url("/a/same.bin"));
  const QString b = QString::fromLatin1(server.url("/b/same.bin"));
  paste({a, b});
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  ASSERT_GE(replies.count(), 1);
  EXPECT_TRUE(replies.texts()[0].startsWith("File Exists\nThe file you're downloading already exists. "));
  if (answer == "Cancel") {
    EXPECT_EQ(readAll(folder + "/same.bin"), first);
    EXPECT_EQ(statusCell(0), "Download complete - 160K");
    EXPECT_TRUE(record(b).isEmpty());
    EXPECT_EQ(MainView::get().Bookmarks->rowCount(), 1);
    EXPECT_EQ(view().StatusText, "Retrieved 1 of 1");
    EXPECT_EQ(replies.count(), 1);
  } else {
    EXPECT_EQ(readAll(folder + "/same.bin"), second);
    EXPECT_EQ(statusCell(0), "Error CURL23");
    EXPECT_EQ(statusCell(1), "Download complete - 20K");
    EXPECT_EQ(replies.count(), 2);
  }
  EXPECT_EQ(files(), QStringList{folder + "/same.bin"});
  EXPECT_EQ(Manager::items().Sockets(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, SameName, ::testing::Values(std::string("Cancel"), std::string("Overwrite")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_F(Downloading, PreferencesShapeTheCommandLine) {
  server.route("/p.bin", HttpReply::Text(200, "p"));
  pref("QVSendUserAgentString", false);
  pref("QVLimitHTTPRedirects", false);
  pref("QVMaximumRedirects", 3);
  paste({QString::fromLatin1(server.url("/p.bin"))});
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  const QStringList args = curlOf(0)->arguments();
  EXPECT_EQ(args.value(args.indexOf("-A") + 1), "");
  EXPECT_EQ(args.value(args.indexOf("--max-redirs") + 1), "100");
  EXPECT_FALSE(server.requests()[0].hasHeader("User-Agent"));
  EXPECT_EQ(curlOf(0)->Treshhold, 70);
}

}  // namespace
