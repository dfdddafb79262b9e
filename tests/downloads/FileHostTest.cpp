// Downloads of listed file hosts: the browser's cookies go with them and to no other host, and
// the pages of the two file-hosting services are resolved to the file behind them. Local
// servers stand in for the services: their domains are mapped onto 127.0.0.1.
#include "app/App.h"
#include "app/Items.h"
#include "retrieval/General.h"
#include "tests/downloads/DownloadFixture.h"
#include "tests/retrieval/CookieFixture.h"
#include "tests/retrieval/HttpPrinters.h"

#include <QTimer>

#include <algorithm>

using namespace zol;
using namespace zol::test;

namespace {

const QString kCannotRetrieve = QString::fromUtf8("✖ Error - Cannot Retrieve File");

class FileHosts : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    mapDomain("megavideo.com", local(server));
  }

  void cookies(const QList<BrowserCookie>& list) { ASSERT_TRUE(writeCookieFile(program.home().path(), cookieFile(list))); }

  static void policy(const char* word) { pref("QVSendCookiesOption", QString(word)); }

  static QString titleOf(const QString& url) { return record(url).value("fTitle").toString(); }

  // A page of the viewer service: the link in the first child of the element "download_html".
  static HttpReply viewerPage(const QByteArray& inside) {
    return HttpReply::Text(200, "<html><head><title>File</title><script>document.write('x')</script></head><body>"
                                "<p>Your file</p><div id=\"download_html\">" +
                                    inside + "</div></body></html>");
  }
  // A page of the fetched-page service: the link written into its script.
  static HttpReply scriptPage(const QByteArray& link) {
    return HttpReply::Text(200, "<html><body><script type=\"text/javascript\">\nvar dwnsrc = \"<a href=\\\"" + link +
                                    "\\\" onclick=\\\"x()\\\">Download</a>\";\n</script></body></html>");
  }

  HttpServer other;
};

}  // namespace

TEST_F(FileHosts, AListedHostGetsExactlyItsCookieStringAndNoOtherHostAny) {
  const QByteArray secret = "s3cr&t-$(id)";
  cookies({{local(server), "sid", QString::fromLatin1(secret)},
           {local(other), "theirs", "nope"},
           {local(server), "theme", ""},
           {".example.com", "a", "b"}});
  server.route("/listed.bin", throttled(randomBytes(96 * 1024, 31), 32 * 1024));
  other.route("/plain.bin", throttled(randomBytes(96 * 1024, 32), 32 * 1024));
  const QString listed = QString::fromLatin1(server.url("/listed.bin"));
  const QString plain = QString::fromLatin1(other.url("/plain.bin"));
  paste({listed, plain});

  ASSERT_TRUE(server.waitForRequests(1, kTransferMs));
  ASSERT_TRUE(other.waitForRequests(1, kTransferMs));
  EXPECT_EQ(App::get().AllCookieCount, 4);
  EXPECT_EQ(server.requests()[0].header("Cookie"), "sid=" + secret + ";theme=");
  EXPECT_FALSE(other.requests()[0].hasHeader("Cookie")) << other.requests()[0].raw.toStdString();
  ASSERT_TRUE(spinUntil([&] { return curlsWith(listed.toUtf8()).size() == 1; }));
  EXPECT_EQ(commandLinesWith("s3cr"), QStringList());

  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  EXPECT_EQ(readAll(folder + "/listed.bin"), randomBytes(96 * 1024, 31));
  EXPECT_EQ(readAll(folder + "/plain.bin"), randomBytes(96 * 1024, 32));
  EXPECT_EQ(server.requests().size(), 1);
  EXPECT_EQ(other.requests().size(), 1);
}

