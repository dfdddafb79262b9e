// The HTTP client against a real local server: requests, answers, limits and redirects.
#include "app/EngineRun.h"
#include "platform/Sanitizer.h"
#include "retrieval/DNSLookup.h"
#include "retrieval/PageEngine.h"
#include "tests/retrieval/HttpFixture.h"
#include "tests/retrieval/TickWatch.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/EngineProgram.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QTcpServer>

#include <cstdlib>

using namespace zol;
using namespace zol::test;

namespace {

const QString kX = QString::fromUtf8("\u2716 ");

QByteArray requestLine(const HttpRequest& r) { return r.raw.left(r.raw.indexOf("\r\n")); }

}  // namespace

using Fetching = FetchingIn<EngineProgram, PromptAnswerer>;

TEST_F(Fetching, RequestIsWrittenByteForByte) {
  struct Case {
    const char* location;
    bool userAgent;
    QByteArray expected;
  } cases[] = {
      {"/a/b?x=1", true,
       "GET /a/b?x=1 HTTP/1.0\r\nAccept: */*\r\nAccept-Language: en\r\n"
       "User-Agent: Zol Tarnquill/0.4 (Macintosh; N; Mac OS X)\r\nAccept-Encoding: gzip, deflate\r\n"
       "Cookie: \r\nConnection: keep-alive\r\n"
       "Host: www.example.org\r\n\r\n"},
      {"", true,
       "GET / HTTP/1.0\r\nAccept: */*\r\nAccept-Language: en\r\n"
       "User-Agent: Zol Tarnquill/0.4 (Macintosh; N; Mac OS X)\r\nAccept-Encoding: gzip, deflate\r\n"
       "Cookie: \r\nConnection: keep-alive\r\n"
       "Host: www.example.org\r\n\r\n"},
      {"/", false,
       "GET / HTTP/1.0\r\nAccept: */*\r\nAccept-Language: en\r\nAccept-Encoding: gzip, deflate\r\n"
       "Cookie: \r\nConnection: keep-alive\r\n"
       "Host: www.example.org\r\n\r\n"},
  };
  server.setHandler([](const HttpRequest&) { return page("T"); });
  for (const Case& c : cases) {
    (*Cache::Masterprefs()->Find("QVSendUserAgentString"))->Value = c.userAgent ? "True" : "False";
    NetSocket* s = shelf(c.location);  // made after the preference changed: it rebuilds the texts
    s->Hostname = "www.example.org";
    Reports r(s);
    s->Aquire();
    ASSERT_TRUE(r.wait()) << c.location;
    // The server's port is not 80, so the Host line names it.
    QByteArray expected = c.expected;
    expected.replace("Host: www.example.org\r\n",
                     "Host: www.example.org:" + QByteArray::number(server.port()) + "\r\n");
    EXPECT_EQ(server.requests().last().raw, expected);
  }
}

// What a preference, a record or a cookie holds stays inside its own header line, in the page's
// request and in the favicon's: no CR, LF or NUL of it reaches the server, each request ends at
// its one blank line, and its Host is there and right.
TEST_F(Fetching, NoValueBecomesAHeaderLineOfItsOwn) {
  useGenericFavicons(false);
  const QString plainAgent = "Zol Tarnquill/0.4 (Macintosh; N; Mac OS X)";
  struct Case {
    const char* name;
    QString agent;         // the user-agent preference
    QByteArray path;       // the path of the record's address
    QByteArray cookie;     // the value of a cookie set by a redirect on the way, when not empty
    QByteArray agentLine;  // the User-Agent value the server reads
    QByteArray pathLine;   // the page's request line
  } cases[] = {
      {"agent with LF", "Agent/1\nX-Injected: yes", "/", "", "Agent/1X-Injected: yes", "GET / HTTP/1.0"},
      {"agent with CR LF", "Agent/1\r\nX-Injected: yes", "/", "", "Agent/1X-Injected: yes", "GET / HTTP/1.0"},
      {"agent with CR", "Agent/1\rX-Injected: yes", "/", "", "Agent/1X-Injected: yes", "GET / HTTP/1.0"},
      {"agent with NUL", QString::fromUtf8("Agent/1\0X-Injected: yes", 23), "/", "", "Agent/1X-Injected: yes",
       "GET / HTTP/1.0"},
      {"agent ending in line breaks", "Agent/1\r\n\r\n", "/", "", "Agent/1", "GET / HTTP/1.0"},
      {"address with a line break", plainAgent, "/p\r\nX-Injected: yes", "", plainAgent.toUtf8(),
       "GET /p%0D%0AX-Injected:%20yes HTTP/1.0"},
      {"cookie with LF", plainAgent, "/c", "a=1\nX-Injected: yes", plainAgent.toUtf8(), "GET / HTTP/1.0"},
      {"cookie with CR", plainAgent, "/c", "a=1\rX-Injected: yes", plainAgent.toUtf8(), "GET / HTTP/1.0"},
      {"cookie with NUL", plainAgent, "/c", QByteArray("a=1\0X-Injected: yes", 20), plainAgent.toUtf8(),
       "GET / HTTP/1.0"},
  };
  const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (*Cache::Masterprefs()->Find("QVUserAgentString"))->Value = c.agent;
    server.setHandler([&](const HttpRequest& q) {
      if (q.target == "/c") {
        return HttpReply::Raw("HTTP/1.0 302 Found\r\nSet-Cookie: " + c.cookie +
                              "\r\nLocation: /\r\nContent-Length: 0\r\n\r\n");
      }
      if (q.target == "/favicon.ico") return HttpReply::Text(404, "none");
      return page("T");
    });
    const qsizetype before = server.requests().size();
    NetSocket* s = shelf(c.path);  // made after the preference changed: it rebuilds the texts
    Reports pageReports(s);
    Reports faviconReports(favicon(s->Shelf));
    s->Aquire();
    ASSERT_TRUE(pageReports.wait());
    ASSERT_TRUE(faviconReports.wait());
    // The page (after the redirect that sets the cookie), then its favicon: each one request.
    const QList<HttpRequest> got = server.requests().mid(before);
    ASSERT_EQ(got.size(), c.cookie.isEmpty() ? 2 : 3);
    EXPECT_EQ(requestLine(got[got.size() - 2]), c.pathLine);
    EXPECT_EQ(requestLine(got.last()), "GET /favicon.ico HTTP/1.0");
    for (const HttpRequest& r : got) {
      SCOPED_TRACE(r.raw.toStdString());
      EXPECT_EQ(r.raw.indexOf("\r\n\r\n"), r.raw.size() - 4);
      EXPECT_EQ(faultyLines(r), QStringList());
      EXPECT_EQ(r.header("Host"), host);
      EXPECT_EQ(r.header("User-Agent"), c.agentLine);
      EXPECT_EQ(r.header("Cookie"), "");
    }
  }
}

TEST_F(Fetching, AnswersEndAsTheirStatusSays) {
  struct Case {
    QByteArray status;
    const char* title;
    int code;
    QString expected;
  } cases[] = {
      {"HTTP/1.0 200 OK", "Hello", 0, "Hello"},
      {"HTTP/1.1 206 Partial Content", "Part", 0, "Part"},
      {"HTTP/1.0 404 Not Found", "404 Not Found", 0, kX + "Error 404 - File Not Found"},
      {"HTTP/1.0 404 Not Found", "Nothing here", 0, "Nothing here"},
      {"HTTP/1.0 305 Use Proxy", "x", 999, kX + "Unknown Error"},
      {"HTTP/1.0 500 Internal Server Error", "x", 500, kX + "Error 500 - Internal Server Error"},
      {"HTTP/1.0 403 Forbidden", "x", 403, kX + "Error 403 - Forbidden"},
      {"HTTP/1.0 503 Service Unavailable", "x", 503, kX + "Error 503 - Service Unavailable"},
  };
  for (const Case& c : cases) {
    const QByteArray body = QByteArray("<html><head><title>") + c.title + "</title></head><body></body></html>";
    server.setHandler([&](const HttpRequest&) {
      return HttpReply::Raw(c.status + "\r\nServer: Test/1\r\nContent-Length: " + QByteArray::number(body.size()) +
                            "\r\n\r\n" + body);
    });
    NetSocket* s = shelf("/p");
    Reports r(s);
    s->Aquire();
    ASSERT_TRUE(r.wait()) << c.status.constData();
    EXPECT_EQ(r.last().code, c.code) << c.status.constData();
    EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, c.expected) << c.status.constData();
    EXPECT_EQ(Manager::items().Find(s->Shelf)->IP, "127.0.0.1");
    EXPECT_EQ(Manager::items().Find(s->Shelf)->Domain, "0.1");
    // A failed fetch reports no text, and so stores no header values.
    EXPECT_EQ(Manager::items().Find(s->Shelf)->Server, c.code == 0 ? "Test/1" : "") << c.status.constData();
  }
}

