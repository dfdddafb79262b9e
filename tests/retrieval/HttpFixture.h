#pragma once

#include "app/EngineRun.h"
#include "app/Items.h"
#include "prefs/Cache.h"
#include "retrieval/FaviconSocket.h"
#include "retrieval/NetSocket.h"
#include "retrieval/PageEngine.h"
#include "tests/retrieval/HttpPrinters.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/HttpServer.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zol::test {

// What one GotSource carried.
struct Report {
  QByteArray source;
  int headEnd = 0;
  int code = 0;
};

// Every GotSource of one socket; a page socket's report counts once its page is analysed.
class Reports {
 public:
  explicit Reports(ZolTCP* socket) : page_(qobject_cast<NetSocket*>(socket)) {
    QObject::connect(socket, &ZolTCP::GotSource, &context_, [this](const QByteArray& s, int h, int c) {
      list.push_back({s, h, c});
    });
  }
  bool wait(std::size_t count = 1, int timeoutMs = kHangMs) {
    return QTest::qWaitFor([&] { return list.size() >= count && !(page_ && page_->Pending()); }, timeoutMs);
  }
  const Report& last() const { return list.back(); }

  std::vector<Report> list;

 private:
  NetSocket* page_;
  QObject context_;
};

// A started program whose re-look-up and favicon look-up timers are held, so that a test
// sees what the sockets queue; shelves whose sockets fetch from a local server. StartUp is the
// start-up (with windows or without), Answerer what answers the messages.
template <class StartUp, class Answerer>
class FetchingIn : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    test::engineTimer("Resub")->blockSignals(true);
    test::engineTimer("Favsub")->blockSignals(true);
    useGenericFavicons(true);
    test::pages().ResetSockets();
  }

  void TearDown() override {
    // The sockets served here leave their shelves before they go.
    if (EngineRun::exists()) {
      test::pages().ClearLookupQueues();
      test::pages().ResetSockets();
    }
    sockets_.clear();
  }

  static void useGenericFavicons(bool on) { Cache::Usegen()->Value = on; }

  // A new shelf with its page socket set to fetch path from the server, and its favicon socket.
  NetSocket* shelf(const QByteArray& path = "/", HttpServer* from = nullptr) {
    HttpServer& s = from ? *from : server;
    const int n = Manager::items().Count() + 1;
    Manager::items().Add(n).URL = QString::fromUtf8(s.url(path));
    auto page = std::make_unique<NetSocket>(test::pages());
    page->Shelf = n;
    page->Address = "127.0.0.1";
    page->Hostname = "127.0.0.1";
    page->Port = s.port();
    page->Location = QString::fromUtf8(path);
    page->Maxred = 10;
    page->Cutoff = 65536;
    // The program's own limit, 60 s: a busy machine never meets it; tests of the limit set theirs.
    page->Maxtime = 60;
    auto favicon = std::make_unique<FaviconSocket>(test::pages());
    favicon->Mode = 2;
    favicon->Maxtime = 60;
    test::pages().HoldSockets(n, page.get(), favicon.get());
    NetSocket* result = page.get();
    sockets_.push_back(std::move(page));
    sockets_.push_back(std::move(favicon));
    return result;
  }
  static FaviconSocket* favicon(int shelf) { return test::pages().FaviconOf(shelf); }

  // A page whose head holds the title and extra head text.
  static HttpReply page(const QByteArray& title, const QByteArray& head = "", const QByteArray& body = "x") {
    return HttpReply::Text(200, "<html><head><title>" + title + "</title>" + head + "</head><body>" + body +
                                    "</body></html>");
  }

  // Runs the event loop for a while, to see that nothing more happens.
  static void settle(int ms = 300) { QTest::qWait(ms); }

  QList<QByteArray> targets() const {
    QList<QByteArray> out;
    for (const HttpRequest& r : server.requests()) out << r.target;
    return out;
  }

  Answerer answers;
  StartUp program;
  HttpServer server;

 private:
  std::vector<std::unique_ptr<ZolTCP>> sockets_;
};

}  // namespace zol::test
