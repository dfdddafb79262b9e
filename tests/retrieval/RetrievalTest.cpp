// Pages retrieved end to end: a batch taken in, admitted under the connection limit, looked
// up, fetched from a local server and written back into the records.
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/Items.h"
#include "app/RowStore.h"
#include "app/RowView.h"
#include "platform/NetworkStatus.h"
#include "prefs/Cache.h"
#include "retrieval/DNSLookup.h"
#include "retrieval/NetSocket.h"
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "tests/retrieval/RetrievalFixture.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Spin.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zol;
using test::page;
using test::spinUntil;

using Retrieval = test::RetrievalIn<test::EngineProgram, test::PromptAnswerer>;

TEST_F(Retrieval, PastedAddressesBecomeCompleteRecords) {
  server.setHandler([](const test::HttpRequest& r) {
    if (r.target == "/favicon.ico") return test::HttpReply::Text(404, "none");
    const int i = r.target.mid(2).toInt();
    return test::HttpReply::Text(200, page(i)).header("Server", "LocalTest/1.0").header("X-Powered-By", "Tests");
  });
  // The middle page is named by its host, which is looked up; the others by their address.
  const QStringList hosts{"127.0.0.1", "localhost", "127.0.0.1"};
  QStringList urls;
  for (int i = 0; i < 3; ++i) {
    urls << QString("http://%1:%2/p%3").arg(hosts[i]).arg(server.port()).arg(i);
  }
  paste(urls);
  ASSERT_TRUE(spinUntil(runEnded));
  for (int i = 0; i < 3; ++i) {
    const auto r = record(urls[i]);
    EXPECT_EQ(r["fTitle"], QString("Page %1").arg(i));
    EXPECT_EQ(r["fDescription"], QString("About page %1").arg(i));
    EXPECT_EQ(r["fKeywords"], QString("k%1").arg(i));
    EXPECT_EQ(r["fServer"], "LocalTest/1.0");
    EXPECT_EQ(r["fPowered"], "Tests");
    EXPECT_EQ(r["fIPAddress"], "127.0.0.1");
    EXPECT_EQ(r["fHostname"], hosts[i]);
    EXPECT_EQ(r["fProcessed"], "1");
  }
  RowStore* list = test::view().Bookmarks;
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->cell(1, 0), "Page 1");
  EXPECT_EQ(test::view().StatusText, "Retrieved 3 of 3");
  EXPECT_EQ(Manager::items().Sockets(), 0);
  // With nothing left to admit, the admission timer rests, also after a pass that finds the
  // queue empty (one armed by a batch whose shelves were all admitted while it was taken in).
  QTest::qWait(50);
  EXPECT_FALSE(test::engineTimer("Submitter")->isActive());
  test::pages().Submitter_Action();  // the admission timer's handler, not input
  EXPECT_FALSE(test::engineTimer("Submitter")->isActive());
}

// A page's texts reach the record as the page has them, also when they begin with U+FFFE or
// U+FEFF, which the database must not take for a byte-order mark.
TEST_F(Retrieval, TitlesAndDescriptionsAreStoredAsThePageHasThem) {
  const struct {
    QByteArray path;
    QByteArray title;
    QByteArray description;
    QString storedTitle;
    QString storedDescription;
  } cases[] = {
      {"/fffe", "&#xfffe;Home", "&#xfffe;About", QString::fromUtf8("\xEF\xBF\xBEHome"),
       QString::fromUtf8("\xEF\xBF\xBE" "About")},
      {"/feff", "&#xfeff;Start &#xffff;", "&#xfeff;\xF0\x9F\x98\x80", QString::fromUtf8("\xEF\xBB\xBFStart \xEF\xBF\xBF"),
       QString::fromUtf8("\xEF\xBB\xBF\xF0\x9F\x98\x80")},
  };
  server.setHandler([&](const test::HttpRequest& r) {
    for (const auto& c : cases) {
      if (r.target == c.path) {
        return test::HttpReply::Text(200, "<html><head><meta charset=\"utf-8\"><title>" + c.title +
                                              "</title><meta name=\"description\" content=\"" + c.description +
                                              "\"></head></html>");
      }
    }
    return test::HttpReply::Text(404, "none");
  });
  QStringList urls;
  for (const auto& c : cases) urls << QString::fromLatin1(server.url(c.path));
  paste(urls);
  ASSERT_TRUE(spinUntil(runEnded, 20000));
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const auto r = record(urls[i]);
    EXPECT_EQ(r["fTitle"], cases[i].storedTitle) << cases[i].path.constData();
    EXPECT_EQ(r["fDescription"], cases[i].storedDescription) << cases[i].path.constData();
  }
}

