// Retrieval against a local server that answers every page and favicon after a fixed
// latency: the program's time against the bound N x L / C, and against curl fetching the
// same pages with the same number of parallel connections.
//
//   bench_retrieval [N pages] [L latency ms] [C connections]
#include "app/Dataflow.h"
#include "app/Box.h"
#include "app/PictureBytes.h"
#include "platform/NetworkStatus.h"
#include "prefs/Cache.h"
#include "retrieval/Manager.h"
#include "retrieval/Processor.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "ui/chrome/Switchex.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QApplication>
#include <QImage>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

using namespace zol;

namespace {

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int processed(const QString& table) {
  return qMax(0, Dataflow::CountRecords(table, true));
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int latency = argc > 2 ? std::atoi(argv[2]) : 50;
  const int limit = argc > 3 ? std::atoi(argv[3]) : 4;

  test::HttpServer server;
  server.maxRequests = 4 * n + 100;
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
  QStringList urls;
  for (int i = 0; i < n; ++i) urls << QString::fromLatin1(server.url("/page" + QByteArray::number(i)));

  // The program.
  test::ModalAnswerer answers;
  test::Program program;
  if (!program.start()) return 1;
  Tabs::Swap("Bookmarks");
  platform::setNetworkAvailableForTesting(true);
  Dataflow::AddTable("Bench", "Bookmarks");
  Main::get().Dryswitch->setValue(true);
  Cache::Maxbookmarks->Value = limit;
  const QString table = Main::get().selectedTable();
  QElapsedTimer clock;
  const double cpu0 = cpuSeconds();
  clock.start();
  auto* batch = new Processor();
  batch->Nondrop = urls.join('\r');
  batch->Category = table;
  batch->Run();
  int done = 0;
  {
    // The event loop sleeps between events; progress is looked at every 50 ms.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
      done = processed(table);
      if (done >= n || clock.elapsed() > 600000) loop.quit();
    });
    check.start(50);
    loop.exec();
  }
  const double programMs = double(clock.elapsed());
  const double programCpu = cpuSeconds() - cpu0;
  program.stop();
  if (done < n) {
    std::printf("only %d of %d pages were retrieved\n", done, n);
    return 1;
  }

  // curl with the same pages, page and favicon each, C at a time. The server runs here, so
  // curl runs beside this event loop.
  QTemporaryDir dir;
  QFile config(dir.path() + "/urls");
  config.open(QIODevice::WriteOnly);
  for (const QString& url : urls) {
    config.write("url = \"" + url.toLatin1() + "\"\noutput = \"/dev/null\"\n");
    config.write("url = \"" + server.url("/favicon.ico") + "\"\noutput = \"/dev/null\"\n");
  }
  config.close();
  QProcess curl;
  clock.restart();
  curl.start("curl", {"--silent", "--parallel", "--parallel-immediate", "--parallel-max", QString::number(limit), "-K", config.fileName()});
  {
    QEventLoop loop;
    QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    if (curl.state() != QProcess::NotRunning) loop.exec();
  }
  const double curlMs = double(clock.elapsed());

  const double bound = double(n) * latency / limit;
  std::printf("pages %d, latency %d ms, connections %d\n", n, latency, limit);
  std::printf("program: %.0f ms (%.2f x the bound of %.0f ms), %.2f ms of its own CPU per page\n", programMs,
              programMs / bound, bound, programCpu * 1000.0 / n);
  std::printf("curl --parallel: %.0f ms (%.2f x the bound); program / curl = %.2f\n", curlMs, curlMs / bound,
              programMs / curlMs);
  return 0;
}
