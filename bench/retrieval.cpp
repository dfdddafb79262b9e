// Retrieval against a local server that answers every page and favicon after a fixed
// latency: the program's time against the bound N x L / C, and against curl fetching the same
// pages and favicons from the same server at the same concurrency in the same run; the
// program's own CPU per page, the part of its CPU that grows with the batch's duration, and
// its memory before and after the batch.
//
// The server and each run of the program are processes of their own (this program, started
// with "--serve" or "--program"), so that each CPU and memory figure is the program's alone.
// The program runs twice: offscreen, and with its main window shown and painting on an X
// server (the one in DISPLAY, else an Xvfb started here; without either that line is skipped).
//
// Then coded answers, offscreen, "Data cutoff" off, each kind in a process of its own: N pages of
// some 40 KB coded with gzip against the same pages plain (time, CPU per page, peak memory), and
// gzip pages that decode to 64 MiB of blanks after their head; then the event loop's longest wait
// with F = min(40, N) pages whose favicons are gzip bombs (64 MiB of zeros each, far beyond an
// icon's size) against F whose favicons are 12 MB plain.
//
// Last, on an Xvfb of the bench's own with the preferences' defaults, the window's longest wait as
// the window system feels it (the bench is the window manager and pings the window with
// _NET_WM_PING) with W = min(20, N) pages whose favicons are 100 MB kept coded by their server
// (gzip -1 of random bytes after a PNG signature, sent with their length, as a server that sends
// pre-compressed files does) against W whose favicons are 12 MB plain, until every favicon ended.
//
//   bench_retrieval [N pages] [L latency ms] [C connections]
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/Items.h"
#include "app/PictureBytes.h"
#include "bench/TurnWatch.h"
#include "bench/XWindowManager.h"
#include "platform/NetworkStatus.h"
#include "prefs/Cache.h"
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Program.h"
#include "ui/chrome/Switchex.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <poll.h>
#include <sys/resource.h>
#include <zlib.h>

using namespace zol;

namespace {

// Pages the run that measures the CPU per second of batch keeps waiting, per connection.
constexpr int kSlowPagesPerConnection = 2;
constexpr int kSlowLatencyMs = 1500;
// Pages whose favicons the bench compares.
constexpr int kFavicons = 40;
// What a bomb decodes to, and the size of a plain favicon far beyond the socket's limit.
constexpr qsizetype kBombBytes = qsizetype(64) << 20;
constexpr qsizetype kLargeFaviconBytes = qsizetype(12) << 20;
// Pages whose favicons the window's run compares, and the size of a favicon kept coded.
constexpr int kWindowFavicons = 20;
constexpr qsizetype kPrecodedBytes = qsizetype(100) << 20;

// The window's runs: the path of their pages and what the line says of them.
struct WindowKind {
  const char* path;
  const char* what;
};
constexpr WindowKind kWindowKinds[] = {
    {"winplain", "favicons are 12 MB plain"},
    {"winprecoded", "favicons are 100 MB kept coded by their server (gzip -1 of random bytes, with their length)"},
};

// The coded runs: the path of their pages, what the line says of them, whether they are the
// pages whose favicons are compared, and the run they are compared with (-1: none). The runs of
// favicons watch every turn of the event loop, which then never sleeps: their CPU is not the
// program's alone, and is not shown.
struct CodedKind {
  const char* path;
  const char* what;
  bool favicons;
  int against;
};
constexpr CodedKind kCodedKinds[] = {
    {"plain", "pages plain", false, -1},
    {"gz", "the same pages coded with gzip", false, 0},
    {"bomb", "gzip pages that decode to 64 MiB of blanks after their head", false, -1},
    {"bigfav", "pages whose favicons are 12 MB plain", true, -1},
    {"bombfav", "pages whose favicons are gzip bombs", true, 3},
};

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A figure of this process from /proc in MB: "VmRSS" now, "VmHWM" its peak.
double memoryMB(const QByteArray& name) {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(name + ":")) return line.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
  }
  return 0;
}

