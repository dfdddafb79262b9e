// Retrieval against a local server that answers every page and favicon after a fixed
// latency: the program's time against the bound N x L / C, and against curl doing the same
// requests at the same concurrency; the program's own CPU per page and its memory before and
// after the batch. The server runs in a process of its own (this program, started with
// "--serve"), so that the figures of this process are the program's alone.
//
//   bench_retrieval [N pages] [L latency ms] [C connections]
#include "app/Dataflow.h"
#include "app/PictureBytes.h"
#include "platform/NetworkStatus.h"
#include "prefs/Cache.h"
#include "retrieval/Manager.h"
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
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <sys/resource.h>

using namespace zol;

namespace {

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The resident memory of this process in MB.
double residentMB() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  }
  return 0;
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

// The server: every page and the favicon after the latency, one answer per connection.
int serve(int latency) {
  test::HttpServer server;
  server.maxRequests = 1 << 30;
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(QColor(30, 120, 200));
  const QByteArray icon = PictureBytes::ToBytes(picture);
  server.setHandler([&](const test::HttpRequest& r) {
    test::HttpReply reply = r.target == "/favicon.ico"
                                ? test::HttpReply::Text(200, icon, "image/png")
                                : test::HttpReply::Text(200, "<html><head><title>Page " + r.target +
                                                                 "</title><meta name=\"description\" content=\"d\">"
                                                                 "</head><body>text</body></html>");
    reply.delayMs = latency;
    return reply;
  });
  std::printf("%u\n", unsigned(server.port()));
  std::fflush(stdout);
  return QCoreApplication::exec();
}

// A curl reading its requests from a configuration file, at most limit at a time.
void startCurl(QProcess& curl, const QString& config, int limit) {
  curl.start("curl", {"-q", "--silent", "--parallel", "--parallel-immediate", "--parallel-max", QString::number(limit),
                      "-K", config});
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (argc > 2 && std::strcmp(argv[1], "--serve") == 0) return serve(std::atoi(argv[2]));
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int latency = argc > 2 ? std::atoi(argv[2]) : 50;
  const int limit = argc > 3 ? std::atoi(argv[3]) : 4;

  QProcess server;
  server.start(QCoreApplication::applicationFilePath(), {"--serve", QString::number(latency)});
  if (!server.waitForReadyRead(10000)) {
    std::printf("the server did not start\n");
    return 1;
  }
  const QByteArray base = "http://127.0.0.1:" + server.readLine().trimmed();
  QStringList urls;
  for (int i = 0; i < n; ++i) urls << QString::fromLatin1(base + "/page" + QByteArray::number(i));

  // The program. No modal answerer: its polling would count as the program's CPU.
  test::Program program;
  if (!program.start()) return 1;
  test::loaderDone();
  Tabs::Swap("Bookmarks");
  platform::setNetworkAvailableForTesting(true);
  Dataflow::AddTable("Bench", "Bookmarks");
  Main::get().Dryswitch->setValue(true);
  Cache::Maxbookmarks->Value = limit;
  const QString table = Main::get().selectedTable();
  const double before = residentMB();
  QElapsedTimer clock;
  const double cpu0 = cpuSeconds();
  clock.start();
  auto* batch = new Processor();
  batch->Nondrop = urls.join('\r');
  batch->Category = table;
  batch->Run();
  // The records are counted only once the run has ended: a count costs a walk through the table.
  const bool complete = runUntil([&] { return Manager::Toprocess == 0 && processed(table) >= n; }, 600000);
  const double programMs = double(clock.elapsed());
  const double programCpu = cpuSeconds() - cpu0;
  const double after = residentMB();
  // What the items left behind has been freed once the event loop has run a while.
  runUntil([] { return false; }, 2000);
  const double settled = residentMB();
  program.stop();
  if (!complete) {
    std::printf("only %d of %d pages were retrieved\n", processed(table), n);
    return 1;
  }

  // curl doing the same requests with the same concurrency: the pages through C connections,
  // and beside them each page's favicon, as the program fetches it after its page.
  QTemporaryDir dir;
  QFile pages(dir.path() + "/pages");
  QFile favicons(dir.path() + "/favicons");
  pages.open(QIODevice::WriteOnly);
  favicons.open(QIODevice::WriteOnly);
  for (const QString& url : urls) {
    pages.write("url = \"" + url.toLatin1() + "\"\noutput = \"/dev/null\"\n");
    favicons.write("url = \"" + base + "/favicon.ico\"\noutput = \"/dev/null\"\n");
  }
  pages.close();
  favicons.close();
  QProcess pageCurl;
  QProcess faviconCurl;
  clock.restart();
  startCurl(pageCurl, pages.fileName(), limit);
  startCurl(faviconCurl, favicons.fileName(), limit);
  runUntil([&] { return pageCurl.state() == QProcess::NotRunning && faviconCurl.state() == QProcess::NotRunning; },
           600000);
  const double curlMs = double(clock.elapsed());
  server.kill();
  server.waitForFinished();

  const double bound = double(n) * latency / limit;
  std::printf("pages %d, latency %d ms, connections %d\n", n, latency, limit);
  std::printf("program: %.0f ms (%.2f x the bound of %.0f ms), %.3f ms of its own CPU per page\n", programMs,
              programMs / bound, bound, programCpu * 1000.0 / n);
  std::printf("program memory: %.1f MB before, %.1f MB at the end of the batch, %.1f MB 2 s later (%+.1f MB)\n", before,
              after, settled, settled - before);
  std::printf("curl, pages and favicons: %.0f ms (%.2f x the bound); program / curl = %.2f\n", curlMs, curlMs / bound,
              programMs / curlMs);
  return 0;
}