TEST_F(Retrieval, FinishedItemsLeaveNoSocketsLookUpsOrItemsBehind) {
  server.setHandler(numberedPage);
  QStringList urls = numberedUrls(12);
  urls << "http://no-such-host..invalid/";
  const auto lookUps = EngineRun::get().findChildren<DNSLookup1*>().size();
  paste(urls);
  ASSERT_TRUE(spinUntil(runEnded, 30000));
  // The records are written as the pages are read; the favicons' fetches end after them.
  ASSERT_TRUE(spinUntil([] { return Manager::items().ItemsHeld() == 0; }));
  QPointer<QObject> first = test::pages().NetSockets().front();
  ASSERT_TRUE(spinUntil([&] { return first.isNull(); }));
  EXPECT_TRUE(
      std::all_of(test::pages().NetSockets().begin(), test::pages().NetSockets().end(), [](auto* s) { return !s; }));
  EXPECT_TRUE(std::all_of(test::pages().FaviconSockets().begin(), test::pages().FaviconSockets().end(),
                          [](auto* s) { return !s; }));
  EXPECT_TRUE(test::pages().Lookups().empty());
  ASSERT_TRUE(spinUntil([&] { return EngineRun::get().findChildren<DNSLookup1*>().size() == lookUps; }));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(record(urls[i])["fTitle"], QString("Page %1").arg(i));
  // Each item, the one whose host did not resolve too, let its texts go when it ended.
  ASSERT_TRUE(spinUntil([] { return Manager::items().ItemsHeld() == 0; }));
  EXPECT_EQ(Manager::items().QueueHeld(), 0u);
}

TEST_F(Retrieval, NeverMoreItemsInFlightThanTheLimit) {
  Cache::Maxbookmarks()->Value = 2;
  server.setHandler([](const test::HttpRequest& r) {
    if (r.target == "/favicon.ico") return test::HttpReply::Text(404, "none");
    test::HttpReply reply = test::HttpReply::Text(200, page(1));
    reply.chunkSize = 64;
    reply.chunkDelayMs = 5;
    return reply;
  });
  QStringList urls;
  for (int i = 0; i < 9; ++i) urls << QString::fromLatin1(server.url("/p" + QByteArray::number(i)));
  int most = 0;
  QTimer sample;
  QObject::connect(&sample, &QTimer::timeout, [&] { most = std::max(most, Manager::items().Sockets()); });
  sample.start(1);
  paste(urls);
  ASSERT_TRUE(spinUntil(runEnded));
  EXPECT_EQ(most, 2);
  EXPECT_EQ(Manager::items().Sockets(), 0);
  for (const QString& url : urls) EXPECT_EQ(record(url)["fTitle"], "Page 1");
}

TEST_F(Retrieval, AFreedPlaceIsFilledWithoutWaitingForTheAdmissionTimer) {
  Cache::Maxbookmarks()->Value = 1;
  server.setHandler([](const test::HttpRequest& r) {
    if (r.target == "/favicon.ico") return test::HttpReply::Text(404, "none");
    return test::HttpReply::Text(200, page(1));
  });
  QStringList urls;
  for (int i = 0; i < 3; ++i) urls << QString::fromLatin1(server.url("/p" + QByteArray::number(i)));
  paste(urls);
  ASSERT_TRUE(server.waitForRequests(1));
  // From here on the timer's passes admit nothing: each item that ends starts the next itself.
  test::engineTimer("Submitter")->blockSignals(true);
  const bool ended = spinUntil(runEnded);
  test::engineTimer("Submitter")->blockSignals(false);
  ASSERT_TRUE(ended);
  for (const QString& url : urls) EXPECT_EQ(record(url)["fTitle"], "Page 1");
}