// A page as sites send it: a head, then about 40 KB of text in words, which gzip codes to a
// quarter or so of its size.
QByteArray fullPage(const QByteArray& target, const QByteArray& head = {}) {
  static const char* const kWords[] = {"the",  "list",   "of",    "bookmarks", "and",  "downloads", "page",
                                       "with", "title",  "for",   "category",  "each", "address",   "server",
                                       "icon", "record", "shown", "window",    "a",    "is"};
  QByteArray page = "<html><head><title>Page " + target +
                    "</title><meta name=\"description\" content=\"A page of the bench\">" + head + "</head><body><p>";
  quint32 seed = quint32(qHash(target));
  while (page.size() < 40 * 1024) {
    seed = seed * 1103515245u + 12345u;
    page += kWords[(seed >> 16) % std::size(kWords)];
    page += (seed >> 8) % 13 == 0 ? ".</p>\n<p>" : " ";
  }
  return page + "</p></body></html>";
}

int processed(const QString& table) { return qMax(0, Dataflow::CountRecords(table, true)); }

// Runs the event loop until done() holds or ms have passed; false when time ran out.
bool runUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer check;
  bool met = false;
  QObject::connect(&check, &QTimer::timeout, [&] {
    met = done();
    if (met || clock.elapsed() > ms) loop.quit();
  });
  check.start(50);
  loop.exec();
  return met;
}