TEST_F(Fetching, PageEndsAtItsHeadEndWhereverTheReadsSplitIt) {
  const QByteArray head = "<html><head><title>Early</title></head>";
  const QByteArray html = head + "<body>" + QByteArray(2000, 'b') + "</body></html>";
  const QByteArray answer = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + html;
  const qsizetype split = answer.indexOf("</head>") + 4;  // "</he" | "ad>"
  struct Case {
    const char* name;
    int chunk;
  } cases[] = {{"head end in one read", int(answer.indexOf("</head>") + 7)}, {"head end split across reads", int(split)}};
  for (const Case& c : cases) {
    // The rest would come only much later, and the connection stays open.
    server.setHandler([&](const HttpRequest&) {
      HttpReply reply = HttpReply::Raw(answer);
      reply.chunkSize = c.chunk;
      reply.chunkDelayMs = c.chunk == split ? 200 : 4000;
      reply.keepAlive = true;
      return reply;
    });
    NetSocket* s = shelf("/");
    Reports r(s);
    s->Aquire();
    ASSERT_TRUE(r.wait()) << c.name;
    const Report& got = r.last();
    EXPECT_EQ(got.code, 0) << c.name;
    ASSERT_GT(got.headEnd, 0) << c.name;
    EXPECT_EQ(got.source.mid(got.headEnd - 7, 7), "</head>") << c.name;
    // Handed over before the rest of the page came.
    EXPECT_FALSE(got.source.endsWith("</html>")) << c.name;
    EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, "Early") << c.name;
    server.closeAll();
  }
}

TEST_F(Fetching, PageWithoutHeadEndEndsAtItsLengthOrItsClose) {
  const QByteArray html = "<html><title>No head end</title><body>" + QByteArray(500, 'b') + "</body></html>";
  // With a length, the page ends there although the connection stays open; the headers and
  // the body come in separate reads.
  server.setHandler([&](const HttpRequest&) {
    HttpReply reply = HttpReply::Text(200, html);
    reply.keepAlive = true;
    reply.chunkSize = 60;
    reply.chunkDelayMs = 20;
    return reply;
  });
  NetSocket* s = shelf("/");
  Reports r(s);
  s->Aquire();
  ASSERT_TRUE(r.wait());
  EXPECT_EQ(r.last().code, 0);
  EXPECT_TRUE(r.last().source.endsWith(html));
  EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, "No head end");

  // Without a length: at the server's close, with head end 0.
  server.setHandler([&](const HttpRequest&) {
    HttpReply reply = HttpReply::Text(200, html);
    reply.contentLength = false;
    return reply;
  });
  NetSocket* t = shelf("/");
  Reports r2(t);
  t->Aquire();
  ASSERT_TRUE(r2.wait());
  EXPECT_EQ(r2.last().code, 0);
  EXPECT_EQ(r2.last().headEnd, 0);
  EXPECT_TRUE(r2.last().source.endsWith(html));
  EXPECT_EQ(Manager::items().Find(t->Shelf)->Title, "No head end");

  // Content-Length 0: handed over at its first read.
  server.setHandler([&](const HttpRequest&) {
    HttpReply reply = HttpReply::Text(200, "");
    reply.keepAlive = true;
    return reply;
  });
  NetSocket* u = shelf("/");
  Reports r3(u);
  u->Aquire();
  ASSERT_TRUE(r3.wait());
  EXPECT_EQ(r3.last().code, 0);
  EXPECT_EQ(Manager::items().Find(u->Shelf)->Title, "Untitled");
}

TEST_F(Fetching, ASizeLimitEndsPagesThatDoNotEnd) {
  const QByteArray big = "<html><body>" + QByteArray(10 * 1024 * 1024, 'z');
  struct Case {
    const char* name;
    qint64 cutoff;
    bool length;
  } cases[] = {{"with the preference's limit", 65536, true},
               {"without a length", 65536, false},
               {"with the initial limit of 10 MB", 10485760, true}};
  for (const Case& c : cases) {
    server.setHandler([&](const HttpRequest&) {
      HttpReply reply = HttpReply::Text(200, big + (c.cutoff > 65536 ? QByteArray(100, 'z') : QByteArray()));
      reply.contentLength = c.length;
      return reply;
    });
    NetSocket* s = shelf("/");
    s->Cutoff = c.cutoff;
    Reports r(s);
    s->Aquire();
    ASSERT_TRUE(r.wait()) << c.name;
    EXPECT_EQ(r.last().code, 1102) << c.name;
    EXPECT_TRUE(r.last().source.isEmpty());
    EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, kX + "Error - HTML Size Limit Exceeded") << c.name;
    settle(50);
    EXPECT_EQ(r.list.size(), 1u) << c.name;
  }
}

TEST_F(Fetching, AFetchThatStallsEndsAtItsTimeLimit) {
  struct Case {
    const char* name;
    HttpReply reply;
  } cases[3];
  cases[0].name = "accepts and never answers";
  cases[0].reply.stall = true;
  cases[1].name = "drips a page that never ends";
  cases[1].reply = HttpReply::Text(200, "<html><body>" + QByteArray(100000, 'd'));
  cases[1].reply.contentLength = false;
  cases[1].reply.chunkSize = 1;
  cases[1].reply.chunkDelayMs = 20;
  cases[2].name = "sends half its header block";
  cases[2].reply = HttpReply::Raw("HTTP/1.0 302 Found\r\nLocation: /x\r\n");
  cases[2].reply.keepAlive = true;
  for (const Case& c : cases) {
    server.setHandler([&](const HttpRequest&) { return c.reply; });
    NetSocket* s = shelf("/");
    s->Maxtime = 0.4;
    Reports r(s);
    QElapsedTimer t;
    t.start();
    s->Aquire();
    ASSERT_TRUE(r.wait()) << c.name;
    EXPECT_GE(t.elapsed(), 350) << c.name;
    // The limit is the program's own, not an answer of the server's.
    EXPECT_EQ(r.last().code, 1101) << c.name;
    EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, kX + "Error - Retrieval Failed") << c.name;
    settle(100);
    EXPECT_EQ(r.list.size(), 1u) << c.name;
    server.closeAll();
  }
}

TEST_F(Fetching, AnAnswerCutOffBeforeItsLineEndIsJudgedAtOnce) {
  server.route("/next", page("Next"));
  struct Case {
    const char* name;
    QByteArray raw;
    int code;
    QString title;
  } cases[] = {
      {"a status line without its end", "HTTP/1.0 200 OK", 0, "Untitled"},
      {"a page whose headers never end", "HTTP/1.0 200 OK\r\nServer: Cut/1\r\nContent-Ty", 0, "Untitled"},
      {"another service's banner", "SSH-2.0-OpenSSH_9.2", 999, kX + "Unknown Error"},
      {"a refusal without its end", "HTTP/1.0 403 Forbidden", 403, kX + "Error 403 - Forbidden"},
      {"a redirect whose header block is cut off", "HTTP/1.0 302 Found\r\nLocation: /next\r\nSet-Coo", 0, "Next"},
  };
  for (const Case& c : cases) {
    server.route("/cut", HttpReply::Raw(c.raw));
    NetSocket* s = shelf("/cut");
    Reports r(s);
    s->Aquire();
    ASSERT_TRUE(r.wait()) << c.name;
    // Judged when the connection closed: the fetch's time limit would end it as 1101.
    EXPECT_EQ(r.last().code, c.code) << c.name;
    EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, c.title) << c.name;
    settle(100);
    EXPECT_EQ(r.list.size(), 1u) << c.name;
  }
}