TEST_F(Retrieval, ALogInInABookmarksAddressGoesNowhere) {
  server.setHandler([](const test::HttpRequest& r) {
    if (r.target == "/favicon.ico") return test::HttpReply::Text(404, "none");
    return test::HttpReply::Text(200, page(7));
  });
  const QString plain = QString::fromLatin1(server.url("/p7"));
  QString withLogin = plain;
  withLogin.insert(withLogin.indexOf("://") + 3, "bob:pw@");
  paste({withLogin});
  ASSERT_TRUE(spinUntil(runEnded));
  // The host is the one after the "@"; the address is stored and shown without the log-in.
  const auto r = record(plain);
  EXPECT_EQ(r["fTitle"], "Page 7");
  EXPECT_EQ(r["fHostname"], "127.0.0.1");
  EXPECT_EQ(test::selectedRecords("fAddress"), QStringList{plain});
  EXPECT_FALSE(Manager::items().Addresses().contains(withLogin));
  ASSERT_EQ(test::view().Bookmarks->rowCount(), 1);
  EXPECT_FALSE(test::view().Bookmarks->cell(0, 1).contains("bob"));
  for (const test::HttpRequest& request : server.requests()) {
    EXPECT_FALSE(request.raw.contains("bob")) << request.raw.toStdString();
    EXPECT_FALSE(request.hasHeader("Authorization"));
  }
}

TEST_F(Retrieval, FailuresEndTheirItemsWithTheirTitles) {
  server.route("/gone", test::HttpReply::Text(403, "no"));
  server.route("/loop", test::HttpReply::Redirect(301, "/loop"));
  const QString dns = "http://no-such-host..invalid/";
  const QString forbidden = QString::fromLatin1(server.url("/gone"));
  const QString loop = QString::fromLatin1(server.url("/loop"));
  paste({dns, forbidden, loop});
  ASSERT_TRUE(spinUntil(runEnded, 60000));
  EXPECT_EQ(record(dns)["fTitle"], QString::fromUtf8("\u2716 Error - No DNS Records Found"));
  EXPECT_EQ(record(forbidden)["fTitle"], QString::fromUtf8("\u2716 Error 403 - Forbidden"));
  EXPECT_EQ(record(loop)["fTitle"], QString::fromUtf8("\u2716 Error - Too Many Redirects"));
  for (const QString& url : {dns, forbidden, loop}) EXPECT_EQ(record(url)["fProcessed"], "1");
  EXPECT_EQ(Manager::items().Sockets(), 0);
}

namespace {

// Answers that name their redirect's target from the Host line, as nginx's $http_host does,
// and every code that moves a page.
test::HttpReply movingAnswer(const test::HttpRequest& r) {
  if (r.target == "/favicon.ico") return test::HttpReply::Text(404, "none");
  if (r.target == "/built") return test::HttpReply::Redirect(302, "http://" + r.header("Host") + "/landed");
  if (r.target.startsWith("/moved")) return test::HttpReply::Redirect(r.target.mid(6).toInt(), "/to" + r.target.mid(6));
  return test::HttpReply::Text(200, "<html><head><title>At " + r.target + "</title></head></html>");
}

}  // namespace

TEST_F(Retrieval, PagesArriveWhereverTheirServersSendThem) {
  server.setHandler(movingAnswer);
  struct Case {
    QByteArray path;
    QString title;
  } cases[] = {
      {"/built", "At /landed"},   {"/moved301", "At /to301"}, {"/moved302", "At /to302"},
      {"/moved303", "At /to303"}, {"/moved307", "At /to307"}, {"/moved308", "At /to308"},
  };
  QStringList urls;
  for (const Case& c : cases) urls << QString::fromLatin1(server.url(c.path));
  paste(urls);
  ASSERT_TRUE(spinUntil(runEnded, 60000));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto r = record(urls[int(i)]);
    EXPECT_EQ(r["fTitle"], cases[i].title) << cases[i].path.constData();
    EXPECT_EQ(r["fHostname"], "127.0.0.1") << cases[i].path.constData();
  }
  // The Host line names the port, which is not 80.
  for (const test::HttpRequest& q : server.requests())
    EXPECT_EQ(q.header("Host"), "127.0.0.1:" + QByteArray::number(server.port())) << q.target.constData();
}