TEST_F(FileHosts, ThePolicyCanSendEveryHostItsOwnCookiesOrNoneToTheListed) {
  cookies({{local(server), "sid", "listed"}, {local(other), "theirs", "own"}});
  server.route("/a.bin", HttpReply::Text(200, "a", "application/octet-stream"));
  other.route("/b.bin", HttpReply::Text(200, "b", "application/octet-stream"));
  policy("Always");
  paste({QString::fromLatin1(server.url("/a.bin")), QString::fromLatin1(other.url("/b.bin"))});
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  ASSERT_EQ(server.requests().size(), 1);
  ASSERT_EQ(other.requests().size(), 1);
  EXPECT_EQ(server.requests()[0].header("Cookie"), "sid=listed");
  EXPECT_EQ(other.requests()[0].header("Cookie"), "theirs=own");

  policy("All Except");
  server.route("/a2.bin", HttpReply::Text(200, "a", "application/octet-stream"));
  other.route("/b2.bin", HttpReply::Text(200, "b", "application/octet-stream"));
  paste({QString::fromLatin1(server.url("/a2.bin")), QString::fromLatin1(other.url("/b2.bin"))});
  ASSERT_TRUE(spinUntil([&] { return allEnded() && server.requests().size() == 2 && other.requests().size() == 2; },
                        kTransferMs));
  EXPECT_FALSE(server.requests()[1].hasHeader("Cookie"));
  EXPECT_EQ(other.requests()[1].header("Cookie"), "theirs=own");
}

// What the user-agent preference or a browser cookie holds stays inside its own header line of
// curl's request: no CR, LF or NUL of it reaches the server, each request ends at its one blank
// line, and its Host is there and right.
TEST_F(FileHosts, NoValueBecomesAHeaderLineOfItsOwn) {
  cookies({{local(server), "sid", "a\nX-Injected: yes"}, {local(server), "theme", "dark"}});
  server.setHandler([](const HttpRequest&) { return HttpReply::Text(200, "file", "application/octet-stream"); });
  struct Case {
    const char* name;
    QString agent;         // the user-agent preference
    QByteArray agentLine;  // the User-Agent value the server reads
  } cases[] = {
      {"agent with LF", "Agent/1\nX-Injected: yes", "Agent/1X-Injected: yes"},
      {"agent with CR LF", "Agent/1\r\nX-Injected: yes", "Agent/1X-Injected: yes"},
      {"agent with CR", "Agent/1\rX-Injected: yes", "Agent/1X-Injected: yes"},
      {"agent with NUL", QString::fromUtf8("Agent/1\0X-Injected: yes", 23), "Agent/1X-Injected: yes"},
      {"agent ending in line breaks", "Agent/1\r\n\r\n", "Agent/1"},
  };
  const QByteArray host = local(server).toUtf8();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pref("QVUserAgentString", c.agent);
    const qsizetype before = server.requests().size();
    const QByteArray path = "/f" + QByteArray::number(n) + ".bin";
    paste({QString::fromLatin1(server.url(path))});
    ASSERT_TRUE(spinUntil([&] { return server.requests().size() > before && allEnded(); }, kTransferMs));
    EXPECT_EQ(statusCell(n), "Download complete - 4");
    ++n;
    const QList<HttpRequest> got = server.requests().mid(before);
    ASSERT_EQ(got.size(), 1);
    const HttpRequest& r = got[0];
    SCOPED_TRACE(r.raw.toStdString());
    EXPECT_EQ(r.target, path);
    EXPECT_EQ(r.raw.indexOf("\r\n\r\n"), r.raw.size() - 4);
    EXPECT_EQ(faultyLines(r), QStringList());
    EXPECT_EQ(r.header("Host"), host);
    EXPECT_EQ(r.header("User-Agent"), c.agentLine);
    // The cookie holding a line break is the browser file's fault: it is never sent.
    EXPECT_EQ(r.header("Cookie"), "theme=dark");
  }
}