TEST_F(Fetching, AConnectionLostMidAnswerHandsOverWhatCame) {
  const QByteArray answer = "HTTP/1.0 200 OK\r\n\r\n<html><head><title>Partial</title><meta name=\"x\"";
  server.setHandler([&](const HttpRequest&) {
    HttpReply reply = HttpReply::Raw(answer + QByteArray(5000, ' '));
    reply.chunkSize = int(answer.size());
    reply.chunkDelayMs = 100;
    reply.closeAfter = answer.size() + 10;
    reply.reset = true;
    return reply;
  });
  NetSocket* s = shelf("/");
  Reports r(s);
  s->Aquire();
  ASSERT_TRUE(r.wait());
  EXPECT_EQ(r.last().code, 0);
  EXPECT_EQ(r.last().headEnd, 0);
  EXPECT_TRUE(r.last().source.startsWith(answer));
  EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, "Partial");
}

TEST_F(Fetching, AConnectionClosedBeforeAnyAnswerIsRetriedWithinTheBudget) {
  for (bool reset : {false, true}) {
    server.setHandler([&](const HttpRequest&) {
      HttpReply reply;
      reply.closeAfter = 0;
      reply.reset = reset;
      return reply;
    });
    const int before = int(server.requests().size());
    NetSocket* s = shelf("/");
    s->Maxred = 2;
    Reports r(s);
    s->Aquire();
    ASSERT_TRUE(r.wait());
    EXPECT_EQ(r.last().code, 1105);
    // Three requests in the first pass, Maxred + 1 in the second.
    EXPECT_EQ(server.requests().size() - before, 3 + 2 + 1) << "reset " << reset;
  }
}

TEST_F(Fetching, ARefusedConnectionIsAnErrorNotARetry) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();
  useGenericFavicons(false);
  NetSocket* s = shelf("/");
  s->Port = port;
  Reports r(s);
  Reports fav(favicon(s->Shelf));
  s->Aquire();
  ASSERT_TRUE(r.wait());
  settle();
  ASSERT_EQ(r.list.size(), 1u);
  EXPECT_EQ(r.last().code, 22);
  EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, kX + "Error - Server Not Responding");
  // It never connected, so no favicon is fetched.
  EXPECT_FALSE(s->Responded);
  EXPECT_TRUE(fav.list.empty());
}

TEST_F(Fetching, ItemsThatAreNotFetched) {
  NetSocket* gone = shelf("/");
  Manager::items().Find(gone->Shelf)->Deleted = true;
  Reports r1(gone);
  gone->Aquire();
  NetSocket* download = shelf("/file.zip");
  download->Downloader = true;
  Reports r2(download);
  download->Aquire();
  settle();
  EXPECT_EQ(server.connections(), 0);
  EXPECT_TRUE(r1.list.empty());
  EXPECT_TRUE(r2.list.empty());
}

// ---- Redirects ----

TEST_F(Fetching, RedirectLoopsEndWithTooManyRedirects) {
  // Every code that moves a page is followed, and counts against the one budget.
  for (const int code : {301, 302, 303, 307, 308}) {
    server.setHandler([code](const HttpRequest&) { return HttpReply::Redirect(code, "/again"); });
    const qsizetype before = server.requests().size();
    NetSocket* s = shelf("/again");
    Reports r(s);
    s->Aquire();
    ASSERT_TRUE(r.wait()) << code;
    EXPECT_EQ(r.last().code, 1105) << code;
    EXPECT_EQ(server.requests().size() - before, 14) << code;  // Maxred 10 + 4
    EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, kX + "Error - Too Many Redirects") << code;
  }
}

TEST_F(Fetching, EveryCodeThatMovesAPageBringsItsTarget) {
  struct Case {
    int code;
    QByteArray location;  // "HOST" stands for the Host line the request carried
  } cases[] = {
      {301, "/to"},
      {302, "/to"},
      {303, "/to"},
      {307, "/to"},
      {308, "/to"},
      {302, "http://HOST/to"},
      {303, "http://HOST/to"},
      {307, "to"},
      {308, "http://HOST/to"},
  };
  for (const Case& c : cases) {
    server.setHandler([&](const HttpRequest& q) {
      if (q.target == "/to") return page("Target");
      QByteArray location = c.location;
      return HttpReply::Redirect(c.code, location.replace("HOST", q.header("Host")));
    });
    NetSocket* s = shelf("/from");
    Reports r(s);
    s->Aquire();
    ASSERT_TRUE(r.wait()) << c.code << " " << c.location.constData();
    EXPECT_EQ(r.last().code, 0) << c.code << " " << c.location.constData();
    EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, "Target") << c.code << " " << c.location.constData();
    EXPECT_EQ(server.requests().last().method, "GET");
    EXPECT_TRUE(test::pages().Relookups().empty());
  }
}

TEST_F(Fetching, ARefusedAddressGivesWayToTheLookUpsNextOne) {
  HttpServer v6{QHostAddress(QHostAddress::LocalHostIPv6)};
  if (!v6.listening()) GTEST_SKIP() << "this machine has no ::1";
  v6.setHandler([](const HttpRequest&) { return page("Over IPv6"); });
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 refused = closed.serverPort();
  closed.close();
  // A resolver's answer as for a "localhost" that is both 127.0.0.1 and ::1.
  struct Answering : DNSLookup1 {
    using HostLookup::Answered;
  };
  struct Case {
    const char* name;
    quint16 port;
    QList<QHostAddress> addresses;
    int code;
    QString title;
    QString ip;
  } cases[] = {
      {"the second address answers", 0, {QHostAddress("127.0.0.1"), QHostAddress("::1")}, 0, "Over IPv6", "::1"},
      {"no address answers",
       refused,
       {QHostAddress("127.0.0.1"), QHostAddress("::1")},
       22,
       kX + "Error - Server Not Responding",
       "::1"},
      {"one address that does not answer",
       refused,
       {QHostAddress("::1")},
       22,
       kX + "Error - Server Not Responding",
       "::1"},
  };
  for (const Case& c : cases) {
    const quint16 port = c.port ? c.port : v6.port();
    // Nothing listens on 127.0.0.1 at the ::1 server's port.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, port)) GTEST_SKIP() << "the port is in use on 127.0.0.1";
    probe.close();
    NetSocket* s = shelf("/page", &v6);
    s->Port = port;
    s->Hostname = "localhost";
    Reports r(s);
    Answering lookup;
    lookup.Shelf = s->Shelf;
    QObject::connect(&lookup, &DNSLookup1::GotAddress, &lookup, [&lookup](const QString& a, int index, int count) {
      test::pages().NSLookup_GotAddress(&lookup, a, index, count);
    });
    QHostInfo info;
    info.setAddresses(c.addresses);
    lookup.Answered(info);
    ASSERT_TRUE(r.wait()) << c.name;
    settle(100);
    EXPECT_EQ(r.list.size(), 1u) << c.name;
    EXPECT_EQ(r.last().code, c.code) << c.name;
    EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, c.title) << c.name;
    EXPECT_EQ(Manager::items().Find(s->Shelf)->IP, c.ip) << c.name;
  }
  ASSERT_EQ(v6.requests().size(), 1);
  EXPECT_EQ(v6.requests().first().header("Host"), "localhost:" + QByteArray::number(v6.port()));
}

TEST_F(Fetching, KeepAliveRedirectsUseTheSameConnectionInTheFirstPassOnly) {
  server.setHandler([&](const HttpRequest& q) {
    if (q.target == "/end") return page("End");
    HttpReply reply = HttpReply::Redirect(302, "/r" + QByteArray::number(server.requests().size()));
    reply.keepAlive = q.target != "/closing";
    if (q.target == "/r3") reply.headers[0].second = "/closing";
    if (q.target == "/closing") reply.headers[0].second = "/r5";
    if (q.target == "/r6") reply.headers[0].second = "/end";
    return reply;
  });
  NetSocket* s = shelf("/r0");
  Reports r(s);
  s->Aquire();
  ASSERT_TRUE(r.wait());
  EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, "End");
  QList<int> conns;
  for (const HttpRequest& q : server.requests()) conns << q.connection;
  // The first pass keeps the connection the server offers to keep (the request that opens the
  // second pass still goes on it); the second pass opens one for every request.
  EXPECT_EQ(targets(), (QList<QByteArray>{"/r0", "/r1", "/r2", "/r3", "/closing", "/r5", "/r6", "/end"}));
  EXPECT_EQ(conns, (QList<int>{1, 1, 1, 1, 2, 3, 4, 5}));
}