// A server of large favicons sent as a file server sends them, from one copy in memory a piece at a
// time as the connection takes them, with their length: "/precoded.ico" coded with gzip, as a
// server that keeps files pre-compressed sends them, and "/plain.ico" as it is.
class LargeFavicons : public QObject {
 public:
  explicit LargeFavicons(int latency) : latency_(latency) {
    // A picture of random bytes after its signature, coded at gzip's quickest level: as many coded
    // bytes as decoded.
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    QByteArray out(2 << 20, Qt::Uninitialized);
    quint64 seed = 88172645463325252ull;
    for (qsizetype made = 0; made < kPrecodedBytes;) {
      for (qsizetype i = 0; i < piece.size(); i += 8) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        std::memcpy(piece.data() + i, &seed, 8);
      }
      if (made == 0) std::memcpy(piece.data(), "\x89PNG\r\n\x1a\n", 8);
      made += piece.size();
      z.next_in = reinterpret_cast<Bytef*>(piece.data());
      z.avail_in = uInt(piece.size());
      do {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, made >= kPrecodedBytes ? Z_FINISH : Z_NO_FLUSH);
        precoded_.append(out.constData(), out.size() - qsizetype(z.avail_out));
      } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    plain_ = QByteArray(kLargeFaviconBytes, 'i');
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { take(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  quint16 port() const { return server_.serverPort(); }

 private:
  void take(QTcpSocket* socket) {
    QByteArray& asked = asked_[socket];
    asked += socket->readAll();
    if (!asked.contains("\r\n\r\n") || socket->property("body").isValid()) return;
    const bool coded = asked.startsWith("GET /precoded.ico ");
    const QByteArray* body = coded ? &precoded_ : &plain_;
    asked_.erase(socket);
    socket->setProperty("body", coded);
    QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: " + QByteArray(coded ? "image/png" : "image/x-icon") +
                      "\r\nContent-Length: " + QByteArray::number(body->size()) + "\r\n";
    if (coded) head += "Content-Encoding: gzip\r\n";
    head += "\r\n";
    QTimer::singleShot(latency_, socket, [socket, head, body] {
      socket->write(head);
      auto sent = std::make_shared<qsizetype>(0);
      const auto more = [socket, sent, body] {
        constexpr qsizetype kPiece = 256 * 1024;
        if (socket->bytesToWrite() > kPiece) return;
        if (*sent >= body->size()) {
          if (socket->bytesToWrite() == 0) socket->disconnectFromHost();
          return;
        }
        const qsizetype n = qMin(kPiece, body->size() - *sent);
        socket->write(QByteArray::fromRawData(body->constData() + *sent, n));
        *sent += n;
      };
      connect(socket, &QTcpSocket::bytesWritten, socket, more);
      more();
    });
  }

  int latency_;
  QByteArray precoded_;
  QByteArray plain_;
  QTcpServer server_;
  std::map<QTcpSocket*, QByteArray> asked_;
};

// The server: every page and the favicon after the latency, one answer per connection. A
// page under /slow/ waits kSlowLatencyMs instead. The coded runs' pages and favicons are made
// for the first `pages` pages.
int serve(int latency, int pages) {
  test::HttpServer server;
  server.maxRequests = 1 << 30;
  const LargeFavicons large(latency);
  const QByteArray largeAt = "http://127.0.0.1:" + QByteArray::number(large.port());
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(QColor(30, 120, 200));
  const QByteArray icon = PictureBytes::ToBytes(picture);
  // Coded once: a few tens of kilobytes each.
  const QByteArray bombPage = test::HttpReply::Encode(
      "gzip", "<html><head><title>Bomb</title></head><body>" + QByteArray(kBombBytes, ' ') + "</body></html>");
  const QByteArray bombIcon = test::HttpReply::Encode("gzip", QByteArray(kBombBytes, '\0'));
  const QByteArray largeIcon(kLargeFaviconBytes, 'i');
  const auto coded = [](const QByteArray& body, const QByteArray& type) {
    return test::HttpReply::Text(200, body, type).header("Content-Encoding", "gzip");
  };
  // The pages are made and coded before the server starts: it answers plain and coded pages
  // alike, from memory.
  std::map<QByteArray, QByteArray> made;
  for (int i = 0; i < pages; ++i) {
    const QByteArray page = "/page" + QByteArray::number(i);
    made["/plain" + page] = fullPage("/plain" + page);
    made["/gz" + page] = test::HttpReply::Encode("gzip", fullPage("/gz" + page));
    made["/bigfav" + page] = fullPage("/bigfav" + page, "<link rel=\"shortcut icon\" href=\"/large.ico\">");
    made["/bombfav" + page] = fullPage("/bombfav" + page, "<link rel=\"shortcut icon\" href=\"/bomb.ico\">");
    if (i < kWindowFavicons) {
      made["/winplain" + page] =
          fullPage("/winplain" + page, "<link rel=\"shortcut icon\" href=\"" + largeAt + "/plain.ico\">");
      made["/winprecoded" + page] =
          fullPage("/winprecoded" + page, "<link rel=\"shortcut icon\" href=\"" + largeAt + "/precoded.ico\">");
    }
  }
  server.setHandler([&](const test::HttpRequest& r) {
    const QByteArray& t = r.target;
    test::HttpReply reply;
    if (t == "/favicon.ico") reply = test::HttpReply::Text(200, icon, "image/png");
    else if (t == "/bomb.ico") reply = coded(bombIcon, "image/x-icon");
    else if (t == "/large.ico") reply = test::HttpReply::Text(200, largeIcon, "image/x-icon");
    else if (t.startsWith("/bomb/")) reply = coded(bombPage, "text/html");
    else if (const auto page = made.find(t); page != made.end())
      reply = t.startsWith("/gz/") ? coded(page->second, "text/html") : test::HttpReply::Text(200, page->second);
    else
      reply = test::HttpReply::Text(200, "<html><head><title>Page " + t +
                                             "</title><meta name=\"description\" content=\"d\">"
                                             "</head><body>text</body></html>");
    reply.delayMs = t.startsWith("/slow/") ? kSlowLatencyMs : latency;
    return reply;
  });
  std::printf("%u\n", unsigned(server.port()));
  std::fflush(stdout);
  return QCoreApplication::exec();
}

struct Batch {
  double ms = 0;
  double cpu = 0;  // seconds of this process
  bool complete = false;
};

// One batch of the program: from the paste until the status line closes the run (the moment
// the last item ends), then until every record is written.
Batch runBatch(const QString& category, const QStringList& urls, int limit) {
  Batch batch;
  Dataflow::AddTable(category, "Bookmarks");
  const QString table = Main::get().selectedTable();
  Cache::Maxbookmarks()->Value = limit;
  QElapsedTimer clock;
  std::optional<qint64> closed;
  // The run closes by hiding the status line's background: caught as it happens, not polled.
  struct Closing : QObject {
    std::function<void()> seen;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Hide) seen();
      return false;
    }
  } closing;
  closing.seen = [&] {
    if (!closed && Manager::items().Toprocess() == 0) closed = clock.elapsed();
  };
  Main::get().Statusbkg->installEventFilter(&closing);
  const double cpu0 = cpuSeconds();
  clock.start();
  auto* processor = new Processor(RunPages());
  processor->Nondrop = urls.join('\r');
  processor->Category = table;
  processor->Run();
  const int n = int(urls.size());
  batch.complete = runUntil([&] { return closed.has_value() && processed(table) >= n; }, 600000);
  batch.cpu = cpuSeconds() - cpu0;
  batch.ms = closed ? double(*closed) : double(clock.elapsed());
  Main::get().Statusbkg->removeEventFilter(&closing);
  return batch;
}