TEST_F(FileHosts, AViewerPageLeadsToTheRealFileUnderItsRealName) {
  HttpServer& service = other;
  mapDomain("megaupload.com", local(service));
  cookies({{local(service), "user", "premium"}});
  const QByteArray file = randomBytes(64 * 1024, 41);
  HttpReply page = viewerPage("<a href=\"/files/9/real.zip?key=1\" class=\"big\">Download</a>");
  page.delayMs = 1500;  // long enough to look at the command lines while the page comes
  service.route("/?d=ABC123", page);
  service.route("/files/9/real.zip?key=1", HttpReply::Text(200, file, "application/zip"));
  // Without its scheme, as a user may type it.
  const QString address = local(service) + "/?d=ABC123";
  paste({address});
  // Never accelerated.
  ASSERT_TRUE(spinUntil([] {
    const Item* item = Manager::items().Find(0);
    return item && item->Boostnot;
  }));

  ASSERT_TRUE(service.waitForRequests(1, kTransferMs));
  EXPECT_EQ(service.requests()[0].target, "/?d=ABC123");
  EXPECT_EQ(service.requests()[0].header("Cookie"), "user=premium");
  EXPECT_EQ(commandLinesWith("premium"), QStringList());
  EXPECT_EQ(MainView::get().Bookmarks->cell(rowOf(0), 0), "http://" + address);

  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  EXPECT_EQ(readAll(folder + "/real.zip"), file);
  ASSERT_EQ(service.requests().size(), 2);
  EXPECT_EQ(service.requests()[1].header("Cookie"), "user=premium");
  EXPECT_EQ(service.requests()[1].target, "/files/9/real.zip?key=1");
  EXPECT_EQ(statusCell(0), "Download complete - 64K");
  EXPECT_EQ(MainView::get().Bookmarks->cell(rowOf(0), 0), "real.zip");
  EXPECT_EQ(files(), QStringList{folder + "/real.zip"});  // the page leaves no file behind
  EXPECT_EQ(answers.count(), 0);
}

TEST_F(FileHosts, AFetchedPageLeadsToTheRealFileUnderItsRealName) {
  HttpServer& service = other;
  mapDomain("depositfiles.com", local(service));
  const QByteArray file = randomBytes(48 * 1024, 42);
  // Fragments are never asked, and the link's is no part of the file's name.
  service.route("/files/k1", scriptPage(service.url("/get/real.bin#part/x")));
  service.route("/get/real.bin", HttpReply::Text(200, file, "application/octet-stream"));
  const QString address = QString::fromLatin1(service.url("/files/k1#top"));
  paste({address});

  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  EXPECT_EQ(readAll(folder + "/real.bin"), file);
  ASSERT_EQ(service.requests().size(), 2);
  EXPECT_EQ(service.requests()[0].target, "/files/k1");
  EXPECT_EQ(service.requests()[1].target, "/get/real.bin");
  EXPECT_FALSE(service.requests()[0].hasHeader("Cookie"));  // no cookies stored for it
  EXPECT_FALSE(record(address).isEmpty());                  // the record keeps the page's address
  EXPECT_EQ(statusCell(0), "Download complete - 48K");
  EXPECT_EQ(MainView::get().Bookmarks->cell(rowOf(0), 0), "real.bin");
  EXPECT_EQ(files(), QStringList{folder + "/real.bin"});
}