// Typed addresses and the Locations a server answers reach the server as RFC 3986 writes
// them, as curl sends them; a secure or malformed address never reaches it. A server that sends
// a page to an address with no host ends that page with the look-up's error, as a typed one
// ends, with nothing asked of the user, and gives its place to the pages behind it.
TEST_F(Retrieval, AddressesReachTheServerAsTheyAreWritten) {
  Cache::Maxbookmarks()->Value = 2;
  const QByteArray here = "127.0.0.1:" + QByteArray::number(server.port());
  // What the server sends "/nowhere/N" to, as a Location or as a short page's refresh: each an
  // address with no host.
  const struct {
    bool refresh;
    QByteArray target;
  } nowhere[] = {
      {false, "http:///x"}, {false, "http://:80/"}, {false, "http://@/x"},        {false, "//"},
      {false, "///x"},      {false, "//:80/x"},     {false, "http://u:p@/x"},     {false, "http://?q=1"},
      {false, "http://#f"}, {false, "http://"},     {false, "HTTP:///x"},         {false, "http://[]/x"},
      {true, "http://"},    {true, "http:///x"},    {true, "http://:80/"},        {true, "http://@/x"},
      {true, "http://?q"},  {true, "ftp://"},       {true, "http://[::1g]:80/x"}, {true, "//"},
      {true, "///x"},
  };
  server.setHandler([&](const test::HttpRequest& r) {
    if (r.target == "/favicon.ico") return test::HttpReply::Text(404, "none");
    if (r.target == "/full") return test::HttpReply::Redirect(302, "http://" + here + "?k=L1");
    if (r.target == "/relative") return test::HttpReply::Redirect(302, "//" + here + "?k=L2");
    if (r.target == "/refreshed") {
      test::HttpReply reply = test::HttpReply::Text(
          200, "<html><head><meta http-equiv=\"Refresh\" content=\"0; URL=//" + here + "?k=R2\"></head></html>");
      reply.contentLength = false;
      return reply;
    }
    if (r.target == "/secure") return test::HttpReply::Redirect(302, "https://" + here + "/landed");
    if (r.target == "/bracketed") return test::HttpReply::Redirect(302, "http://[::1g]:" + here.mid(10) + "/landed");
    if (r.target.startsWith("/nowhere/")) {
      const auto& to = nowhere[r.target.mid(9).toInt()];
      if (!to.refresh) return test::HttpReply::Redirect(302, to.target);
      test::HttpReply reply = test::HttpReply::Text(
          200, "<html><head><meta http-equiv=\"Refresh\" content=\"0; URL=" + to.target + "\"></head></html>");
      reply.contentLength = false;
      return reply;
    }
    return test::HttpReply::Text(200, "<html><head><title>At " + r.target + "</title></head></html>");
  });
  const QString sslError = QString::fromUtf8("\u2716 Error - SSL Required (Not Supported yet)");
  const QString dnsError = QString::fromUtf8("\u2716 Error - No DNS Records Found");
  struct Case {
    QByteArray address;  // HERE stands for the server's address and port
    QByteArray line;     // the request line the server receives last for it; none when empty
    QString title;
  } cases[] = {
      {"http://HERE?k=1", "GET /?k=1 HTTP/1.0", "At /?k=1"},
      {"http://HERE?k=2/x", "GET /?k=2/x HTTP/1.0", "At /?k=2/x"},
      {"http://HERE#top", "GET / HTTP/1.0", "At /"},
      {"http://HERE/full", "GET /?k=L1 HTTP/1.0", "At /?k=L1"},
      {"http://HERE/relative", "GET /?k=L2 HTTP/1.0", "At /?k=L2"},
      {"http://HERE/refreshed", "GET /?k=R2 HTTP/1.0", "At /?k=R2"},
      {"https://HERE/plain?secret=1", "", sslError},
      {"http://HERE/secure", "GET /secure HTTP/1.0", sslError},
      {"http://[::1g]:8080/typed", "", dnsError},
      {"http://HERE/bracketed", "GET /bracketed HTTP/1.0", dnsError},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (std::size_t i = 0; i < std::size(nowhere); ++i) {
    const QByteArray path = "/nowhere/" + QByteArray::number(qsizetype(i));
    all.push_back({"http://HERE" + path, "GET " + path + " HTTP/1.0", dnsError});
  }
  // Reached only once the pages sent nowhere before it have given back their places: the run
  // has two.
  all.push_back({"http://HERE/behind", "GET /behind HTTP/1.0", "At /behind"});
  QStringList urls;
  for (const Case& c : all) urls << QString::fromLatin1(QByteArray(c.address).replace("HERE", here));
  paste(urls);
  ASSERT_TRUE(spinUntil(runEnded, 60000));
  QList<QByteArray> lines;
  for (const test::HttpRequest& q : server.requests()) lines << q.raw.left(q.raw.indexOf("\r\n"));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Case& c = all[i];
    const std::size_t sent = i - std::size(cases);
    const QByteArray to = sent < std::size(nowhere) ? " sent to " + nowhere[sent].target : QByteArray();
    EXPECT_EQ(record(urls[int(i)])["fTitle"], c.title) << c.address.constData() << to.constData();
    if (!c.line.isEmpty()) {
      EXPECT_TRUE(lines.contains(c.line)) << c.address.constData();
    }
  }
  // Nothing of the secure and the malformed addresses was asked.
  for (const QByteArray& line : lines) {
    EXPECT_FALSE(line.contains("secret") || line.contains("landed") || line.contains("typed")) << line.constData();
  }
  // The server's answer is not the user's mistake: nothing was asked or shown.
  EXPECT_EQ(answers.texts(), QStringList());
  EXPECT_EQ(Manager::items().Sockets(), 0);
}