// The program started with the bookmarks view shown, the network up and "Auto retrieval" on.
bool startRetrieving(test::Program& program) {
  if (!program.start()) return false;
  test::loaderDone();
  Tabs::Swap("Bookmarks");
  platform::setNetworkAvailableForTesting(true);
  Main::get().Dryswitch->setValue(true);
  return true;
}

// A run of the program: the batch of N pages, then one of pages that each keep a connection
// waiting, whose CPU is nearly all the part that grows with the batch's duration. Prints
// "ms cpuPerPageMs cpuPerSecondMs memBefore memAfter memSettled shown".
int runProgram(const QByteArray& base, int n, int limit) {
  QStringList urls;
  for (int i = 0; i < n; ++i) urls << QString::fromLatin1(base + "/page" + QByteArray::number(i));
  QStringList slow;
  for (int i = 0; i < kSlowPagesPerConnection * limit; ++i) {
    slow << QString::fromLatin1(base + "/slow/page" + QByteArray::number(i));
  }
  // No modal answerer: its polling would count as the program's CPU.
  test::Program program;
  if (!startRetrieving(program)) return 1;
  const bool shown = Main::get().isVisible();
  const double before = memoryMB("VmRSS");
  const Batch pages = runBatch("Bench", urls, limit);
  const double after = memoryMB("VmRSS");
  // What the items left behind has been freed once the event loop has run a while.
  runUntil([] { return false; }, 2000);
  const double settled = memoryMB("VmRSS");
  const Batch waiting = pages.complete ? runBatch("Waiting", slow, limit) : Batch{};
  program.stop();
  if (!pages.complete || !waiting.complete) {
    std::printf("incomplete\n");
    return 1;
  }
  const double perPage = pages.cpu / n;
  const double perSecond = qMax(0.0, waiting.cpu - perPage * double(slow.size())) / (waiting.ms / 1000.0);
  std::printf("%.0f %.4f %.2f %.1f %.1f %.1f %d\n", pages.ms, perPage * 1000.0, perSecond * 1000.0, before, after,
              settled, shown ? 1 : 0);
  return 0;
}

// A run of the program over n pages under one path, "Data cutoff" off, with every turn of the
// event loop watched or not. Prints "ms cpuPerPageMs memBefore memPeak longestTurnMs".
int runCoded(const QByteArray& base, const QByteArray& path, int n, int limit, bool watch) {
  QStringList urls;
  for (int i = 0; i < n; ++i) urls << QString::fromLatin1(base + "/" + path + "/page" + QByteArray::number(i));
  test::Program program;
  if (!startRetrieving(program)) return 1;
  (*Cache::Masterprefs()->Find("QVAutoretDataCutoff"))->Value = false;
  const double before = memoryMB("VmRSS");
  QElapsedTimer clock;
  clock.start();
  std::optional<bench::TurnWatch> turns;
  if (watch) turns.emplace(clock);
  const Batch batch = runBatch("Coded", urls, limit);
  if (turns) turns->stopAt(clock.nsecsElapsed());
  const double peak = memoryMB("VmHWM");
  program.stop();
  if (!batch.complete) {
    std::printf("incomplete\n");
    return 1;
  }
  std::printf("%.0f %.4f %.1f %.1f %.2f\n", batch.ms, batch.cpu / n * 1000.0, before, peak,
              turns ? turns->longestMs() : 0.0);
  return 0;
}

// A run of the program with its window shown on X: n pages under one path, at the preferences'
// defaults. It says "ready" once its window is up, waits for a line on its standard input, and
// prints "ms peak" once every page's record is written and every favicon has ended.
int runWindow(const QByteArray& base, const QByteArray& path, int n, int limit) {
  QStringList urls;
  for (int i = 0; i < n; ++i) urls << QString::fromLatin1(base + "/" + path + "/page" + QByteArray::number(i));
  test::Program program;
  if (!startRetrieving(program) || !Main::get().isVisible()) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  const auto asked = [] {
    pollfd in{0, POLLIN, 0};
    return ::poll(&in, 1, 0) > 0;
  };
  if (!runUntil(asked, 600000)) return 1;
  QElapsedTimer clock;
  clock.start();
  const Batch batch = runBatch("Window", urls, limit);
  // A favicon's sockets go once its fetch has ended and its record has been told.
  const auto faviconsEnded = [] {
    const std::vector<FaviconSocket*>& sockets = RunPages().FaviconSockets();
    return std::all_of(sockets.begin(), sockets.end(), [](const FaviconSocket* s) { return s == nullptr; });
  };
  const bool ended = batch.complete && runUntil(faviconsEnded, 600000);
  const double ms = double(clock.elapsed());
  const double peak = memoryMB("VmHWM");
  program.stop();
  if (!ended) {
    std::printf("incomplete\n");
    return 1;
  }
  std::printf("%.0f %.1f\n", ms, peak);
  return 0;
}