TEST_F(Fetching, LocationValuesBecomeSafeRequestPaths) {
  struct Case {
    const char* from;
    QByteArray location;
    QByteArray line;
  } cases[] = {
      {"/dir/page.html?x=1", "next.html", "GET /dir/next.html HTTP/1.0"},
      {"/a", "/with space", "GET /with%20space HTTP/1.0"},
      {"/a", "/x\nX-Injected: 1", "GET /x%0AX-Injected:%201 HTTP/1.0"},
      {"/a", "/x\rY: 2", "GET /x%0DY:%202 HTTP/1.0"},
  };
  for (const Case& c : cases) {
    server.setHandler([&](const HttpRequest& q) {
      if (q.target == c.from)
        return HttpReply::Raw("HTTP/1.0 302 Found\r\nLocation: " + c.location + "\r\nContent-Length: 0\r\n\r\n");
      return page("There");
    });
    const int before = int(server.requests().size());
    NetSocket* s = shelf(c.from);
    Reports r(s);
    s->Aquire();
    ASSERT_TRUE(r.wait()) << c.location.constData();
    ASSERT_EQ(server.requests().size(), before + 2);
    const HttpRequest& second = server.requests().last();
    EXPECT_EQ(requestLine(second), c.line);
    EXPECT_FALSE(second.hasHeader("X-Injected"));
    EXPECT_FALSE(second.hasHeader("Y"));
    EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, "There");
  }
}

TEST_F(Fetching, ALocationIsAReferenceResolvedAgainstTheAddressAsked) {
  HttpServer other;
  const QByteArray otherPort = QByteArray::number(other.port());
  other.setHandler([](const HttpRequest&) { return page("Elsewhere"); });
  struct Case {
    const char* from;
    QByteArray location;  // the header line's text after "Location:", as sent
    QByteArray line;      // the request line that follows
    bool elsewhere;       // the request goes to the other port
  } cases[] = {
      {"/q/page?p=1", " ?p=2", "GET /q/page?p=2 HTTP/1.0", false},
      {"/q/page?p=1", " #top", "GET /q/page?p=1 HTTP/1.0", false},
      {"/a/b", "/x", "GET /x HTTP/1.0", false},
      {"/a/b", "  /x \t", "GET /x HTTP/1.0", false},
      {"/a/b/c", " ../d/./e?f=1#part", "GET /a/d/e?f=1 HTTP/1.0", false},
      {"/a/b", " /x#part", "GET /x HTTP/1.0", false},
      {"/a/b", " http://127.0.0.1:PORT/c/../d", "GET /d HTTP/1.0", true},
      {"/a/b", " //127.0.0.1:PORT/there?x", "GET /there?x HTTP/1.0", true},
      // A byte above 127 goes as that byte, escaped, whatever encoding it may be part of.
      {"/a/b", " /caf\xe9", "GET /caf%E9 HTTP/1.0", false},
      {"/a/b", " /caf\xc3\xa9", "GET /caf%C3%A9 HTTP/1.0", false},
      // Headers whose names only end like it are other headers.
      {"/a/b", " /x\r\nX-Location: /wrong\r\nContent-Location: /wrong", "GET /x HTTP/1.0", false},
  };
  for (const Case& c : cases) {
    QByteArray location = c.location;
    location.replace("PORT", otherPort);
    const qsizetype before = server.requests().size();
    // The first request is moved; the one after it, even to the same address, gets the page.
    server.setHandler([&](const HttpRequest&) {
      if (server.requests().size() == before + 1)
        return HttpReply::Raw("HTTP/1.0 302 Found\r\nLocation:" + location + "\r\nContent-Length: 0\r\n\r\n");
      return page("There");
    });
    const qsizetype beforeOther = other.requests().size();
    NetSocket* s = shelf(c.from);
    Reports r(s);
    s->Aquire();
    ASSERT_TRUE(r.wait()) << location.constData();
    HttpServer& to = c.elsewhere ? other : server;
    ASSERT_EQ(server.requests().size(), before + (c.elsewhere ? 1 : 2)) << location.constData();
    ASSERT_EQ(other.requests().size(), beforeOther + (c.elsewhere ? 1 : 0)) << location.constData();
    EXPECT_EQ(requestLine(to.requests().last()), c.line) << location.constData();
    EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, c.elsewhere ? "Elsewhere" : "There") << location.constData();
  }
  EXPECT_EQ(other.requests().last().header("Host"), "127.0.0.1:" + otherPort);
}

TEST_F(Fetching, ARedirectToHttpsIsRefused) {
  server.setHandler([](const HttpRequest&) { return HttpReply::Redirect(302, "https://127.0.0.1/secure"); });
  NetSocket* s = shelf("/");
  Reports r(s);
  s->Aquire();
  ASSERT_TRUE(r.wait());
  settle(100);
  ASSERT_EQ(r.list.size(), 1u);
  EXPECT_EQ(r.last().code, 1100);
  EXPECT_EQ(server.requests().size(), 1);
  EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, kX + "Error - SSL Required (Not Supported yet)");
}

TEST_F(Fetching, ARedirectToAnotherHostWaitsForItsLookUp) {
  server.setHandler([&](const HttpRequest& q) {
    if (q.header("Host") == "localhost:" + QByteArray::number(server.port())) return page("Other host");
    return HttpReply::Redirect(302, "http://localhost:" + QByteArray::number(server.port()) + "/there");
  });
  NetSocket* s = shelf("/");
  Reports r(s);
  s->Aquire();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !test::pages().Relookups().empty(); }, test::kHangMs));
  EXPECT_EQ(test::pages().Relookups(), std::vector<int>{s->Shelf});
  EXPECT_TRUE(test::engineTimer("Resub")->isActive());
  EXPECT_FALSE(test::engineTimer("Resub")->isSingleShot());
  EXPECT_EQ(s->Hostname, "localhost");
  EXPECT_EQ(s->Location, "/there");
  EXPECT_EQ(s->Port, server.port());
  settle(100);
  EXPECT_EQ(server.requests().size(), 1);
  EXPECT_TRUE(r.list.empty());

  // What the main window's re-look-up does: the first address found resumes the socket.
  DNSLookup1 lookup;
  QObject::connect(&lookup, &DNSLookup1::GotAddress, [&](const QString& address, int index, int) {
    if (index != 0) return;
    s->Address = address;
    s->Aquire();
  });
  lookup.LookupName(s->Hostname);
  ASSERT_TRUE(r.wait());
  EXPECT_EQ(r.last().code, 0);
  EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, "Other host");
  EXPECT_TRUE(
      server.requests().last().raw.contains("\r\nHost: localhost:" + QByteArray::number(server.port()) + "\r\n"));
  EXPECT_EQ(Manager::items().Find(s->Shelf)->Domain, "localhost");
}

