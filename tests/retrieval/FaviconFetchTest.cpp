// Where the favicon is fetched from, and what its socket hands to the record write-back.
#include "app/EngineRun.h"
#include "retrieval/PageEngine.h"
#include "tests/retrieval/HttpFixture.h"
#include "tests/retrieval/IcoWriter.h"
#include "tests/support/EngineProgram.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>

using namespace zol;
using namespace zol::test;

namespace {

QByteArray icon() {
  IcoEntry e;
  e.pixels.assign(256, 0xFF3366CC);
  return WriteIco({e});
}

QByteArray png(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(0xFF3366CC);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

class Favicons : public FetchingIn<EngineProgram, PromptAnswerer> {
 protected:
  void SetUp() override {
    FetchingIn::SetUp();
    useGenericFavicons(false);
  }

  // Fetches the page at location; waits for the favicon socket's reports.
  void fetch(const QByteArray& location, int reports = 1) {
    page_ = shelf(location);
    pageReports_ = std::make_unique<Reports>(page_);
    favReports_ = std::make_unique<Reports>(favicon(page_->Shelf));
    page_->Aquire();
    EXPECT_TRUE(pageReports_->wait());
    EXPECT_TRUE(favReports_->wait(std::size_t(reports)));
  }
  QByteArray lastTarget() const { return server.requests().last().target; }

  NetSocket* page_ = nullptr;
  std::unique_ptr<Reports> pageReports_;
  std::unique_ptr<Reports> favReports_;
};

TEST_F(Favicons, TheLinkDecidesThePathOnThePagesHost) {
  struct Case {
    const char* location;
    QByteArray link;
    QByteArray target;
  };
  const QByteArray port = QByteArray::number(server.port());
  const Case cases[] = {
      {"/dir/page.html", "", "/favicon.ico"},
      {"/dir/page.html", "<link rel=\"shortcut icon\" href=\"img/x.ico\">", "/dir/img/x.ico"},
      {"/dir/page.html", "<link rel=\"shortcut icon\" href=\"../../x.ico\">", "/../x.ico"},
      // A link that names its host takes the page's scheme: here the page's own host and port.
      {"/dir/page.html", "<link rel=\"shortcut icon\" href=\"//127.0.0.1:" + port + "/fav/x.ico?v=1\">",
       "/fav/x.ico?v=1"},
      {"/dir/page.html", "<link rel=\"shortcut icon\" href=\"//127.0.0.1:" + port + "\">", "/"},
      {"/dir/page.html", "<link rel=\"shortcut icon\" href=\"/abs.ico\">", "/abs.ico"},
      // A link of another scheme is not fetched, never asked as a path: the default path is.
      {"/dir/page.html", "<link rel=\"shortcut icon\" href=\"https://127.0.0.42/fav.ico?fq=1\">", "/favicon.ico"},
      {"/dir/page.html", "<link rel=\"shortcut icon\" href=\"HTTPS://h/x.ico\">", "/favicon.ico"},
      {"/dir/page.html", "<link rel=\"shortcut icon\" href=\"ftp://127.0.0.1/x.ico\">", "/favicon.ico"},
      {"/dir/page.html", "<link rel=\"shortcut icon\" href=\"data:image/x-icon;base64,AAABAA==\">", "/favicon.ico"},
      {"/dir/page.html", "<link rel=\"shortcut icon\" href=\" javascript:x()\">", "/favicon.ico"},
      {"/", "<link rel=\"shortcut icon\" href=\"a b.ico\">", "/a%20b.ico"},
  };
  const QByteArray ico = icon();
  for (const Case& c : cases) {
    server.setHandler([&](const HttpRequest& q) {
      if (q.target == c.location) return page("Page", c.link);
      return HttpReply::Text(200, ico, "image/x-icon");
    });
    fetch(c.location);
    EXPECT_EQ(lastTarget(), c.target) << c.link.constData();
    const Report& got = favReports_->last();
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(FaviconSocket::Body(got.source), ico);
    // The write-back decoded it, once the loop was idle after the report.
    EXPECT_TRUE(spinUntil([&] { return Manager::items().Find(page_->Shelf)->CustomIcon; })) << c.link.constData();
    // The favicon came from the page's address and port, with the page's host name.
    EXPECT_EQ(server.requests().last().header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
  }
}

TEST_F(Favicons, ComesFromTheHostThePageFinallyCameFrom) {
  HttpServer second;
  second.setHandler([&](const HttpRequest& q) {
    if (q.target == "/final") return page("Final");
    return HttpReply::Text(200, icon(), "image/x-icon");
  });
  server.setHandler([&](const HttpRequest&) { return HttpReply::Redirect(302, second.url("/final")); });
  fetch("/");
  EXPECT_EQ(server.requests().size(), 1);
  ASSERT_EQ(second.requests().size(), 2);
  EXPECT_EQ(second.requests()[1].target, "/favicon.ico");
  EXPECT_TRUE(spinUntil([&] { return Manager::items().Find(page_->Shelf)->CustomIcon; }));
}

TEST_F(Favicons, AnAbsoluteLinkOnThePagesHostKeepsItsPort) {
  HttpServer second;
  second.setHandler([&](const HttpRequest&) { return HttpReply::Text(200, icon(), "image/x-icon"); });
  const QByteArray link = "<link rel=\"shortcut icon\" href=\"" + second.url("/i.ico") + "\">";
  server.setHandler([&](const HttpRequest&) { return page("Page", link); });
  fetch("/");
  EXPECT_EQ(server.requests().size(), 1);
  ASSERT_EQ(second.requests().size(), 1);
  EXPECT_EQ(second.requests()[0].target, "/i.ico");
  EXPECT_TRUE(test::pages().Favlookups().empty());
}

TEST_F(Favicons, AnotherHostIsQueuedForItsLookUp) {
  // A link without a scheme names its host as an http link does.
  const struct Case {
    QByteArray href;
    const char* location;
    int port;
  } cases[] = {
      {"http://icons.example:81/a/b.ico?v=2", "/a/b.ico?v=2", 81},
      {"//icons.example:81/a/b.ico?v=2", "/a/b.ico?v=2", 81},
      {"http://icons.example/x.ico", "/x.ico", 80},
      {"//icons.example/x.ico", "/x.ico", 80},
  };
  for (const Case& c : cases) {
    server.setHandler(
        [&](const HttpRequest&) { return page("Page", "<link rel=\"shortcut icon\" href=\"" + c.href + "\">"); });
    const qsizetype asked = server.requests().size();
    NetSocket* s = shelf("/");
    Reports r(s);
    s->Aquire();
    ASSERT_TRUE(r.wait()) << c.href.constData();
    ASSERT_EQ(test::pages().Favlookups().size(), 1u) << c.href.constData();
    FaviconSocket* fs = test::pages().Favlookups().front();
    EXPECT_EQ(fs, favicon(s->Shelf));
    EXPECT_EQ(fs->Shelf, s->Shelf);
    EXPECT_EQ(fs->Hostname, "icons.example") << c.href.constData();
    EXPECT_EQ(fs->Location, c.location) << c.href.constData();
    EXPECT_EQ(fs->Port, c.port) << c.href.constData();
    EXPECT_TRUE(test::engineTimer("Favsub")->isActive());
    EXPECT_FALSE(test::engineTimer("Favsub")->isSingleShot());
    settle(100);
    EXPECT_EQ(server.requests().size(), asked + 1) << c.href.constData();
    test::pages().ClearLookupQueues();
  }
}

TEST_F(Favicons, ALinkToAnotherHostIsAskedThereAfterItsLookUp) {
  HttpServer other{QHostAddress(QStringLiteral("127.0.0.2"))};
  if (!other.listening()) GTEST_SKIP() << "127.0.0.2 is not a local address here";
  other.setHandler([&](const HttpRequest&) { return HttpReply::Text(200, icon(), "image/x-icon"); });
  const QByteArray authority = "127.0.0.2:" + QByteArray::number(other.port());
  // The favicon look-up runs as in the program; an address needs no name server.
  test::engineTimer("Favsub")->blockSignals(false);
  for (const QByteArray& href : {"http://" + authority + "/fav/x.ico", "//" + authority + "/fav/x.ico"}) {
    server.setHandler(
        [&](const HttpRequest&) { return page("Page", "<link rel=\"shortcut icon\" href=\"" + href + "\">"); });
    const qsizetype asked = server.requests().size();
    const qsizetype before = other.requests().size();
    fetch("/");
    ASSERT_FALSE(favReports_->list.empty()) << href.constData();
    EXPECT_EQ(favReports_->last().code, 0) << href.constData();
    EXPECT_TRUE(spinUntil([&] { return Manager::items().Find(page_->Shelf)->CustomIcon; })) << href.constData();
    EXPECT_EQ(server.requests().size(), asked + 1) << href.constData();
    ASSERT_EQ(other.requests().size(), before + 1) << href.constData();
    EXPECT_EQ(other.requests().last().target, "/fav/x.ico");
    EXPECT_EQ(other.requests().last().header("Host"), authority);
  }
}

TEST_F(Favicons, GenericFaviconsFetchNothing) {
  useGenericFavicons(true);
  server.setHandler([&](const HttpRequest&) { return page("Page"); });
  NetSocket* s = shelf("/");
  Reports r(s);
  Reports fav(favicon(s->Shelf));
  s->Aquire();
  ASSERT_TRUE(r.wait());
  settle();
  EXPECT_EQ(server.requests().size(), 1);
  EXPECT_TRUE(fav.list.empty());
}

TEST_F(Favicons, WhateverTheAnswerTheRecordIsWrittenWithTheLastReport) {
  const QByteArray ico = icon();
  const QByteArray html = "<html><body>not an icon</body></html>";
  struct Case {
    const char* name;
    HttpReply reply;
    std::size_t reports;
    int code;  // of the last report
    QByteArray body;
    bool decoded;
  };
  HttpReply truncated = HttpReply::Raw("HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(ico.size()) +
                                       "\r\n\r\n" + ico.left(100));
  HttpReply noLength = HttpReply::Text(200, ico, "image/x-icon");
  noLength.contentLength = false;
  HttpReply huge = HttpReply::Text(200, QByteArray(10485760 + 10, 'h'), "image/x-icon");
  HttpReply missing = HttpReply::Text(404, html);
  missing.reason = "Not Found";
  HttpReply empty = HttpReply::Text(200, "", "image/x-icon");
  empty.keepAlive = true;
  const Case cases[] = {
      {"an icon", HttpReply::Text(200, ico, "image/x-icon"), 1, 0, ico, true},
      {"an icon without a length, ended by the close", noLength, 1, 102, ico, true},
      {"an HTML page", HttpReply::Text(200, html), 1, 0, html, false},
      {"empty", empty, 1, 0, "", false},
      {"truncated", truncated, 1, 102, ico.left(100), false},
      // A picture larger than 1024 on a side is not decoded for a 16-pixel icon.
      {"a PNG of 1024 by 1024", HttpReply::Text(200, png(1024, 1024), "image/png"), 1, 0, png(1024, 1024), true},
      {"a PNG of 1025 by 16", HttpReply::Text(200, png(1025, 16), "image/png"), 1, 0, png(1025, 16), false},
      {"a PNG of 16 by 1025", HttpReply::Text(200, png(16, 1025), "image/png"), 1, 0, png(16, 1025), false},
      {"a PNG of 4000 by 4000", HttpReply::Text(200, png(4000, 4000), "image/png"), 1, 0, png(4000, 4000), false},
      {"huge", huge, 1, 1102, "", false},
      // Refused with 500, then the closing reports the page that came.
      {"not found", missing, 2, 102, html, false},
  };
  for (const Case& c : cases) {
    server.setHandler([&](const HttpRequest& q) {
      if (q.target == "/") return page("Page");
      return c.reply;
    });
    fetch("/", int(c.reports));
    settle(100);
    ASSERT_EQ(favReports_->list.size(), c.reports) << c.name;
    if (c.reports == 2) {
      EXPECT_EQ(favReports_->list[0].code, 500) << c.name;
    }
    EXPECT_EQ(favReports_->last().code, c.code) << c.name;
    EXPECT_EQ(FaviconSocket::Body(favReports_->last().source), c.body) << c.name;
    EXPECT_EQ(Manager::items().Find(page_->Shelf)->CustomIcon, c.decoded) << c.name;
    server.closeAll();
  }
}

TEST_F(Favicons, AFaviconRedirectedToAnotherHostGoesToAFaviconLookUp) {
  const QByteArray elsewhere = "http://localhost:" + QByteArray::number(server.port()) + "/moved.ico";
  server.setHandler([&](const HttpRequest& q) {
    if (q.target == "/") return page("Page");
    if (q.header("Host") == "localhost:" + QByteArray::number(server.port()))
      return HttpReply::Text(200, icon(), "image/x-icon");
    return HttpReply::Redirect(302, elsewhere);
  });
  fetch("/");
  FaviconSocket* fs = favicon(page_->Shelf);
  // Its own closing is reported with what it holds: nothing, so the record is written
  // without a favicon for now.
  EXPECT_EQ(favReports_->last().code, 102);
  EXPECT_TRUE(favReports_->last().source.isEmpty());
  ASSERT_EQ(test::pages().Favlookups().size(), 1u);
  EXPECT_EQ(test::pages().Favlookups().front(), fs);
  EXPECT_TRUE(test::engineTimer("Favsub")->isActive());
  EXPECT_TRUE(test::pages().Relookups().empty());
  EXPECT_EQ(fs->Hostname, "localhost");
  EXPECT_EQ(fs->Location, "/moved.ico");

  // The favicon look-up's first address resumes the same socket.
  test::pages().ClearLookupQueues();
  fs->Address = "127.0.0.1";
  fs->Aquire();
  ASSERT_TRUE(favReports_->wait(2));
  EXPECT_EQ(favReports_->last().code, 0);
  EXPECT_EQ(FaviconSocket::Body(favReports_->last().source), icon());
  EXPECT_TRUE(spinUntil([&] { return Manager::items().Find(page_->Shelf)->CustomIcon; }));
}