struct Coded {
  double ms = 0, perPageMs = 0, before = 0, peak = 0, longestMs = 0;
};

std::optional<Coded> measureCoded(const QByteArray& base, const CodedKind& kind, int n, int limit) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {"--coded", QString::fromLatin1(base), kind.path, QString::number(n), QString::number(limit),
               kind.favicons ? "watch" : "-"});
  if (!child.waitForFinished(1200000) || child.exitCode() != 0) return std::nullopt;
  const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
  if (f.size() != 5) return std::nullopt;
  return Coded{f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble(), f[4].toDouble()};
}

struct Window {
  double ms = 0, peak = 0, longestMs = 0;
  int pings = 0;
};

// A run of the window in a process of its own on the bench's X server, whose window manager pings
// the window from the batch's start until every favicon has ended.
std::optional<Window> measureWindow(const QByteArray& base, const WindowKind& kind, int n, int limit,
                                    const QString& display, bench::WindowManager& manager) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("DISPLAY", display);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {"--window", QString::fromLatin1(base), kind.path, QString::number(n), QString::number(limit)});
  const auto line = [&child](int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!child.canReadLine() && child.state() == QProcess::Running && clock.elapsed() < ms) {
      child.waitForReadyRead(100);
    }
    return child.canReadLine() ? child.readLine().trimmed() : QByteArray();
  };
  const auto end = [&child] {
    if (!child.waitForFinished(60000)) child.kill();
    child.waitForFinished(5000);
  };
  if (!child.waitForStarted(30000) || line(120000) != "ready") {
    end();
    return std::nullopt;
  }
  xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_window_t window = 0;
  const auto found = bench::Clock::now();
  while (!window && bench::msSince(found) < 60000) {
    window = bench::windowOf(c, root, child.processId());
    if (!window) QThread::msleep(50);
  }
  xcb_disconnect(c);
  if (!window) {
    child.kill();
    end();
    return std::nullopt;
  }
  manager.ping(window);
  // Settled: the start-up's work is done once the window answers at once many times running.
  const auto settling = bench::Clock::now();
  for (int quick = 0; quick < 20 && bench::msSince(settling) < 60000;) {
    const auto sent = bench::Clock::now();
    quick = manager.roundTrip(10000) && bench::msSince(sent) < 20 ? quick + 1 : 0;
  }
  manager.measureFrom(bench::Clock::now());
  child.write("go\n");
  child.waitForBytesWritten(5000);
  const QList<QByteArray> f = line(1200000).split(' ');
  manager.stopMeasuring();
  manager.ping(0);
  end();
  if (f.size() != 2 || child.exitCode() != 0) return std::nullopt;
  return Window{f[0].toDouble(), f[1].toDouble(), manager.longestMs(), manager.measured()};
}

struct Figures {
  double ms = 0, perPageMs = 0, perSecondMs = 0, before = 0, after = 0, settled = 0;
  bool shown = false;
};

// Runs the program in a process of its own on the given platform and display.
std::optional<Figures> measureProgram(const QByteArray& base, int n, int limit, const QString& platform,
                                      const QString& display) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", platform);
  if (!display.isEmpty()) env.insert("DISPLAY", display);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {"--program", QString::fromLatin1(base), QString::number(n), QString::number(limit)});
  if (!child.waitForFinished(1200000) || child.exitCode() != 0) return std::nullopt;
  const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
  if (f.size() != 7) return std::nullopt;
  return Figures{f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble(),
                 f[4].toDouble(), f[5].toDouble(), f[6] == "1"};
}

// A curl reading its requests from a configuration file, at most limit at a time.
void startCurl(QProcess& curl, const QString& config, int limit) {
  curl.start("curl", {"-q", "--silent", "--parallel", "--parallel-immediate", "--parallel-max", QString::number(limit),
                      "-K", config});
}