TEST_F(Fetching, ARedirectToAHostThatDoesNotResolve) {
  server.setHandler([](const HttpRequest&) { return HttpReply::Redirect(301, "http://nowhere..invalid/x"); });
  NetSocket* s = shelf("/");
  s->Aquire();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !test::pages().Relookups().empty(); }, test::kHangMs));
  EXPECT_EQ(s->Hostname, "nowhere..invalid");
  DNSLookup1 lookup;
  lookup.Maxtime = 5;
  int errors = 0;
  int addresses = 0;
  QObject::connect(&lookup, &DNSLookup1::Error, [&] { ++errors; });
  QObject::connect(&lookup, &DNSLookup1::GotAddress, [&] { ++addresses; });
  lookup.LookupName(s->Hostname);
  ASSERT_TRUE(QTest::qWaitFor([&] { return errors > 0; }, test::kHangMs));
  EXPECT_EQ(addresses, 0);
  EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(Fetching, CookiesFollowRedirectsOnlyToTheHostThatSetThem) {
  // First pass: the three cookies go with the next request only.
  server.setHandler([&](const HttpRequest& q) {
    if (q.target == "/start") {
      HttpReply reply = HttpReply::Redirect(302, "/second");
      reply.header("Set-Cookie", "a=1; path=/; expires=Wed, 01 Jan 2031 00:00:00 GMT")
          .header("Set-Cookie", "b=2")
          .header("Set-Cookie", "c=3; HttpOnly");
      return reply;
    }
    if (q.target == "/second") return HttpReply::Redirect(302, "/third");
    return page("Done");
  });
  NetSocket* s = shelf("/start");
  Reports r(s);
  s->Aquire();
  ASSERT_TRUE(r.wait());
  ASSERT_EQ(server.requests().size(), 3);
  EXPECT_EQ(server.requests()[1].header("Cookie"), "a=1; b=2; c=3;");
  EXPECT_EQ(server.requests()[2].header("Cookie"), "");

  // Second pass: cookies pile up, but a host never gets another host's cookies.
  const QByteArray other = "http://localhost:" + QByteArray::number(server.port());
  const QByteArray home = server.url("");
  server.setHandler([&](const HttpRequest& q) {
    const bool local = q.header("Host") == "localhost:" + QByteArray::number(server.port());
    if (q.target == "/1" || q.target == "/2" || q.target == "/3")
      return HttpReply::Redirect(302, "/" + QByteArray::number(q.target.mid(1).toInt() + 1));
    if (q.target == "/4") return HttpReply::Redirect(302, other + "/5").header("Set-Cookie", "home=1");
    if (q.target == "/5" && local) return HttpReply::Redirect(302, home + "/6").header("Set-Cookie", "away=2");
    if (q.target == "/6") return HttpReply::Redirect(302, "/7").header("Set-Cookie", "more=3");
    return page("Back home");
  });
  const int before = int(server.requests().size());
  NetSocket* t = shelf("/1");
  Reports r2(t);
  // The re-look-ups, as the main window would make them.
  DNSLookup1 lookup;
  QObject::connect(&lookup, &DNSLookup1::GotAddress, [&](const QString& address, int index, int) {
    if (index != 0) return;
    test::pages().ClearLookupQueues();
    t->Address = address;
    t->Aquire();
  });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!test::pages().Relookups().empty()) lookup.LookupName(t->Hostname);
  });
  poll.start(20);
  t->Aquire();
  ASSERT_TRUE(r2.wait());
  poll.stop();
  EXPECT_EQ(Manager::items().Find(t->Shelf)->Title, "Back home");
  QList<QByteArray> cookies;
  // The Host line names the port; the cookies go by the host alone.
  const QByteArray port = ":" + QByteArray::number(server.port());
  for (int i = before; i < server.requests().size(); ++i)
    cookies << server.requests()[i].target + " " + server.requests()[i].header("Host").replace(port, "") + " " +
                   server.requests()[i].header("Cookie");
  EXPECT_EQ(cookies, (QList<QByteArray>{"/1 127.0.0.1 ", "/2 127.0.0.1 ", "/3 127.0.0.1 ", "/4 127.0.0.1 ",
                                        "/5 localhost ", "/6 127.0.0.1 home=1;", "/7 127.0.0.1 home=1; more=3;"}));
}

TEST_F(Fetching, ShortPagesWithARefreshAreFollowed) {
  const QByteArray refresh = "<html><head><meta http-equiv=\"Refresh\" content=\"0; URL=/welcome\"></head></html>";
  struct Case {
    const char* name;
    const char* start;
    QByteArray first;
    QList<QByteArray> targets;
    const char* title;
  } cases[] = {
      {"absolute path", "/", refresh, {"/", "/welcome"}, "Welcome"},
      {"relative address", "/dir/a.html",
       "<html><head><meta http-equiv='refresh' content='0;url=welcome'></head></html>",
       {"/dir/a.html", "/dir/welcome"}, "Welcome"},
      {"script before the tag", "/",
       "<html><head><title>Stay</title><script>document.location='/x'</script>\n" + refresh, {"/"}, "Stay"},
      {"page too long for the first pass", "/",
       "<html><head><title>Long</title>" + QByteArray(2000, ' ') + "\n" + refresh, {"/"}, "Long"},
  };
  for (const Case& c : cases) {
    server.setHandler([&](const HttpRequest& q) {
      if (q.target.endsWith("/welcome")) return page("Welcome");
      HttpReply reply = HttpReply::Text(200, c.first);
      reply.contentLength = false;  // the page is whole when the server closes
      return reply;
    });
    const int before = int(server.requests().size());
    NetSocket* s = shelf(c.start);
    Reports r(s);
    s->Aquire();
    ASSERT_TRUE(r.wait()) << c.name;
    settle(50);
    EXPECT_EQ(r.list.size(), 1u) << c.name;
    QList<QByteArray> got;
    QList<int> conns;
    for (int i = before; i < server.requests().size(); ++i) {
      got << server.requests()[i].target;
      conns << server.requests()[i].connection;
    }
    EXPECT_EQ(got, c.targets) << c.name;
    if (conns.size() == 2) {
      EXPECT_NE(conns[0], conns[1]) << c.name;
    }
    EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, c.title) << c.name;
  }
}

TEST_F(Fetching, HeaderCharsetReachesTheTitle) {
  server.setHandler([](const HttpRequest&) {
    return HttpReply::Text(200, "<html><head><title>Caf\xe9 &amp; cr\xe8me</title></head></html>",
                           "text/html; charset=ISO-8859-1");
  });
  NetSocket* s = shelf("/");
  Reports r(s);
  s->Aquire();
  ASSERT_TRUE(r.wait());
  EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, QString::fromUtf8("Caf\u00e9 & cr\u00e8me"));
  EXPECT_EQ(Manager::items().Find(s->Shelf)->Charset, "text/html; charset=ISO-8859-1");
}

// ---- Character sets ----

namespace {

// "Русский заголовок" in windows-1251.
const QByteArray kRussian = "\xd0\xf3\xf1\xf1\xea\xe8\xe9 \xe7\xe0\xe3\xee\xeb\xee\xe2\xee\xea";
const QString kRussianText = QString::fromUtf8("Русский заголовок");

// The title the fetch of one answer stores.
QString titleOf(NetSocket* s) {
  Reports r(s);
  s->Aquire();
  if (!r.wait()) return QStringLiteral("(no answer)");
  return Manager::items().Find(s->Shelf)->Title;
}

}  // namespace

TEST_F(Fetching, ThePagesCharsetIsTheSameHoweverItsAnswerIsCut) {
  struct Page {
    const char* name;
    QByteArray type;    // the Content-Type value
    QByteArray extra;   // header lines of the answer beyond it
    QByteArray before;  // the head's text before its title
    bool headEnd;
  } pages[] = {
      {"meta charset", "text/html", "", "<meta charset=\"windows-1251\">", true},
      {"meta charset, no head end", "text/html", "", "<meta charset=\"windows-1251\">", false},
      {"http-equiv", "text/html", "", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">",
       true},
      {"http-equiv, no head end", "text/html", "",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">", false},
      {"header", "text/html; charset=windows-1251", "", "<meta name=\"x\" content=\"y\">", true},
      {"header, no head end", "text/html; charset=windows-1251", "", "<meta name=\"x\" content=\"y\">", false},
      // The head ends in the body, whatever a header line holds.
      {"a header line naming the head end", "text/html", "X-Note: </head>\r\n", "<meta charset=\"windows-1251\">",
       true},
  };
  for (const Page& p : pages) {
    const QByteArray body = "<html><head>" + p.before + "<title>" + kRussian + "</title>" +
                            (p.headEnd ? "</head>" : "") + "<body><p>text</p></body></html>";
    const QByteArray answer = "HTTP/1.0 200 OK\r\nContent-Type: " + p.type + "\r\n" + p.extra +
                              "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const qint64 bodyAt = answer.indexOf("\r\n\r\n") + 4;
    struct Cut {
      const char* name;
      QList<qint64> at;
      int chunk;
    } cuts[] = {
        {"in one write", {}, 0},
        {"header block, then body", {bodyAt}, 0},
        {"inside the header block", {20}, 0},
        {"inside the declaration", {bodyAt + 20}, 0},
        {"after the title", {qint64(answer.indexOf("</title>")) + 8}, 0},
        {"every 16 bytes", {}, 16},
    };
    for (const Cut& c : cuts) {
      server.setHandler([&](const HttpRequest&) {
        HttpReply reply = HttpReply::Raw(answer);
        reply.cuts = c.at;
        reply.chunkSize = c.chunk;
        reply.chunkDelayMs = 40;
        return reply;
      });
      EXPECT_EQ(titleOf(shelf("/")), kRussianText) << p.name << ", " << c.name;
    }
  }
}