TEST_F(FileHosts, APageWithoutAUsableLinkEndsWithTheErrorTitle) {
  HttpServer viewer;
  HttpServer script;
  mapDomain("megaupload.com", local(viewer));
  mapDomain("depositfiles.com", local(script));
  struct Case {
    const char* what;
    QByteArray target;
    HttpReply page;
  } cases[] = {
      {"no element", "/?d=none", HttpReply::Text(200, "<html><body><a href=\"/x.zip\">x</a></body></html>")},
      {"text first", "/?d=text", viewerPage(" <a href=\"/x.zip\">x</a>")},
      {"no attribute", "/?d=noattr", viewerPage("<a name=\"x.zip\">x</a>")},
      {"script link", "/?d=js", viewerPage("<a href=\"javascript:location='/x.zip'\">x</a>")},
      {"file link", "/?d=file", viewerPage("<a href=\"file:///etc/passwd\">x</a>")},
      {"not found", "/?d=404", HttpReply::Text(404, "gone")},
      {"no script link", "/files/none", HttpReply::Text(200, "<html><script>var other = 1;</script></html>")},
  };
  QStringList addresses;
  for (const Case& c : cases) {
    HttpServer& host = QByteArray(c.target).startsWith("/files/") ? script : viewer;
    host.route(c.target, c.page);
    addresses << QString::fromLatin1(host.url(c.target));
  }
  paste(addresses);
  // The fetched page is looked into ten times, a second apart.
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  for (qsizetype i = 0; i < addresses.size(); ++i) EXPECT_EQ(titleOf(addresses[i]), kCannotRetrieve) << cases[i].what;
  EXPECT_EQ(files(), QStringList());
  EXPECT_EQ(answers.count(), 0);
  EXPECT_EQ(Manager::items().Sockets(), 0);
  EXPECT_EQ(MainView::get().Bookmarks->rowCount(), static_cast<int>(addresses.size()));
  for (int row = 0; row < MainView::get().Bookmarks->rowCount(); ++row) {
    EXPECT_EQ(MainView::get().Bookmarks->cell(row, 0), kCannotRetrieve);
  }
}

TEST_F(FileHosts, ALinksFileNameBecomesAPlainNameInTheFolder) {
  HttpServer& service = other;
  mapDomain("megaupload.com", local(service));
  const QByteArray longName = QByteArray(400, 'n') + ".zip";
  // curl asks for the path with its dot segments taken out: "/".
  service.route("/?d=dots", viewerPage("<a href=\"" + service.url("/get/..") + "\">x</a>"));
  service.route("/", HttpReply::Text(200, "dots", "application/octet-stream"));
  service.route("/?d=long", viewerPage("<a href=\"/get/" + longName + "\">x</a>"));
  service.route("/get/" + longName, HttpReply::Text(200, "long", "application/octet-stream"));
  paste({QString::fromLatin1(service.url("/?d=dots")), QString::fromLatin1(service.url("/?d=long"))});
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  EXPECT_EQ(readAll(folder + "/download"), "dots");
  EXPECT_EQ(readAll(folder + "/" + QString(251, 'n') + ".zip"), "long");
  EXPECT_EQ(files().size(), 2);
}

TEST_F(FileHosts, APageThatNeverComesEndsWithinItsTimeLimit) {
  HttpServer& service = other;
  mapDomain("megaupload.com", local(service));
  cookies({{local(service), "user", "premium-7"}});
  EngineRun::get().Downloads().PageSeconds() = 2;
  HttpReply stalled;
  stalled.stall = true;
  service.route("/?d=stall", stalled);
  const QString address = QString::fromLatin1(service.url("/?d=stall"));
  paste({address});
  ASSERT_TRUE(service.waitForRequests(1, kTransferMs));
  EXPECT_EQ(service.requests()[0].header("Cookie"), "user=premium-7");
  EXPECT_EQ(commandLinesWith("premium-7"), QStringList());
  ASSERT_TRUE(spinUntil(allEnded));
  EXPECT_EQ(titleOf(address), kCannotRetrieve);
  EXPECT_EQ(files(), QStringList());
}

// A second paste while a link is still being looked for starts a new batch; the link found
// afterwards is still downloaded as a file, not fetched as a page once more.
TEST_F(FileHosts, ALinkStillResolvingSurvivesAnotherPaste) {
  HttpServer& service = other;
  mapDomain("megaupload.com", local(service));
  const QByteArray file = randomBytes(32 * 1024, 43);
  HttpReply page = viewerPage("<a href=\"" + service.url("/files/7/real.zip") + "\">Download</a>");
  page.delayMs = 1500;
  service.route("/?d=LATE", page);
  service.route("/files/7/real.zip", HttpReply::Text(200, file, "application/zip"));
  server.route("/other.bin", HttpReply::Text(200, "other", "application/octet-stream"));
  paste({QString::fromLatin1(service.url("/?d=LATE"))});
  ASSERT_TRUE(service.waitForRequests(1, kTransferMs));
  paste({QString::fromLatin1(server.url("/other.bin"))});
  ASSERT_TRUE(spinUntil([] { return Manager::items().Count() >= 1; }, kTransferMs));

  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  EXPECT_EQ(readAll(folder + "/real.zip"), file);
  EXPECT_EQ(readAll(folder + "/other.bin"), "other");
  EXPECT_EQ(statusCell(0), "Download complete - 32K");
  EXPECT_NE(titleOf(QString::fromLatin1(service.url("/?d=LATE"))), kCannotRetrieve);
  ASSERT_EQ(service.requests().size(), 2);
  EXPECT_EQ(service.requests()[1].target, "/files/7/real.zip");
}