// curl doing the program's requests at the same concurrency: the pages through C connections,
// and beside them each page's favicon, as the program fetches it after its page.
double measureCurl(const QByteArray& base, int n, int limit) {
  QTemporaryDir dir;
  QFile pages(dir.path() + "/pages");
  QFile favicons(dir.path() + "/favicons");
  pages.open(QIODevice::WriteOnly);
  favicons.open(QIODevice::WriteOnly);
  for (int i = 0; i < n; ++i) {
    pages.write("url = \"" + base + "/page" + QByteArray::number(i) + "\"\noutput = \"/dev/null\"\n");
    favicons.write("url = \"" + base + "/favicon.ico\"\noutput = \"/dev/null\"\n");
  }
  pages.close();
  favicons.close();
  QProcess pageCurl;
  QProcess faviconCurl;
  QElapsedTimer clock;
  clock.start();
  startCurl(pageCurl, pages.fileName(), limit);
  startCurl(faviconCurl, favicons.fileName(), limit);
  pageCurl.waitForFinished(600000);
  faviconCurl.waitForFinished(600000);
  return double(clock.elapsed());
}

// An X server to show the window on: the one in DISPLAY, else an Xvfb of this run's own.
QString xDisplay(QProcess& xvfb) {
  const QString current = qEnvironmentVariable("DISPLAY");
  if (!current.isEmpty()) return current;
  if (QStandardPaths::findExecutable("Xvfb").isEmpty()) return {};
  xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp"});
  if (!xvfb.waitForReadyRead(10000)) return {};
  const QByteArray number = xvfb.readLine().trimmed();
  return number.isEmpty() ? QString() : ":" + QString::fromLatin1(number);
}