// HTML reads a page's character set in the first 1024 bytes of its body, wherever its head
// ends, and the page is read that far however its reads fall.
TEST_F(Fetching, ADeclarationAfterTheHeadIsReadWithinTheFirstBytes) {
  // "Привет" in KOI8-R, and the same bytes read as Windows Latin-1.
  const QByteArray koi8 = "\xf0\xd2\xc9\xd7\xc5\xd4";
  const QString privet = QString::fromUtf8("Привет");
  const QString undeclared = QString::fromUtf8("ðÒÉ×ÅÔ");
  const QByteArray head = "<html><head><title>" + koi8 + "</title></head>";
  const QByteArray meta = "<meta charset=\"koi8-r\">";
  struct Case {
    const char* name;
    QByteArray body;
    bool length;         // the answer carries its Content-Length
    QList<qint64> cuts;  // offsets in the body where the server's writes end
    QString title;
  } cases[] = {
      {"in one write", head + "<body>" + meta + "<p>x</p></body></html>", true, {}, privet},
      {"after a cut at the head end", head + "<body>" + meta + "<p>x</p></body></html>", true, {head.size()}, privet},
      {"without a length, the page longer than those bytes",
       head + "<body>" + QByteArray(900, ' ') + meta + QByteArray(2000, 'x'),
       false,
       {head.size(), head.size() + 500},
       privet},
      {"beyond those bytes", head + "<body>" + QByteArray(1100, ' ') + meta + "</body></html>", true, {}, undeclared},
  };
  for (const Case& c : cases) {
    server.setHandler([&](const HttpRequest&) {
      QByteArray headers = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n";
      if (c.length) headers += "Content-Length: " + QByteArray::number(c.body.size()) + "\r\n";
      headers += "\r\n";
      HttpReply reply = HttpReply::Raw(headers + c.body);
      for (const qint64 cut : c.cuts) reply.cuts << headers.size() + cut;
      reply.chunkDelayMs = 40;
      return reply;
    });
    EXPECT_EQ(titleOf(shelf("/")), c.title) << c.name;
  }
}

TEST_F(Fetching, APageIsReadToItsOneAnnouncedLengthElseToItsClose) {
  // The title and description come late, so the page must be read whole; its body comes in two
  // writes, the first far beyond any small number a length line may hold.
  const QByteArray body =
      "<html><body>" + QByteArray(400, 'b') +
      "<title>At the end</title><meta name=\"description\" content=\"The whole page\"></body></html>";
  const QByteArray n = QByteArray::number(body.size());
  const struct Case {
    QByteArray lines;
    bool length;  // a length: the connection stays open, so the length alone ends the page
  } cases[] = {
      {"Content-Length:" + n, true},
      {"Content-Length: " + n, true},
      {"content-length:\t " + n, true},
      {"Content-Length:   " + n + " \t", true},
      // Headers whose names only end or start like it announce nothing.
      {"X-Content-Length: 5\r\nContent-Length: " + n, true},
      {"Content-Length-Hint: 5\r\nContent-Length: " + n, true},
      {"X-Original-Content-Length: 0\r\ncontent-length:" + n, true},
      // The same length twice is that one length.
      {"Content-Length: " + n + "\r\nContent-Length: " + n, true},
      {"Content-Length: " + n + ", " + n, true},
      // Lengths that disagree, and what is no number, are no length: the page ends at the close.
      {"Content-Length: 5\r\nContent-Length: " + n, false},
      {"Content-Length: " + n + "\r\nContent-Length: 5", false},
      {"Content-Length: 5, " + n, false},
      {"Content-Length: -5", false},
      {"Content-Length: +5", false},
      {"Content-Length: abc", false},
      {"Content-Length:", false},
      {"Content-Length: 5x", false},
      {"Content-Length: 0x10", false},
      {"Content-Length: 99999999999999999999", false},
  };
  for (const Case& c : cases) {
    server.setHandler([&](const HttpRequest&) {
      const QByteArray head = "HTTP/1.0 200 OK\r\n" + c.lines + "\r\n\r\n";
      HttpReply reply = HttpReply::Raw(head + body);
      reply.cuts << head.size() + 100;
      reply.chunkDelayMs = 40;
      reply.keepAlive = c.length;
      return reply;
    });
    NetSocket* s = shelf("/");
    Reports r(s);
    s->Aquire();
    ASSERT_TRUE(r.wait()) << c.lines.constData();
    EXPECT_EQ(r.last().code, 0) << c.lines.constData();
    EXPECT_TRUE(r.last().source.endsWith(body)) << c.lines.constData();
    const Item* item = Manager::items().Find(s->Shelf);
    EXPECT_EQ(item->Title, "At the end") << c.lines.constData();
    EXPECT_EQ(item->Description, "The whole page") << c.lines.constData();
    server.closeAll();
  }
}

