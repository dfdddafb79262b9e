// Where the favicon is fetched from, and what its socket hands to the record write-back.
#include "app/Database.h"
#include "app/EngineRun.h"
#include "app/PictureBytes.h"
#include "app/RowStore.h"
#include "app/Writeback.h"
#include "platform/Fiber.h"
#include "retrieval/DNSLookup.h"
#include "retrieval/PageEngine.h"
#include "tests/retrieval/HttpFixture.h"
#include "tests/retrieval/IcoWriter.h"
#include "tests/retrieval/RetrievalFixture.h"
#include "tests/retrieval/TickWatch.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/SilentNameServer.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

using namespace zol;
using namespace zol::test;

namespace {

QByteArray icon(QRgb colour = 0xFF3366CC) {
  IcoEntry e;
  e.pixels.assign(256, colour);
  return WriteIco({e});
}

// An icon of every size from 256 by 256 down to 16 by 16, the largest first: 370,070 bytes.
QByteArray everySize() {
  std::vector<IcoEntry> entries;
  for (const int side : {256, 128, 64, 48, 32, 16}) {
    IcoEntry e;
    e.width = e.height = side;
    e.pixels.resize(std::size_t(side * side));
    for (std::size_t i = 0; i < e.pixels.size(); ++i) e.pixels[i] = 0xFF000000u | quint32(i * 2654435761u >> 8);
    entries.push_back(e);
  }
  return WriteIco(entries);
}

// A refused status whose body is an icon, sent in the same write as its header.
HttpReply refusedIcon(int status, const QByteArray& reason, const QByteArray& ico, bool keepAlive = false) {
  HttpReply reply = HttpReply::Text(status, ico, "image/x-icon");
  reply.reason = reason;
  reply.keepAlive = keepAlive;
  return reply;
}

// A same-host 301 to target whose own body is a picture of another colour.
HttpReply movedWithIcon(bool keepAlive, const QByteArray& target = "/moved.ico") {
  HttpReply reply = HttpReply::Redirect(301, target).header("Content-Type", "image/x-icon");
  reply.body = icon(0xFF11AA22);
  reply.keepAlive = keepAlive;
  return reply;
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
      // Dot segments go as RFC 3986 removes them, never above the root.
      {"/a/b/page", "<link rel=\"shortcut icon\" href=\"../x.ico\">", "/a/x.ico"},
      {"/a/b/page", "<link rel=\"shortcut icon\" href=\"../../../x.ico\">", "/x.ico"},
      {"/dir/page.html", "<link rel=\"shortcut icon\" href=\"../../x.ico\">", "/x.ico"},
      {"/dir/page.html?q=1", "<link rel=\"shortcut icon\" href=\"./img/../x.ico\">", "/dir/x.ico"},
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
    EXPECT_EQ(test::pages().Favlookups().front(), s->Shelf);
    FaviconSocket* fs = favicon(s->Shelf);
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
  // Whatever the answer, the socket reports once.
  struct Case {
    const char* name;
    HttpReply reply;
    int code;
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
  // Coded icons: each ends at its coded length or its last chunk, the connection kept.
  const auto coded = [&ico](const QByteArray& coding, int chunks = 0) {
    HttpReply reply = HttpReply::Coded(coding, ico, "image/x-icon");
    reply.keepAlive = true;
    reply.chunked = chunks;
    return reply;
  };
  // A few kilobytes that decode to more than the limit of 10 MB.
  const HttpReply bomb = HttpReply::Coded("gzip", QByteArray(10485760 + 10, '\0'), "image/x-icon");
  // Within the socket's limit, but far more than an icon is.
  const HttpReply pastAnIcon = HttpReply::Coded("gzip", QByteArray(2 * 1024 * 1024, '\0'), "image/x-icon");
  // A picture far larger than an icon, kept coded by its server as it is sent, coded to as many bytes
  // as it holds, with its length: read no further than it decodes, to an icon's size.
  QByteArray picture = "\x89PNG\r\n\x1a\n" + QByteArray(8 * 1024 * 1024, Qt::Uninitialized);
  quint32 seed = 11;
  for (qsizetype i = 8; i < picture.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    picture[i] = char(seed >> 24);
  }
  const HttpReply precoded = HttpReply::Coded("stored gzip", picture, "image/png");
  // Its check sum and length do not match: the icon before them decoded whole.
  QByteArray badTrailer = HttpReply::Encode("gzip", ico);
  badTrailer.replace(badTrailer.size() - 8, 8, QByteArray(8, '\x55'));
  HttpReply corrupt = HttpReply::Text(200, badTrailer, "image/x-icon");
  corrupt.header("Content-Encoding", "gzip");
  // Coded as a server codes icons on the fly, without a length, closed after it: read to its end,
  // past the 256,000 bytes of a page.
  const QByteArray large = everySize();
  HttpReply largeNoLength = HttpReply::Coded("gzip", large, "image/x-icon");
  largeNoLength.contentLength = false;
  // Megabytes that decode to nothing, without a length, the connection kept open.
  constexpr qint64 kEndless = 4 * 1024 * 1024;
  const Case cases[] = {
      {"an icon", HttpReply::Text(200, ico, "image/x-icon"), 0, ico, true},
      {"an icon without a length, ended by the close", noLength, 102, ico, true},
      {"an HTML page", HttpReply::Text(200, html), 0, html, false},
      {"empty", empty, 0, "", false},
      {"truncated", truncated, 102, ico.left(100), false},
      // A picture larger than 1024 on a side is not decoded for a 16-pixel icon.
      {"a PNG of 1024 by 1024", HttpReply::Text(200, png(1024, 1024), "image/png"), 0, png(1024, 1024), true},
      {"a PNG of 1025 by 16", HttpReply::Text(200, png(1025, 16), "image/png"), 0, png(1025, 16), false},
      {"a PNG of 16 by 1025", HttpReply::Text(200, png(16, 1025), "image/png"), 0, png(16, 1025), false},
      {"a PNG of 4000 by 4000", HttpReply::Text(200, png(4000, 4000), "image/png"), 0, png(4000, 4000), false},
      {"huge", huge, 1102, "", false},
      {"an icon coded with gzip", coded("gzip"), 0, ico, true},
      {"an icon coded with deflate", coded("deflate"), 0, ico, true},
      {"an icon coded with raw deflate", coded("raw deflate"), 0, ico, true},
      {"an icon chunked and coded with gzip", coded("gzip", 100), 0, ico, true},
      {"a gzip bomb", bomb, 1102, "", false},
      {"a gzip bomb past an icon's size", pastAnIcon, 1102, "", false},
      {"a large picture coded as it is", precoded, 1102, "", false},
      // What decoded before the corruption is read, as browsers read it.
      {"an icon whose gzip trailer is corrupt", corrupt, 0, ico, true},
      {"an icon of six sizes coded with gzip without a length", largeNoLength, 0, large, true},
      {"gzip of empty blocks without end", HttpReply::Endless("gzip", "", kEndless, "image/x-icon"), 0, "", false},
      {"zlib of empty blocks without end after an icon", HttpReply::Endless("deflate", ico, kEndless, "image/x-icon"),
       0, ico, true},
      {"gzip whose file name never ends", HttpReply::Endless("gzip name", "", kEndless, "image/x-icon"), 0, "", false},
      // A refused status gives no icon, whatever its body; its closing reports nothing more.
      {"not found", missing, 500, "", false},
      {"not found, with an icon", refusedIcon(404, "Not Found", ico), 500, "", false},
      {"no content, with an icon", refusedIcon(204, "No Content", ico), 500, "", false},
      {"server error, with an icon", refusedIcon(500, "Internal Server Error", ico), 500, "", false},
      {"unavailable, with an icon, kept alive", refusedIcon(503, "Service Unavailable", ico, true), 500, "", false},
      // A redirect's own body is never the icon: the answer it leads to is.
      {"a redirect with an icon body, closed after it", movedWithIcon(false), 0, ico, true},
      {"a redirect with an icon body, kept alive", movedWithIcon(true), 0, ico, true},
  };
  for (const Case& c : cases) {
    server.setHandler([&](const HttpRequest& q) {
      if (q.target == "/") return page("Page");
      if (q.target == "/moved.ico") return HttpReply::Text(200, ico, "image/x-icon");
      return c.reply;
    });
    page_ = nullptr;
    // How far the favicon's body has decoded, read at every turn of the event loop.
    TickWatch watch([this] {
      const FaviconSocket* f = page_ ? favicon(page_->Shelf) : nullptr;
      return f && f->Reader.Decoding() ? f->Reader.BodySize() : 0;
    });
    // What came of a coded favicon and waits to be decoded, in the socket and in the decoder.
    TickWatch held([this] {
      const FaviconSocket* f = page_ ? favicon(page_->Shelf) : nullptr;
      return f && f->Reader.Decoding() ? f->bytesAvailable() + f->Reader.Held() : 0;
    });
    // The coded bytes taken beyond what they may take for what they decoded.
    TickWatch ahead([this] {
      const FaviconSocket* f = page_ ? favicon(page_->Shelf) : nullptr;
      return f ? f->Reader.CodedSize() - coding::kCodedPerDecoded * f->Reader.BodySize() : 0;
    });
    fetch("/");
    settle(100);
    watch.stop();
    held.stop();
    ahead.stop();
    // A body that decodes to far more than it is holds the window for a slice at a time, and is
    // read from the network no faster than it decodes; one that decodes to nothing, no further
    // than a few reads.
    EXPECT_LE(watch.largestSlice, http::kDecodeSlice) << c.name;
    EXPECT_LE(held.highest, 2 * http::kReadBytes) << c.name;
    EXPECT_LE(ahead.highest, coding::kCodedAhead + 2 * http::kReadBytes) << c.name;
    ASSERT_EQ(favReports_->list.size(), 1u) << c.name;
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
  page_ = shelf("/");
  pageReports_ = std::make_unique<Reports>(page_);
  favReports_ = std::make_unique<Reports>(favicon(page_->Shelf));
  page_->Aquire();
  ASSERT_TRUE(spinUntil([&] { return !test::pages().Favlookups().empty(); }));
  settle(100);
  FaviconSocket* fs = favicon(page_->Shelf);
  // The redirect's own closing is not the end of the fetch: nothing is reported yet.
  EXPECT_TRUE(favReports_->list.empty());
  ASSERT_EQ(test::pages().Favlookups().size(), 1u);
  EXPECT_EQ(test::pages().Favlookups().front(), page_->Shelf);
  EXPECT_TRUE(test::engineTimer("Favsub")->isActive());
  EXPECT_TRUE(test::pages().Relookups().empty());
  EXPECT_EQ(fs->Hostname, "localhost");
  EXPECT_EQ(fs->Location, "/moved.ico");

  // The favicon look-up's first address resumes the same socket.
  test::pages().ClearLookupQueues();
  fs->Address = "127.0.0.1";
  fs->Aquire();
  ASSERT_TRUE(favReports_->wait(1));
  settle(100);
  EXPECT_EQ(favReports_->list.size(), 1u);
  EXPECT_EQ(favReports_->last().code, 0);
  EXPECT_EQ(FaviconSocket::Body(favReports_->last().source), icon());
  EXPECT_TRUE(spinUntil([&] { return Manager::items().Find(page_->Shelf)->CustomIcon; }));
}

// The whole way, as the program takes a list in, its sockets made, looked up and released by
// the engine: favicons answered as real sites answer them. Each page's record is written back
// once, with the icon of the final answer, and none for a refused status.
class FaviconAnswers : public RetrievalIn<EngineProgram, PromptAnswerer> {
 protected:
  void SetUp() override {
    RetrievalIn::SetUp();
    if (HasFatalFailure()) return;
    Cache::Usegen()->Value = false;
    table_ = MainView::get().selectedTable();
    ASSERT_TRUE(Dataflow::MaxDB()->executeNow("CREATE TEMP TABLE written (handle TEXT)"));
    ASSERT_TRUE(Dataflow::MaxDB()->executeNow("CREATE TEMP TRIGGER writeback AFTER UPDATE OF fProcessed ON main." +
                                              table_ + " BEGIN INSERT INTO written VALUES (new.fHandle); END"));
  }

  // How often the record of url was written back.
  int writes(const QString& url) {
    auto rs = Dataflow::MaxDB()->select("SELECT count(*) FROM temp.written WHERE handle = (SELECT fHandle FROM main." +
                                            table_ + " WHERE fAddress = ?)",
                                        {url});
    return rs && !rs->eof() ? rs->idxField(0).toInt() : -1;
  }
  // The title of url's record as another reader of the data file finds it: what is on disk, not
  // what the program's own transaction holds.
  QString titleOnDisk(const QString& url) {
    QString title;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "on-disk");
      db.setDatabaseName(Dataflow::MaxDB()->file());
      QSqlQuery q(db);
      if (db.open() && q.prepare("SELECT fTitle FROM " + table_ + " WHERE fAddress = ?")) {
        q.addBindValue(url);
        if (q.exec() && q.next()) title = q.value(0).toString();
      }
    }
    QSqlDatabase::removeDatabase("on-disk");
    return title;
  }
  // The list read again, as Ctrl+2 then Ctrl+1 read it: the Downloads view, then the Bookmarks
  // view with the category shown before.
  void showAgain() {
    showView(program, "Downloads");
    showView(program, "Bookmarks");
    RowStore* categories = MainView::get().Categories;
    for (int r = 0; r < categories->rowCount(); ++r) {
      if (categories->cellTag(r, 1).toString() == table_) categories->setListIndex(r);
    }
  }
  // The colour in the middle of the favicon stored for url; none when it has none.
  std::optional<QRgb> storedColour(const QString& url) {
    auto rs = Dataflow::MaxDB()->select("SELECT fFavicon FROM " + table_ + " WHERE fAddress = ?", {url});
    if (!rs || rs->eof() || rs->idxField(0).isNull()) return std::nullopt;
    const QImage picture = PictureBytes::FromBytes(rs->idxField(0).toByteArray());
    if (picture.isNull()) return std::nullopt;
    return picture.pixel(8, 8) & 0xFFFFFF;
  }

  QString table_;
};

namespace {

// A 64 by 64 icon with one 4-bit image: its decoding takes a step a pixel.
QByteArray largeIcon() {
  IcoEntry e;
  e.width = e.height = 64;
  e.bits = 4;
  e.palette = {0xFF3366CC, 0xFF000000};
  e.pixels.assign(64 * 64, 0);
  return WriteIco({e});
}

}  // namespace

TEST_F(FaviconAnswers, EachPageIsWrittenOnceWithItsFinalAnswersIcon) {
  constexpr QRgb kFinal = 0x3366CC;
  HttpServer second;  // another host name on this machine: "localhost"
  HttpServer other{QHostAddress(QStringLiteral("127.0.0.2"))};
  const QByteArray secondBase = "http://localhost:" + QByteArray::number(second.port());
  const QByteArray otherBase = "http://127.0.0.2:" + QByteArray::number(other.port());
  second.setHandler([](const HttpRequest&) { return HttpReply::Text(200, icon(), "image/x-icon"); });
  other.setHandler([](const HttpRequest&) { return HttpReply::Text(200, icon(), "image/x-icon"); });
  const auto kept = [](HttpReply reply) {
    reply.keepAlive = true;
    return reply;
  };
  struct Case {
    const char* name;
    QByteArray link;  // the page's favicon link; none asks /favicon.ico
    HttpReply reply;  // the answer there
    bool iconStored;
    bool needsOther = false;
    // The favicon's request is answered only once the page's record is on disk and the list has
    // been read again.
    bool held = false;
    // The icon the user chose in the details while the favicon was held: it stays.
    std::optional<bool> chosen = std::nullopt;
  };
  HttpReply closedUnanswered;
  closedUnanswered.closeAfter = 0;
  HttpReply notFound = HttpReply::Text(404, "<html><body>Not Found</body></html>");
  notFound.reason = "Not Found";
  const QByteArray blue = icon(0xFF11AA22);
  const Case cases[] = {
      {"/favicon.ico moved to another host name", "", HttpReply::Redirect(301, secondBase + "/fav/ok.ico"), true},
      {"/favicon.ico moved to another host name, kept alive", "",
       kept(HttpReply::Redirect(301, secondBase + "/fav/ok.ico")), true},
      {"a link found at another host name", "/img/e.ico", HttpReply::Redirect(302, secondBase + "/fav/ok.ico"), true},
      {"a link moved for a while to another host name", "/img/e.ico",
       kept(HttpReply::Redirect(307, secondBase + "/fav/ok.ico")), true},
      {"/favicon.ico moved to another address", "", HttpReply::Redirect(308, otherBase + "/fav/ok.ico"), true, true},
      {"/favicon.ico seen elsewhere", "", HttpReply::Redirect(303, otherBase + "/fav/ok.ico"), true, true},
      {"moved to a name that does not resolve", "", HttpReply::Redirect(301, "http://no-such-host..invalid/x.ico"),
       false},
      {"/favicon.ico not found", "", notFound, false},
      {"a link not found, with an icon in the same write", "/img/e404.ico", refusedIcon(404, "Not Found", blue), false},
      {"/favicon.ico failing, with an icon", "", refusedIcon(500, "Internal Server Error", blue), false},
      {"/favicon.ico forbidden, with an icon, kept alive", "", refusedIcon(403, "Forbidden", blue, true), false},
      {"moved on the same host, closed after it", "", HttpReply::Redirect(301, "/fav/ok.ico"), true},
      {"moved on the same host with an icon of its own, closed after it", "", movedWithIcon(false, "/fav/ok.ico"),
       true},
      {"a large icon behind a redirect", "/img/big.ico", HttpReply::Redirect(301, "/fav/big.ico"), true},
      {"an icon that comes after the list was read again", "", HttpReply::Text(200, icon(), "image/x-icon"), true,
       false, true},
      {"a favicon server that takes the request and never answers", "", closedUnanswered, false, false, true},
      {"the favicon chosen while a missing one is asked", "", notFound, false, false, true, true},
      {"the generic icon chosen while the favicon is asked", "", HttpReply::Text(200, icon(), "image/x-icon"), true,
       false, true, false},
  };
  RowStore* list = MainView::get().Bookmarks;
  const auto rowOf = [&](const QString& url) { return list->rowOfHandle(record(url)["fHandle"]); };
  int n = 0;
  for (const Case& c : cases) {
    if (c.needsOther && !other.listening()) continue;
    const QByteArray path = "/p" + QByteArray::number(n++);
    server.setHandler([&](const HttpRequest& q) {
      if (q.target == path) {
        const QByteArray link = c.link.isEmpty() ? "" : "<link rel=\"shortcut icon\" href=\"" + c.link + "\">";
        return HttpReply::Text(200, "<html><head><title>Page</title>" + link + "</head><body>x</body></html>");
      }
      if (q.target == "/fav/ok.ico") return HttpReply::Text(200, icon(), "image/x-icon");
      if (q.target == "/fav/big.ico") return HttpReply::Text(200, largeIcon(), "image/x-icon");
      if (c.held) {
        HttpReply stalled;
        stalled.stall = true;
        return stalled;
      }
      return c.reply;
    });
    const QString url = QString::fromLatin1(server.url(path));
    const qsizetype asked = server.requests().size();
    paste({url});
    if (c.held) {
      // The favicon waits, and the page's record is on disk all the same.
      ASSERT_TRUE(server.waitForRequests(int(asked) + 2)) << c.name;
      ASSERT_TRUE(spinUntil([&] { return titleOnDisk(url) == "Page"; })) << c.name;
      // A list read again meanwhile shows what is stored.
      showAgain();
      ASSERT_EQ(MainView::get().selectedTable(), table_) << c.name;
      ASSERT_NE(rowOf(url), -1) << c.name;
      EXPECT_EQ(list->cell(rowOf(url), 0), "Page") << c.name;
      if (c.chosen) {
        Dataflow::MarkEdits edits;
        edits.useFavicon = *c.chosen;
        ASSERT_TRUE(Dataflow::SaveMark(table_, record(url)["fHandle"], edits)) << c.name;
      }
      server.answerStalled(c.reply);
    }
    // The run's counts end as they did after the page before: the page's record is written
    // first, then the item is let go once its favicon's fetch has ended and added the icon.
    ASSERT_TRUE(spinUntil([&] { return writes(url) >= 1 && runEnded(); })) << c.name;
    ASSERT_TRUE(spinUntil([] { return Manager::items().ItemsHeld() == 0; })) << c.name;
    QTest::qWait(100);
    EXPECT_EQ(record(url)["fTitle"], "Page") << c.name;
    EXPECT_EQ(writes(url), 1) << c.name;
    const std::optional<QRgb> colour = storedColour(url);
    EXPECT_EQ(colour.has_value(), c.iconStored) << c.name;
    // Without an icon the record says so, as one written with its favicon's answer at once does.
    EXPECT_EQ(record(url)["fCustomIcon"], QString(c.chosen.value_or(c.iconStored) ? "1" : "0")) << c.name;
    if (!c.iconStored) {
      EXPECT_TRUE(record(url)["fFavicon"].isEmpty()) << c.name;
    }
    if (colour && c.link != "/img/big.ico") {
      EXPECT_EQ(*colour, kFinal) << c.name;
    }
    if (c.held) {
      // The row listed again keeps the title when the favicon's fetch ends.
      ASSERT_NE(rowOf(url), -1) << c.name;
      EXPECT_EQ(list->cell(rowOf(url), 0), "Page") << c.name;
    }
  }
}

// A quit while favicons are on their way: the pages that came are written back without them.
TEST_F(FaviconAnswers, AQuitWritesBackThePagesWhoseFaviconsAreStillOnTheirWay) {
  server.setHandler([&](const HttpRequest& q) {
    if (q.target == "/favicon.ico") {
      HttpReply stalled;
      stalled.stall = true;
      return stalled;
    }
    return HttpReply::Text(200, page(q.target.mid(2).toInt()));
  });
  const QStringList urls = numberedUrls(3);
  paste(urls);
  ASSERT_TRUE(spinUntil([&] {
    int asked = 0;
    for (const HttpRequest& r : server.requests()) asked += r.target == "/favicon.ico" ? 1 : 0;
    return asked == 3;
  }));
  // What the close routine does with the engines.
  test::pages().EndForQuit();
  Manager::WriteWaitingEntries();
  for (int i = 0; i < 3; ++i) {
    const auto r = record(urls[i]);
    EXPECT_EQ(r["fTitle"], QString("Page %1").arg(i));
    EXPECT_EQ(r["fDescription"], QString("About page %1").arg(i));
    EXPECT_EQ(r["fProcessed"], "1");
    EXPECT_EQ(r["fCustomIcon"], QString("0"));
    EXPECT_EQ(writes(urls[i]), 1);
  }
}

namespace {

constexpr char kSilentChild[] = "ZOL_SILENT_NAME_SERVER_CHILD";
// Its value for the rows whose resolver never gives its names back.
constexpr char kStuckRows[] = "stuck";

}  // namespace

// Host names that no name server answers, in a network namespace of the test's own: the favicon
// look-ups wait their turn, without the event loop running inside the favicon timer's work, and
// page look-ups that never end leave the favicons' look-ups their turn.
TEST(SilentNameServer, FaviconLookUpsWaitTheirTurnAndEveryPageIsWritten) {
  const test::OwnNetworkRun run = test::runInOwnNetwork(kSilentChild, "FaviconAnswers.UnderASilentNameServer*");
  if (!run.ran) GTEST_SKIP() << run.why.toStdString();
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
}

// The rows where the resolver never gives its names back, which take a minute: a run of their own.
TEST(SilentNameServer, PagesInLineBehindAStuckResolverAllEnd) {
  const test::OwnNetworkRun run =
      test::runInOwnNetwork(kSilentChild, "FaviconAnswers.UnderASilentNameServer*", kStuckRows);
  if (!run.ran) GTEST_SKIP() << run.why.toStdString();
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
}

TEST_F(FaviconAnswers, UnderASilentNameServerEachPageFetchedIsWrittenAndNothingNests) {
  if (!std::getenv(kSilentChild)) GTEST_SKIP() << "runs under the test above, in a network namespace of its own";
  // Nothing asks for a yield, sleep or wait on the main stack, where the event loop would have
  // run the timers' work inside itself.
  const int mainStackWaits = Fiber::mainStackWaits();
  server.maxRequests = 1 << 20;
  int delayMs = 0;
  bool iconsFound = false;
  const QByteArray port = QByteArray::number(server.port());
  server.setHandler([&](const HttpRequest& q) {
    if (q.target == "/x.ico") return HttpReply::Text(200, icon(), "image/x-icon");
    const QByteArray n = q.target.mid(2);
    const QByteArray link =
        iconsFound ? "http://icon-" + n + ".example:" + port + "/x.ico" : "http://slow-" + n + ".example/x.ico";
    HttpReply reply =
        HttpReply::Text(200, "<html><head><title>Page " + n + "</title><link rel=\"shortcut icon\" href=\"" + link +
                                 "\"></head><body>x</body></html>");
    reply.delayMs = delayMs;
    return reply;
  });
  struct Case {
    const char* name;
    int connections;
    int pages;         // each with its icon on a host of its own
    int delayMs;       // before each page's answer
    bool iconsFound;   // the name server answers the icons' hosts at once, or never
    bool neverBefore;  // each page follows one on a host the name server never answers
    int neverFirst = 0;          // pages on hosts never answered, listed before all the others
    bool pagesLookedUp = false;  // the pages' own hosts are names answered at once, else 127.0.0.1
    // The name server is not let go while the row runs: to the program the resolver never gives
    // back the names it was given first.
    bool stuck = false;
    // The pages listed first are deleted while those the resolver did not take wait in line.
    bool neverFirstDeleted = false;
  };
  // Page names the resolver is given at once; the others wait in line.
  constexpr int kPagePlaces = 11;
  // A page look-up's own time limit.
  constexpr int kPageLookUpMs = 30000;
  const QString noRecords = QString::fromUtf8("\u2716 Error - No DNS Records Found");
  const Case cases[] = {
      // Many more pages than slots, so that the queue waits behind nine busy slots: all at once,
      // and one at a time, each queued after the one before has been taken from the queue.
      {"eight connections", 8, 60, 0, false, false},
      {"one connection, pages one at a time", 1, 60, 10, false, false},
      // More pages on hosts never answered than the resolver works on at once, all admitted
      // before the first icon's host is looked up.
      {"pages on hosts never answered, each before a page whose icon is found", 50, 24, 0, true, true},
      // Pages whose hosts are answered at once, in line behind more names never answered than the
      // resolver takes: a page's look-up runs out of time only once its name is asked, so they
      // wait their turn, holding no connection, and are fetched once the places free.
      {"pages in line behind hosts never answered", 60, 20, 0, true, false, 40, true},
      // Deleted, the pages in line never have their names asked: the places that free go to the
      // pages behind them.
      {"pages in line behind hosts never answered that are deleted", 60, 20, 0, true, false, 40, true, false, true},
      // More pages on hosts never answered than places, and than connections: those in line for a
      // place hold no connection, so each page on 127.0.0.1 is fetched while they still wait.
      {"pages on hosts never answered before each page, more of them than connections", 20, 60, 0, true, true},
      // The resolver keeps the names it was given: the pages in line behind them end too, their
      // names never asked, and the pages on 127.0.0.1 are fetched meanwhile.
      {"pages in line behind names the resolver is stuck on", 50, 5, 0, true, false, 20, false, true},
  };
  const bool stuckRows = qgetenv(kSilentChild) == kStuckRows;
  int first = 0;
  for (const Case& c : cases) {
    if (c.stuck != stuckRows) continue;
    // The resolver is done with the names of the rows before, let go as their name servers ended.
    ASSERT_TRUE(spinUntil([] { return HostLookup::Resolving() == 0; })) << c.name;
    // Each icon look-up ends with the name server's one try of a second; a page's host never
    // answered stays with the resolver through the row, or until the name server lets it go.
    const bool pagesHeld = c.neverBefore || c.neverFirst > 0;
    test::SilentNameServer names(pagesHeld ? 30 : 1, pagesHeld ? 5 : 1);
    if (!names.ready()) GTEST_SKIP() << names.why().toStdString();
    names.answerAtOnce("icon-");
    Cache::Maxbookmarks()->Value = c.connections;
    delayMs = c.delayMs;
    iconsFound = c.iconsFound;
    QStringList listed;
    QStringList neverFirst;
    QStringList neverBefore;
    QStringList urls;
    for (int i = first; i < first + c.neverFirst; ++i) {
      neverFirst << "http://never-first-" + QString::number(i) + ".example:" + port + "/n" + QString::number(i);
      listed << neverFirst.last();
    }
    for (int i = first; i < first + c.pages; ++i) {
      const QByteArray path = "/p" + QByteArray::number(i);
      if (c.neverBefore) {
        neverBefore << "http://never-" + QString::number(i) + ".example:" + port + path;
        listed << neverBefore.last();
      }
      urls << (c.pagesLookedUp ? "http://icon-page-" + QString::number(i) + ".example:" + port + path
                               : QString::fromLatin1(server.url(path)));
      listed << urls.last();
    }
    paste(listed);
    const auto processed = [&](const QStringList& among) {
      return std::count_if(among.cbegin(), among.cend(),
                           [&](const QString& url) { return record(url)["fProcessed"] == "1"; });
    };
    if (c.neverFirstDeleted) {
      // Every page has been admitted, and all but the pages the resolver took wait in line.
      ASSERT_TRUE(spinUntil([&] { return Manager::items().Parked() == c.neverFirst + c.pages - kPagePlaces; }))
          << c.name;
      RowStore* list = MainView::get().Bookmarks;
      for (const QString& url : neverFirst) list->setRowSelected(list->rowOfHandle(record(url)["fHandle"]), true);
      Dataflow::DeleteMark(-1);
      ASSERT_TRUE(spinUntil([&] { return Manager::items().Parked() == c.pages; })) << c.name;
      names.letGo();
    } else if (c.neverFirst > 0 && !c.stuck) {
      // The names the resolver was given first run out of their time; the pages in line have lost
      // none of theirs.
      ASSERT_TRUE(spinUntil([&] { return processed(neverFirst) >= kPagePlaces; }, kPageLookUpMs + kHangMs)) << c.name;
      QTest::qWait(100);
      EXPECT_EQ(processed(neverFirst), kPagePlaces) << c.name;
      EXPECT_EQ(processed(urls), 0) << c.name;
      names.letGo();
    }
    // A page is written when it is read, and its icon added when its favicon comes.
    const auto written = [&] {
      return std::count_if(urls.cbegin(), urls.cend(), [&](const QString& url) {
        return record(url)["fProcessed"] == "1" && (!c.iconsFound || storedColour(url).has_value());
      });
    };
    ASSERT_TRUE(spinUntil([&] { return written() == c.pages; })) << c.name;
    // Every one of them came while the pages on hosts never answered still waited.
    EXPECT_EQ(processed(neverBefore), 0) << c.name;
    if (c.stuck) {
      // Those given first end at their limit; those in line once every place has been held twice
      // that long. None waits for good.
      ASSERT_TRUE(spinUntil([&] { return processed(neverFirst) == c.neverFirst; }, 2 * kPageLookUpMs + kHangMs))
          << c.name;
    }
    if (!c.neverBefore) {
      ASSERT_TRUE(spinUntil(runEnded)) << c.name;
      ASSERT_TRUE(spinUntil([] { return Manager::items().ItemsHeld() == 0; })) << c.name;
    }
    for (int i = first; i < first + c.pages; ++i) {
      const QString& url = urls[i - first];
      EXPECT_EQ(record(url)["fTitle"], QString("Page %1").arg(i)) << c.name;
      EXPECT_EQ(writes(url), 1) << c.name;
      EXPECT_EQ(storedColour(url).has_value(), c.iconsFound) << c.name << " " << i;
      // Its look-up went to the name server, which answered it at once or never.
      const QByteArray host = (c.iconsFound ? "icon-" : "slow-") + QByteArray::number(i) + ".example";
      EXPECT_TRUE(names.names().contains(host)) << c.name << " " << i;
    }
    // Each page listed first asked for its name in turn, and ended without it; behind a stuck
    // resolver, or deleted, only those given a place asked.
    for (int i = first; i < first + c.neverFirst; ++i) {
      if (!c.neverFirstDeleted) {
        EXPECT_EQ(record(neverFirst[i - first])["fTitle"], noRecords) << c.name << " " << i;
      }
      EXPECT_EQ(names.names().contains("never-first-" + QByteArray::number(i) + ".example"),
                !(c.stuck || c.neverFirstDeleted) || i - first < kPagePlaces)
          << c.name << " " << i;
    }
    EXPECT_EQ(Fiber::mainStackWaits(), mainStackWaits) << c.name;
    // The next row names pages and hosts of its own.
    first += c.pages + c.neverFirst;
  }
}