void printProgram(const char* how, const Figures& f, double bound, double curlMs) {
  std::printf("program, %s: %.0f ms = %.3f x the bound (goal <= %s), %.3f x curl (goal <= 1.03)\n", how, f.ms,
              f.ms / bound, bound > 0 ? "1.05 at C=4, 1.10 at C=16" : "-", f.ms / curlMs);
  std::printf("  CPU %.3f ms a page (goal <= 1 ms), %.1f ms a second of batch\n", f.perPageMs, f.perSecondMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (argc > 3 && std::strcmp(argv[1], "--serve") == 0) return serve(std::atoi(argv[2]), std::atoi(argv[3]));
  if (argc > 4 && std::strcmp(argv[1], "--program") == 0) {
    return runProgram(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  }
  if (argc > 6 && std::strcmp(argv[1], "--coded") == 0) {
    return runCoded(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::strcmp(argv[6], "watch") == 0);
  }
  if (argc > 5 && std::strcmp(argv[1], "--window") == 0) {
    return runWindow(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  }
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int latency = argc > 2 ? std::atoi(argv[2]) : 50;
  const int limit = argc > 3 ? std::atoi(argv[3]) : 4;

  QProcess server;
  server.start(QCoreApplication::applicationFilePath(), {"--serve", QString::number(latency), QString::number(n)});
  if (!server.waitForReadyRead(120000)) {
    std::printf("the server did not start\n");
    return 1;
  }
  const QByteArray base = "http://127.0.0.1:" + server.readLine().trimmed();

  const std::optional<Figures> offscreen = measureProgram(base, n, limit, "offscreen", {});
  const double curlMs = measureCurl(base, n, limit);
  QProcess xvfb;
  const QString display = xDisplay(xvfb);
  std::optional<Figures> onScreen;
  if (!display.isEmpty()) onScreen = measureProgram(base, n, limit, "xcb", display);
  if (xvfb.state() != QProcess::NotRunning) {
    xvfb.terminate();
    xvfb.waitForFinished(5000);
  }
  const int favicons = qMin(kFavicons, n);
  std::vector<std::optional<Coded>> coded;
  for (const CodedKind& kind : kCodedKinds)
    coded.push_back(measureCoded(base, kind, kind.favicons ? favicons : n, limit));
  // The window's runs on an X server whose window manager is the bench.
  const int windowFavicons = qMin(kWindowFavicons, n);
  std::vector<std::optional<Window>> windows;
  QProcess ownX;
  const QString ownDisplay = QStandardPaths::findExecutable("Xvfb").isEmpty() ? QString() : bench::startXvfb(ownX);
  bool managed = false;
  if (!ownDisplay.isEmpty()) {
    bench::WindowManager manager(ownDisplay);
    managed = manager.managing();
    for (const WindowKind& kind : kWindowKinds) {
      if (managed) windows.push_back(measureWindow(base, kind, windowFavicons, limit, ownDisplay, manager));
    }
  }
  if (ownX.state() != QProcess::NotRunning) {
    ownX.terminate();
    ownX.waitForFinished(5000);
  }
  server.kill();
  server.waitForFinished();

  const double bound = double(n) * latency / limit;
  std::printf("pages %d, latency %d ms, connections %d; bound N x L / C = %.0f ms\n", n, latency, limit, bound);
  std::printf("curl --parallel, pages and favicons: %.0f ms = %.3f x the bound\n", curlMs, curlMs / bound);
  if (!offscreen) {
    std::printf("the program did not retrieve every page offscreen\n");
    return 1;
  }
  printProgram("offscreen", *offscreen, bound, curlMs);
  std::printf("  memory: %.1f MB before, %.1f MB at the end of the batch, %.1f MB 2 s later (%+.1f MB)\n",
              offscreen->before, offscreen->after, offscreen->settled, offscreen->settled - offscreen->before);
  if (display.isEmpty()) {
    std::printf("program, window shown: no X server (no DISPLAY and no Xvfb): skipped\n");
  } else if (!onScreen) {
    std::printf("program, window shown on %s: the program did not retrieve every page\n", qPrintable(display));
    return 1;
  } else {
    printProgram(onScreen->shown ? "window shown on X" : "on X, window NOT shown", *onScreen, bound, curlMs);
  }
  std::printf("coded answers, offscreen, \"Data cutoff\" off, %d connections, each kind in a process of its own:\n",
              limit);
  bool all = true;
  for (std::size_t i = 0; i < coded.size(); ++i) {
    const CodedKind& kind = kCodedKinds[i];
    if (!coded[i]) {
      std::printf("  %s: the program did not retrieve every page\n", kind.what);
      all = false;
      continue;
    }
    const Coded& c = *coded[i];
    const std::optional<Coded>& plain = kind.against >= 0 ? coded[std::size_t(kind.against)] : std::nullopt;
    if (kind.favicons) {
      std::printf("  %d %s: %.0f ms, peak %.1f MB (%.1f MB before the batch), longest wait %.1f ms (goal <= 100 ms)\n",
                  favicons, kind.what, c.ms, c.peak, c.before, c.longestMs);
      if (plain) {
        std::printf("    %.3f x the time, %.3f x the peak, %.3f x the longest wait of the plain ones\n",
                    c.ms / plain->ms, c.peak / plain->peak, c.longestMs / plain->longestMs);
      }
    } else {
      std::printf("  %d %s: %.0f ms, CPU %.3f ms a page, peak %.1f MB (%.1f MB before the batch)\n", n, kind.what, c.ms,
                  c.perPageMs, c.peak, c.before);
      if (plain) {
        std::printf("    %.3f x the time, %.3f x the CPU a page, %.3f x the peak of the plain ones\n", c.ms / plain->ms,
                    c.perPageMs / plain->perPageMs, c.peak / plain->peak);
      }
    }
  }
  if (ownDisplay.isEmpty() || !managed) {
    std::printf("window on an X server of the bench's own: %s: skipped\n",
                ownDisplay.isEmpty() ? "no Xvfb" : "no window manager could be the bench");
    return all ? 0 : 1;
  }
  std::printf(
      "window shown on an Xvfb of the bench's own, the preferences' defaults, %d connections, the window "
      "pinged (_NET_WM_PING) from the batch's start until every favicon ended:\n",
      limit);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const WindowKind& kind = kWindowKinds[i];
    if (!windows[i]) {
      std::printf("  %s: the program did not end every page and favicon\n", kind.what);
      all = false;
      continue;
    }
    const Window& w = *windows[i];
    std::printf(
        "  %d pages whose %s: %.0f ms, longest wait of the window %.1f ms (goal <= 100 ms), %d pings answered, "
        "peak %.1f MB\n",
        windowFavicons, kind.what, w.ms, w.longestMs, w.pings, w.peak);
    if (i > 0 && windows[0]) {
      std::printf("    %.3f x the longest wait, %.3f x the peak of the plain ones\n",
                  w.longestMs / windows[0]->longestMs, w.peak / windows[0]->peak);
    }
  }
  if (!all) return 1;
  return 0;
}