// A page coded with gzip or deflate is read as it decodes: its title, description and icon link,
// its length as sent, its limit as decoded, and without a length its 256000 bytes as decoded. It
// is decoded only as far as a plain page is read, a slice a turn of the event loop, and read from
// the network no faster: what waits to be decoded is never more than a read or two. A coded body
// that breaks off or turns out corrupt is read as far as it decoded, as browsers show it; a coding
// this client does not know is left as it came.
TEST_F(Fetching, ACodedPageIsReadAsItDecodes) {
  const QByteArray meta =
      "<title>Coded page</title><meta name=\"description\" content=\"Sent coded\">"
      "<link rel=\"shortcut icon\" href=\"/img/coded.ico\">";
  const QByteArray headed = "<html><head>" + meta + "</head><body>" + QByteArray(3000, 'x') + "</body></html>";
  // Read whole: what it says comes after thousands of bytes that code to few.
  const QByteArray late = "<html><body>" + QByteArray(20000, 'y') + meta + "</body></html>";
  const auto kept = [](HttpReply reply) {
    reply.keepAlive = true;
    return reply;
  };
  const auto inChunks = [](HttpReply reply, int size) {
    reply.chunked = size;
    reply.keepAlive = true;
    return reply;
  };
  // A body sent as it is, under a coding it may not be in.
  const auto labelled = [](const QByteArray& body, const QByteArray& coding) {
    return HttpReply::Text(200, body).header("Content-Encoding", coding);
  };
  // A body under a header line written as it is.
  const auto withLine = [](const QByteArray& line, const QByteArray& body) {
    return HttpReply::Raw("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n" + line +
                          "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
  };
  const auto inReads = [](HttpReply reply, int size) {
    reply.chunkSize = size;
    reply.chunkDelayMs = 1;
    return reply;
  };
  QByteArray brokenTrailer = HttpReply::Encode("gzip", late);
  brokenTrailer.replace(brokenTrailer.size() - 8, 8, QByteArray(8, '\x55'));
  // Text that codes to about as much as it is: its first half decodes from the first half sent.
  QByteArray noise(20000, Qt::Uninitialized);
  quint32 seed = 7;
  for (char& ch : noise) {
    seed = seed * 1103515245u + 12345u;
    ch = char('a' + (seed >> 16) % 26);
  }
  const QByteArray noisy = "<html>" + meta + noise;
  QByteArray brokenMiddle = HttpReply::Encode("gzip", noisy);
  brokenMiddle = brokenMiddle.left(brokenMiddle.size() / 2) + QByteArray(200, '\xff');
  HttpReply cut = HttpReply::Coded("gzip", noisy);
  cut.closeAfter = 200 + cut.body.size() / 2;
  // A few kilobytes that decode to 20 MB, far beyond the limit of 1 MB.
  const QByteArray flood(20 * 1024 * 1024, ' ');
  // A head that ends past the first few slices of its body.
  const QByteArray longHead = "<html><head>" + meta + QByteArray(300000, ' ') + "</head><body>";
  // A plain page is read to its head's end and the bytes after it; a coded one is decoded no
  // further than a slice past them, never to its limit.
  constexpr qsizetype kLimit = 1024 * 1024 + 1024;
  constexpr qsizetype kHeadAndSlice = 80 * 1024;
  HttpReply unlengthed = HttpReply::Coded("gzip", late);
  unlengthed.contentLength = false;
  // Without a length a page is read to 256000 bytes; with its header block, no more than this.
  constexpr qsizetype kUnlengthed = 256000 + 1024;
  // Coded to as many bytes as it decodes to, far more than the limit, with neither a length nor a
  // head end, and closed at its end: read as far as the same page sent plain.
  HttpReply stored = HttpReply::Coded("stored gzip", "<html><head>" + meta + QByteArray(16 * 1024 * 1024, ' '));
  stored.contentLength = false;
  // Megabytes that decode to nothing after what the page says, without a length, the connection
  // kept open: the page ends as if its body ended there.
  constexpr qint64 kEndless = 4 * 1024 * 1024;
  const QByteArray said = "<html><body>" + meta;
  struct Case {
    const char* name;
    HttpReply reply;
    int code;
    bool read;  // the title, description and icon link were read
    qsizetype most = kLimit;  // the most of the answer kept
  } cases[] = {
      {"gzip", HttpReply::Coded("gzip", headed), 0, true},
      {"x-gzip", HttpReply::Coded("x-gzip", headed), 0, true},
      {"deflate", HttpReply::Coded("deflate", headed), 0, true},
      {"raw deflate", HttpReply::Coded("raw deflate", headed), 0, true},
      // Its length is the coded body's: the page ends there, although the connection stays open.
      {"gzip without a head end, kept alive", kept(HttpReply::Coded("gzip", late)), 0, true},
      {"deflate without a head end, kept alive", kept(HttpReply::Coded("raw deflate", late)), 0, true},
      {"gzip without a length", unlengthed, 0, true},
      {"gzip in reads of 7 bytes", inReads(HttpReply::Coded("gzip", late), 7), 0, true},
      // Its last chunk ends it, the connection still open.
      {"chunked and gzip", inChunks(HttpReply::Coded("gzip", late), 50), 0, true},
      {"chunked in chunks of one byte and deflate", inChunks(HttpReply::Coded("deflate", late), 1), 0, true},
      {"gzip bomb with its head first", HttpReply::Coded("gzip", headed.left(headed.indexOf("<body>")) + flood), 0,
       true, kHeadAndSlice},
      {"chunked deflate bomb with its head first",
       inChunks(HttpReply::Coded("deflate", headed.left(headed.indexOf("<body>")) + flood), 4096), 0, true,
       kHeadAndSlice},
      {"gzip bomb whose head ends late", HttpReply::Coded("gzip", longHead + flood), 0, true,
       longHead.size() + kHeadAndSlice},
      {"gzip bomb without a head end", HttpReply::Coded("gzip", "<html><body>" + flood), 1102, false},
      // Chunked, it announces no length.
      {"chunked gzip bomb", inChunks(HttpReply::Coded("gzip", "<html><body>" + flood), 4096), 0, false, kUnlengthed},
      {"stored gzip without a length or a head end", stored, 0, true, kUnlengthed},
      {"gzip whose trailer is corrupt", labelled(brokenTrailer, "gzip"), 0, true},
      {"gzip corrupt halfway", labelled(brokenMiddle, "gzip"), 0, true},
      {"gzip cut off by the close", cut, 0, true},
      {"gzip that is none", labelled(headed, "gzip"), 0, false},
      // The header's name is matched whole, in any case, its value with or without a blank.
      {"gzip named in lower case without a blank", withLine("content-encoding:gzip", HttpReply::Encode("gzip", headed)),
       0, true},
      {"a header that only begins with the coding's name", withLine("Content-Encoding-Note: gzip", headed), 0, true},
      {"a coding not known", labelled(late, "br"), 0, true},
      {"gzip of empty blocks without end", HttpReply::Endless("gzip", "", kEndless), 0, false},
      {"gzip of empty blocks without end after the title", HttpReply::Endless("gzip", said, kEndless), 0, true},
      {"zlib of empty blocks without end after the title", HttpReply::Endless("deflate", said, kEndless), 0, true},
      {"raw deflate of empty blocks without end", HttpReply::Endless("raw deflate", "", kEndless), 0, false},
      {"gzip of empty blocks with a blank now and then after the title",
       HttpReply::Endless("gzip trickle", said, kEndless), 0, true},
      {"chunked gzip of empty blocks after the title", inChunks(HttpReply::Endless("gzip", said, kEndless), 4096), 0,
       true},
      {"chunked zlib of empty blocks in chunks of one byte",
       inChunks(HttpReply::Endless("deflate", "", kEndless / 8), 1), 0, false},
      {"gzip whose file name never ends", HttpReply::Endless("gzip name", "", kEndless), 0, false},
      {"chunked gzip whose file name never ends", inChunks(HttpReply::Endless("gzip name", "", kEndless), 4096), 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.setHandler([&](const HttpRequest&) { return c.reply; });
    NetSocket* s = shelf("/");
    s->Cutoff = 1024 * 1024;
    Reports r(s);
    // How far the body has decoded, read at every turn of the event loop.
    TickWatch watch([s] { return s->Reader.Decoding() ? s->Reader.BodySize() : 0; });
    // What came of the coded body and waits to be decoded, in the socket and in the decoder, at
    // every turn.
    TickWatch held([s] { return s->Reader.Decoding() ? s->bytesAvailable() + s->Reader.Held() : 0; });
    // The coded bytes taken beyond what they may take for what they decoded, at every turn.
    TickWatch ahead([s] { return s->Reader.CodedSize() - coding::kCodedPerDecoded * s->Reader.BodySize(); });
    s->Aquire();
    ASSERT_TRUE(r.wait());
    watch.stop();
    held.stop();
    ahead.stop();
    EXPECT_LE(held.highest, 2 * http::kReadBytes);
    // A body that decodes to nothing, or next to nothing, is read no further than a few reads.
    EXPECT_LE(ahead.highest, coding::kCodedAhead + 2 * http::kReadBytes);
    EXPECT_EQ(r.last().code, c.code);
    // Never more than the limit was kept, whatever the body decoded to, nor more than reading needs.
    EXPECT_LE(r.last().source.size(), c.most);
    EXPECT_LE(s->Reader.Joined().size(), c.most);
    // No turn of the event loop decoded more than a slice.
    EXPECT_LE(watch.largestSlice, http::kDecodeSlice);
    const Item* item = Manager::items().Find(s->Shelf);
    if (c.code != 0) {
      EXPECT_EQ(item->Title, kX + "Error - HTML Size Limit Exceeded");
    } else {
      EXPECT_EQ(item->Title, c.read ? "Coded page" : "Untitled");
      EXPECT_EQ(item->Description, c.read ? "Sent coded" : "");
      EXPECT_EQ(item->Favicon, c.read ? "/img/coded.ico" : "");
    }
    settle(50);
    EXPECT_EQ(r.list.size(), 1u);
    server.closeAll();
  }
}

#ifndef ZOL_ADDRESS_SANITIZER
constexpr char kMemoryChild[] = "ZOL_FETCH_MEMORY_CHILD";

// Pages that would outgrow the memory there is, "Data cutoff" off: coded pages are decoded only as
// far as they are read, so bombs with their heads first are read in little memory, and read from
// the network no faster than they decode, so pages coded to as many bytes as they hold are read as
// far as the same pages sent plain; a page whose reading cannot get its memory ends with an error
// title, never the program. The memory runs out under a limit on the address space, in a process
// of its own.
TEST(FetchingMemory, PagesThatCannotGetTheirMemoryEndWithAnErrorNotTheProgram) {
  EXPECT_TRUE(test::passesAlone(kMemoryChild, "Fetching.PagesThatCannotGetTheirMemoryEndWithAnErrorNotTheProgram",
                                4 * test::kHangMs));
}

TEST_F(Fetching, PagesThatCannotGetTheirMemoryEndWithAnErrorNotTheProgram) {
  if (!std::getenv(kMemoryChild)) GTEST_SKIP() << "runs under the test above, in a process of its own";
  constexpr int kPages = 8;
  // A few kilobytes that decode to far more than a page's limit of 10 MB; the flood itself is
  // gone before memory is limited.
  const auto bomb = [](const QByteArray& start) {
    return HttpReply::Coded("gzip", start + QByteArray(24 * 1024 * 1024, ' '));
  };
  // 24 MB coded as they are, without a length or a head end, closed at their end. Sent a piece at a
  // time, so that the server holds one copy for all the pages.
  HttpReply stored = HttpReply::Raw(
      "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: gzip\r\n\r\n" +
      HttpReply::Encode("stored gzip", "<html><head><title>Read</title>" + QByteArray(24 * 1024 * 1024, ' ')));
  stored.chunkSize = 256 * 1024;
  struct Case {
    const char* name;
    HttpReply reply;
    bool read;  // every page read its title; else every page ended with an error
  } cases[] = {
      {"gzip bombs with their heads first", bomb("<html><head><title>Read</title></head><body>"), true},
      {"stored gzip pages without a length or a head end", stored, true},
      // Each is read to its limit: together they need far more than there is.
      {"gzip bombs without a head end", bomb("<html><body>"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.setHandler([&](const HttpRequest&) { return c.reply; });
    std::vector<NetSocket*> pages;
    std::vector<std::unique_ptr<Reports>> reports;
    {
      const test::AddressSpaceLimit limit(rlim_t(48) << 20);
      ASSERT_TRUE(limit.set());
      for (int i = 0; i < kPages; ++i) {
        NetSocket* s = shelf("/");
        s->Cutoff = 10485760;
        reports.push_back(std::make_unique<Reports>(s));
        pages.push_back(s);
        s->Aquire();
      }
      for (const auto& r : reports) ASSERT_TRUE(r->wait());
    }
    int starved = 0;
    for (NetSocket* s : pages) {
      EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, c.read ? "Read" : kX + "Error - HTML Size Limit Exceeded");
      // A page that could not get its memory let go of what it held.
      if (s->Reader.Joined().isEmpty()) ++starved;
    }
    EXPECT_EQ(starved > 0, !c.read) << starved;
  }
  // The program goes on.
  server.setHandler([](const HttpRequest&) { return page("After"); });
  NetSocket* s = shelf("/");
  Reports r(s);
  s->Aquire();
  ASSERT_TRUE(r.wait());
  EXPECT_EQ(Manager::items().Find(s->Shelf)->Title, "After");
}
#endif

TEST_F(Fetching, EachCharsetLabelReadsTheEncodingItNames) {
  struct Case {
    const char* label;
    QByteArray title;
    QString expected;
  } cases[] = {
      // A page labelled gb2312 holds GBK characters.
      {"gb2312", "\x81@\xd6\xd0\xce\xc4\xb1\xea\xcc\xe2", QString::fromUtf8("丂中文标题")},
      {"GB_2312-80", "\x81@\xd6\xd0\xce\xc4", QString::fromUtf8("丂中文")},
      // Korean pages hold Windows' additions to EUC-KR.
      {"euc-kr",
       "\x81"
       "A\xc7\xd1\xb1\xb9\xbe\xee \xc1\xa6\xb8\xf1",
       QString::fromUtf8("갂한국어 제목")},
      // ISO-8859-9 and ISO-8859-11 are read as their Windows supersets.
      {"iso-8859-9",
       "Fiyat 100\x80 \x96 \x93T\xfcrk\xe7"
       "e\x94 \xf0\xfd\xfe",
       QString::fromUtf8("Fiyat 100€ – “Türkçe” ğış")},
      {"latin5",
       "\x93T\xfcrk\xe7"
       "e\x94",
       QString::fromUtf8("“Türkçe”")},
      {"iso-8859-11", "\xc3\xd2\xa4\xd2 100\x80 \x96 \x93\xc0\xd2\xc9\xd2\xe4\xb7\xc2\x94",
       QString::fromUtf8("ราคา 100€ – “ภาษาไทย”")},
      // Big5 with the Hong Kong characters.
      {"big5", "\x9d\xef\x9d\xf7\x9d\xf8\x9d\xcf \xa4\xa4\xa4\xe5", QString::fromUtf8("嘅咗啲嘢 中文")},
      // A label is matched whole: a stray quote names nothing, and the page is read as one
      // without a declaration.
      {"iso8859-2\"", "Za\xbf\xf3\xb3\xe6", QString::fromUtf8("Za¿ó³æ")},
  };
  for (const Case& c : cases) {
    server.setHandler([&](const HttpRequest&) {
      return HttpReply::Text(
          200, QByteArray("<html><head><meta charset='") + c.label + "'><title>" + c.title + "</title></head></html>");
    });
    EXPECT_EQ(titleOf(shelf("/")), c.expected) << c.label;
  }
}

TEST_F(Fetching, TheServersCharsetComesBeforeThePagesOwn) {
  // "Привет, мета лжёт" in KOI8-R.
  const QByteArray koi8 = "\xf0\xd2\xc9\xd7\xc5\xd4, \xcd\xc5\xd4\xc1 \xcc\xd6\xa3\xd4";
  const QString expected = QString::fromUtf8("Привет, мета лжёт");
  struct Case {
    QByteArray type;
    QByteArray meta;
  } cases[] = {
      {"text/html; charset=koi8-r", "<meta charset=\"utf-8\">"},
      {"text/html; charset=koi8-r", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"},
      {"text/html; charset=koi8-r; format=flowed", ""},
      {"text/html; level=1; charset=koi8-r", ""},
      {"text/html;charset=\"KOI8-R\";level=1", ""},
      {"text/html; charset= koi8-r ", ""},
      // A charset the server names wrongly gives way to the page's own.
      {"text/html; charset=klingon", "<meta charset=\"koi8-r\">"},
  };
  for (const Case& c : cases) {
    server.setHandler([&](const HttpRequest&) {
      return HttpReply::Text(200, "<html><head>" + c.meta + "<title>" + koi8 + "</title></head></html>", c.type);
    });
    EXPECT_EQ(titleOf(shelf("/")), expected) << c.type.constData() << " " << c.meta.constData();
  }
}

TEST(HttpServer, AnswersByteRangesOrIgnoresThem) {
  HttpServer server;
  HttpReply file = HttpReply::Text(200, "0123456789", "application/octet-stream");
  server.route("/f", file);
  file.ranges = false;
  server.route("/whole", file);
  auto get = [&](const QByteArray& target, const QByteArray& range) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::connected, [&] {
      socket.write("GET " + target + " HTTP/1.0\r\nRange: bytes=" + range + "\r\n\r\n");
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    bool closed = false;
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { closed = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, test::kHangMs));
    return answer;
  };
  struct Case {
    QByteArray target;
    QByteArray range;
    QByteArray status;
    QByteArray contentRange;
    QByteArray body;
  } cases[] = {
      {"/f", "2-5", "HTTP/1.0 206", "Content-Range: bytes 2-5/10", "2345"},
      {"/f", "7-", "HTTP/1.0 206", "Content-Range: bytes 7-9/10", "789"},
      {"/f", "-3", "HTTP/1.0 206", "Content-Range: bytes 7-9/10", "789"},
      {"/f", "4-100", "HTTP/1.0 206", "Content-Range: bytes 4-9/10", "456789"},
      {"/f", "20-", "HTTP/1.0 416", "Content-Range: bytes */10", ""},
      {"/whole", "2-5", "HTTP/1.0 200", "", "0123456789"},
  };
  for (const Case& c : cases) {
    const QByteArray answer = get(c.target, c.range);
    EXPECT_TRUE(answer.startsWith(c.status)) << c.range.constData();
    if (!c.contentRange.isEmpty()) {
      EXPECT_TRUE(answer.contains("\r\n" + c.contentRange + "\r\n")) << c.range.constData();
    } else {
      EXPECT_FALSE(answer.contains("Content-Range")) << c.range.constData();
    }
    EXPECT_EQ(answer.mid(answer.indexOf("\r\n\r\n") + 4), c.body) << c.range.constData();
  }
  EXPECT_EQ(server.requests().size(), 6);
  EXPECT_EQ(server.requests()[0].header("range"), "bytes=2-5");
}

// At quit the sockets go while still connected: the socket's own destructor would report the
// close to a handler of an object already half destroyed.
TEST_F(Fetching, ASocketEndedWhileConnectedReportsNothingFromItsRemains) {
  server.setHandler([](const HttpRequest&) {
    HttpReply reply = HttpReply::Raw("HTTP/1.0 200 OK\r\n\r\n" + QByteArray(1000, 'x'));
    reply.chunkSize = 10;
    reply.chunkDelayMs = 1000;
    return reply;
  });
  auto* socket = new NetSocket(test::pages());
  int closes = 0;
  QObject context;
  QObject::connect(socket, &QAbstractSocket::disconnected, &context, [&] { ++closes; });
  socket->connectToHost("127.0.0.1", server.port());
  ASSERT_TRUE(QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, test::kHangMs));
  delete socket;
  EXPECT_EQ(closes, 0);
}