TEST_F(Retrieval, AnIPv6HostInBracketsIsReachedWithoutALookUp) {
  test::HttpServer v6{QHostAddress(QHostAddress::LocalHostIPv6)};
  if (!v6.listening()) GTEST_SKIP() << "this machine has no ::1";
  v6.setHandler(movingAnswer);
  const QString page = QString::fromLatin1(v6.url("/page"));
  const QString built = QString::fromLatin1(v6.url("/built"));
  ASSERT_TRUE(page.startsWith("http://[::1]:"));
  paste({page, built});
  ASSERT_TRUE(spinUntil(runEnded, 60000));
  const struct {
    QString url;
    QString title;
  } cases[] = {{page, "At /page"}, {built, "At /landed"}};
  for (const auto& c : cases) {
    const auto r = record(c.url);
    EXPECT_EQ(r["fTitle"], c.title) << c.url.toStdString();
    EXPECT_EQ(r["fHostname"], "::1") << c.url.toStdString();
    EXPECT_EQ(r["fIPAddress"], "::1") << c.url.toStdString();
  }
  for (const test::HttpRequest& q : v6.requests())
    EXPECT_EQ(q.header("Host"), "[::1]:" + QByteArray::number(v6.port())) << q.target.constData();
}

TEST_F(Retrieval, LocalhostReachesAServerThatListensOnIPv6Only) {
  test::HttpServer v6{QHostAddress(QHostAddress::LocalHostIPv6)};
  if (!v6.listening()) GTEST_SKIP() << "this machine has no ::1";
  const QList<QHostAddress> addresses = QHostInfo::fromName("localhost").addresses();
  if (!addresses.contains(QHostAddress(QHostAddress::LocalHostIPv6)) ||
      !addresses.contains(QHostAddress(QHostAddress::LocalHost)))
    GTEST_SKIP() << "this machine's \"localhost\" is not both 127.0.0.1 and ::1";
  // Nothing listens on 127.0.0.1 at the port, which the look-up gives first.
  QTcpServer taken;
  if (!taken.listen(QHostAddress::LocalHost, v6.port())) GTEST_SKIP() << "the port is in use on 127.0.0.1";
  taken.close();
  v6.setHandler(movingAnswer);
  const QString url = QString("http://localhost:%1/page").arg(v6.port());
  paste({url});
  ASSERT_TRUE(spinUntil(runEnded, 60000));
  const auto r = record(url);
  EXPECT_EQ(r["fTitle"], "At /page");
  EXPECT_EQ(r["fHostname"], "localhost");
  EXPECT_EQ(r["fIPAddress"], "::1");
}

TEST_F(Retrieval, DeletingRowsMidBatchStillEndsTheRun) {
  Cache::Maxbookmarks()->Value = 2;
  test::HttpReply stall;
  stall.stall = true;
  server.setHandler([&](const test::HttpRequest&) { return stall; });
  QStringList urls;
  for (int i = 0; i < 6; ++i) urls << QString::fromLatin1(server.url("/s" + QByteArray::number(i)));
  paste(urls);
  ASSERT_TRUE(server.waitForRequests(2));
  ASSERT_TRUE(spinUntil([] { return test::view().Bookmarks->rowCount() == 6; }));
  RowStore* list = test::view().Bookmarks;
  for (int r = 0; r < list->rowCount(); ++r) list->setRowSelected(r, true);
  Dataflow::DeleteMark(-1);
  EXPECT_EQ(list->rowCount(), 0);
  ASSERT_TRUE(spinUntil([] { return Manager::items().Toprocess() == 0 && !test::view().StatusShown; }));
  EXPECT_EQ(Manager::items().Sockets(), 0);
  // Deleted in flight or while queued, none of them is held any more.
  ASSERT_TRUE(spinUntil([] { return Manager::items().ItemsHeld() == 0 && Manager::items().QueueHeld() == 0; }));
  // The queued ones were never started.
  QCoreApplication::processEvents();
  EXPECT_LE(server.connections(), 2);
}