// A page that never ends is read no further than the 10 MB that is looked into, and it is
// never written whole to the temporary folder.
TEST_F(FileHosts, AnEndlessPageIsReadOnlyAsFarAsItIsLookedInto) {
  HttpServer& service = other;
  mapDomain("megaupload.com", local(service));
  HttpReply endless = throttled(QByteArray(48 * 1024 * 1024, 'x'), 64 * 1024 * 1024);
  endless.contentLength = false;
  service.route("/?d=BIG", endless);
  const QString address = QString::fromLatin1(service.url("/?d=BIG"));
  qint64 largest = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&largest] {
    for (const QFileInfo& f : QDir(QDir::tempPath()).entryInfoList({"zoltarnquill-page-*"}, QDir::Files)) {
      largest = std::max(largest, f.size());
    }
  });
  watch.start(5);
  paste({address});
  ASSERT_TRUE(spinUntil(allEnded, 30000));
  watch.stop();
  EXPECT_EQ(titleOf(address), kCannotRetrieve);
  EXPECT_GT(largest, 0);
  EXPECT_LE(largest, 10 * 1024 * 1024);
  EXPECT_EQ(files(), QStringList());
}

// The engine run ends while both services' pages are still being looked into, the one still
// coming, the other polled for its link: their page files go with the download engine, which
// takes them off its own list as it ends, and the next run's list holds none of the last run's
// files.
TEST_F(FileHosts, ARunEndingWhilePagesAreLookedIntoTakesTheirFilesAway) {
  HttpServer script;
  mapDomain("megaupload.com", local(other));
  mapDomain("depositfiles.com", local(script));
  HttpReply stalled;
  stalled.stall = true;
  other.route("/?d=stall", stalled);
  script.route("/files/none", HttpReply::Text(200, "<html><body>no link yet</body></html>"));
  paste({QString::fromLatin1(other.url("/?d=stall")), QString::fromLatin1(script.url("/files/none"))});
  ASSERT_TRUE(other.waitForRequests(1, kTransferMs));
  ASSERT_TRUE(script.waitForRequests(1, kTransferMs));
  const auto pages = [this] { return QDir(tmp).entryList({"zoltarnquill-page-*"}, QDir::Files); };
  const QString list = program.home().supportFolder() + "/unfinished.data";
  ASSERT_TRUE(spinUntil([&] { return pages().size() == 2 && readAll(list).count("zoltarnquill-page-") == 2; }))
      << pages().join(" ").toStdString();

  EngineRun::Reset();
  EXPECT_EQ(pages(), QStringList());
  EXPECT_FALSE(readAll(list).contains("zoltarnquill-page-"));

  program.stop();
  ASSERT_TRUE(program.start());
  Unfinished::List& unfinished = EngineRun::get().Downloads().Unfinished();
  const QString mine = unfinished.NewFile(tmp, "zoltarnquill-", true);
  ASSERT_FALSE(mine.isEmpty());
  EXPECT_EQ(readAll(list).count("zoltarnquill-"), 1);
  EXPECT_TRUE(readAll(list).contains(QFile::encodeName(QFileInfo(mine).fileName())));
  unfinished.Remove(mine);
  EXPECT_FALSE(QFileInfo::exists(list));
}