TEST_F(Retrieval, AConnectionLimitBelowOneCountsAsOne) {
  bool stalling = true;
  server.setHandler([&](const test::HttpRequest& r) {
    if (r.target == "/favicon.ico") return test::HttpReply::Text(404, "none");
    test::HttpReply reply = test::HttpReply::Text(200, page(1));
    reply.stall = stalling;
    return reply;
  });
  for (const char* limit : {"0", "-3"}) {
    Cache::Maxbookmarks()->Value = QString(limit);
    stalling = true;
    const int before = int(server.requests().size());
    paste({QString::fromLatin1(server.url("/a")), QString::fromLatin1(server.url("/b"))});
    ASSERT_TRUE(server.waitForRequests(before + 1)) << "limit " << limit;
    QTest::qWait(300);
    EXPECT_EQ(Manager::items().Sockets(), 1) << "limit " << limit;
    EXPECT_EQ(int(server.requests().size()), before + 1) << "limit " << limit;
    // The stalled fetch is tried again and answered; the second item follows it.
    stalling = false;
    server.closeAll();
    ASSERT_TRUE(spinUntil(runEnded)) << "limit " << limit;
    // The favicons' fetches, which end after the records, ask the server nothing more.
    ASSERT_TRUE(spinUntil([] { return Manager::items().ItemsHeld() == 0; })) << "limit " << limit;
  }
}

TEST_F(Retrieval, DeletingAnItemInFlightTakesItOutOfTheCount) {
  Cache::Maxbookmarks()->Value = 1;
  test::HttpReply stall;
  stall.stall = true;
  server.setHandler([&](const test::HttpRequest&) { return stall; });
  paste({QString::fromLatin1(server.url("/a")), QString::fromLatin1(server.url("/b")),
         QString::fromLatin1(server.url("/c"))});
  ASSERT_TRUE(server.waitForRequests(1));
  ASSERT_EQ(test::view().Bookmarks->rowCount(), 3);
  RowStore* list = test::view().Bookmarks;
  list->setListIndex(0);  // the item in flight
  Dataflow::DeleteMark(-1);
  EXPECT_EQ(test::view().StatusText, "Retrieved 0 of 2");
  EXPECT_EQ(Manager::items().Toprocess(), 2);
  EXPECT_EQ(Manager::items().Current(), 0);
  // Its place went back: the next item starts.
  ASSERT_TRUE(server.waitForRequests(2));
  EXPECT_EQ(Manager::items().Sockets(), 1);
}

TEST_F(Retrieval, ALongListIsFetchedWhileItIsStillTakenIn) {
  Cache::Maxbookmarks()->Value = 2;
  test::HttpReply stall;
  stall.stall = true;
  server.setHandler([&](const test::HttpRequest&) { return stall; });
  QStringList urls;
  for (int i = 0; i < 20000; ++i) urls << QString::fromLatin1(server.url("/p" + QByteArray::number(i)));
  // Seen right after each admission pass: admitted means its fetch has begun (its host
  // look-up is under way).
  bool admittedEarly = false;
  QObject::connect(test::engineTimer("Submitter"), &QTimer::timeout, [&] {
    if (Manager::items().Sockets() > 0 && Manager::items().Distributing()) admittedEarly = true;
  });
  paste(urls);
  ASSERT_TRUE(spinUntil([&] { return !Manager::items().Distributing() && Manager::items().Count() == 19999; }, 60000));
  EXPECT_TRUE(admittedEarly) << "nothing was fetched before the whole list was in";
  ASSERT_TRUE(server.waitForRequests(1));
  // Only admitted shelves have sockets; the queue holds none.
  int made = 0;
  for (auto* socket : test::pages().NetSockets()) made += socket ? 1 : 0;
  EXPECT_EQ(made, Manager::items().Done() + 1);
  EXPECT_LE(made, 10);
}
