// An accelerated download against a local server that holds each connection to R bytes a
// second: the program (acceleration on, six segments) against the time its own rule allows
// (eight slow seconds, then the rest over seven connections), against one plain curl, and
// against aria2c and axel with seven connections each. Every copy is checked byte for byte.
// Then the program's joining of seven parts against cat of the same parts. The server is a
// process of its own (this program, started with "--serve").
//
//   bench_download [S size in KiB] [R rate in KiB/s]
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/MainView.h"
#include "app/RowStore.h"
#include "downloads/Curl.h"
#include "downloads/DownloadEngine.h"
#include "platform/Fiber.h"
#include "platform/NetworkStatus.h"
#include "prefs/Cache.h"
#include "retrieval/Processor.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

using namespace zol;

namespace {

// Serves one file at every path, with byte ranges, each connection held to rate bytes a
// second by a token bucket: a late turn of the event loop catches up, never exceeds it.
class ThrottledServer : public QObject {
 public:
  ThrottledServer(const QByteArray& body, qint64 rate) : body_(body), rate_(rate) {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        auto c = std::make_unique<Client>();
        c->socket = s;
        connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
          clients_.erase(s);
          s->deleteLater();
        });
        clients_[s] = std::move(c);
      }
    });
    pump_.setInterval(5);
    connect(&pump_, &QTimer::timeout, this, &ThrottledServer::pump);
    pump_.start();
  }
  quint16 port() const { return server_.serverPort(); }

 private:
  struct Client {
    QTcpSocket* socket = nullptr;
    QByteArray in;
    qint64 from = 0, to = 0, sent = 0;
    QElapsedTimer clock;
    bool sending = false;
  };

  void read(QTcpSocket* s) {
    Client& c = *clients_[s];
    c.in += s->readAll();
    const qsizetype end = c.in.indexOf("\r\n\r\n");
    if (end < 0 || c.sending) return;
    const QByteArray head = c.in.left(end);
    c.in.remove(0, end + 4);
    const bool onlyHead = head.startsWith("HEAD ");
    const qint64 size = body_.size();
    qint64 from = 0, to = size - 1;
    bool ranged = false;
    for (const QByteArray& line : head.split('\n')) {
      const QByteArray l = line.trimmed();
      if (!l.toLower().startsWith("range: bytes=")) continue;
      const QByteArray asked = l.mid(13);
      const qsizetype dash = asked.indexOf('-');
      from = asked.left(dash).toLongLong();
      const QByteArray last = asked.mid(dash + 1).trimmed();
      to = last.isEmpty() ? size - 1 : qMin(size - 1, last.toLongLong());
      ranged = true;
    }
    QByteArray answer = ranged ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(from) + "-" +
                                     QByteArray::number(to) + "/" + QByteArray::number(size) + "\r\n"
                               : QByteArray("HTTP/1.1 200 OK\r\n");
    answer += "ETag: \"bench\"\r\nAccept-Ranges: bytes\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
              QByteArray::number(to - from + 1) + "\r\nConnection: close\r\n\r\n";
    s->write(answer);
    c.from = from;
    c.to = onlyHead ? from - 1 : to;
    c.sent = 0;
    c.sending = true;
    c.clock.start();
    if (onlyHead) s->disconnectFromHost();
  }

  void pump() {
    std::vector<QTcpSocket*> done;
    for (auto& [s, c] : clients_) {
      if (!c->sending) continue;
      const qint64 length = c->to - c->from + 1;
      const qint64 allowed = qMin(length, rate_ * c->clock.elapsed() / 1000 + rate_ / 50);
      // Hand the socket no more than it can pass on soon, so the bucket sets the pace.
      if (allowed > c->sent && s->bytesToWrite() < 65536) {
        const qint64 n = qMin(allowed - c->sent, qint64(262144));
        s->write(body_.constData() + c->from + c->sent, n);
        c->sent += n;
      }
      if (c->sent >= length) {
        c->sending = false;
        done.push_back(s);
      }
    }
    for (QTcpSocket* s : done) s->disconnectFromHost();
  }

  QByteArray body_;
  qint64 rate_;
  QTcpServer server_;
  QTimer pump_;
  std::map<QTcpSocket*, std::unique_ptr<Client>> clients_;
};

// The file served: the same bytes in the server's process and in this one, which checks the copies.
QByteArray fileBody(qint64 size) {
  QByteArray body(size, Qt::Uninitialized);
  QRandomGenerator(42).fillRange(reinterpret_cast<quint32*>(body.data()), static_cast<qsizetype>(size / 4));
  return body;
}

QByteArray readAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a program to its end while the server keeps serving; its time in seconds, or -1.
double timed(const QString& program, const QStringList& args, int limitMs, const QString& out = {}) {
  QProcess p;
  p.setProgram(program);
  p.setArguments(args);
  p.setStandardInputFile(QProcess::nullDevice());
  if (!out.isEmpty()) p.setStandardOutputFile(out);
  else p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer t;
  t.start();
  p.start();
  if (!test::spinUntil([&] { return p.state() == QProcess::NotRunning; }, limitMs)) {
    p.kill();
    test::spinUntil([&] { return p.state() == QProcess::NotRunning; }, 5000);
    return -1;
  }
  const double seconds = double(t.nsecsElapsed()) / 1e9;
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? seconds : -1;
}

QString verdict(const QByteArray& copy, const QByteArray& body) { return copy == body ? "identical" : "DIFFERENT"; }

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const bool serving = argc > 1 && std::strcmp(argv[1], "--serve") == 0;
  if (serving) {
    --argc;
    ++argv;
  }
  const qint64 size = (argc > 1 ? std::atoll(argv[1]) : 65536) * 1024;
  const qint64 rate = (argc > 2 ? std::atoll(argv[2]) : 1024) * 1024;
  const QByteArray body = fileBody(size);
  if (serving) {
    ThrottledServer server(body, rate);
    std::printf("%u\n", unsigned(server.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
  }
  // The server runs in a process of its own, so that its pumping is not the program's CPU nor
  // waits on the program's event loop.
  QProcess serverProcess;
  serverProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  serverProcess.start(QCoreApplication::applicationFilePath(),
                      {"--serve", QString::number(size / 1024), QString::number(rate / 1024)});
  if (!serverProcess.waitForReadyRead(30000)) {
    std::printf("the server did not start\n");
    return 1;
  }
  const QString url = "http://127.0.0.1:" + QString::fromLatin1(serverProcess.readLine().trimmed()) + "/file.bin";
  QTemporaryDir work;
  const double sizeMiB = double(size) / 1048576.0;
  const double rule = double(size) <= 8.0 * double(rate) ? double(size) / double(rate)
                                                          : 8.0 + (double(size) - 8.0 * double(rate)) / (7.0 * double(rate));
  const int limitMs = int(2 * double(size) / double(rate) * 1000) + 60000;
  std::printf("download of %.1f MiB, each connection held to %.0f KiB/s\n", sizeMiB, double(rate) / 1024);
  std::printf("  the rule allows %.2f s (eight slow seconds, then the rest over seven connections)\n", rule);
  bool ok = true;

  // The program, started for real in a home of its own.
  double mine = -1;
  {
    test::ModalAnswerer answers;
    test::Program program;
    if (!program.start()) return 1;
    platform::setNetworkAvailableForTesting(true);
    Tabs::Swap("Downloads");
    Dataflow::AddTable("Bench", "Downloads");
    const QString folder = work.path() + "/program";
    QDir().mkpath(folder);
    const auto set = [](const char* key, const QVariant& v) { (*Cache::Masterprefs()->Find(key))->Value = v; };
    set("QVDownloadShellPath", folder);
    set("QVDownloadAcceleration", true);
    set("QVBoosterSegments", 6);
    set("QVMaximumDownloadSpeed", "1179");  // a limit far above seven connections' worth
    QElapsedTimer t;
    t.start();
    auto* processor = new Processor(RunPages());
    processor->Nondrop = url;
    processor->Category = Main::get().selectedTable();
    processor->Run();
    const bool ended = test::spinUntil(
        [] {
          const auto& curls = EngineRun::get().Downloads().Curls();
          return !curls.empty() && curls.front()->Performed;
        },
        limitMs);
    mine = t.elapsed() / 1000.0;
    const QByteArray copy = readAll(folder + "/file.bin");
    std::printf("  program   %7.2f s  %.2f x the rule  %s  (%s)\n", mine, mine / rule, qPrintable(verdict(copy, body)),
                qPrintable(MainView::get().Bookmarks->cell(0, 1)));
    ok = ok && ended && copy == body;
    program.stop();
  }

  struct Reference {
    const char* name;
    QString program;
    QStringList args;
    QString file;
  };
  const QString dir = work.path();
  const Reference references[] = {
      {"curl", "curl", {"-s", "-o", dir + "/curl.bin", "--url", url}, dir + "/curl.bin"},
      // Pieces of 1 MiB: with its default of 20 MiB aria2c would not open seven connections.
      {"aria2c", "aria2c",
       {"-x", "7", "-s", "7", "-k", "1M", "-q", "--file-allocation=none", "--allow-overwrite=true", "-d", dir, "-o",
        "aria2c.bin", url},
       dir + "/aria2c.bin"},
      {"axel", "axel", {"-n", "7", "-q", "-o", dir + "/axel.bin", url}, dir + "/axel.bin"},
  };
  for (const Reference& r : references) {
    if (QStandardPaths::findExecutable(r.program).isEmpty()) {
      std::printf("  %-8s  not installed: skipped\n", r.name);
      continue;
    }
    const double seconds = timed(r.program, r.args, limitMs);
    const QByteArray copy = readAll(r.file);
    std::printf("  %-8s  %7.2f s  the program takes %.2f x its time  %s\n", r.name, seconds,
                seconds > 0 ? mine / seconds : 0.0, qPrintable(verdict(copy, body)));
    ok = ok && seconds > 0 && copy == body;
  }

  // Joining: seven parts of the same file, by the program's own copy and by cat.
  const QString parts = dir + "/parts";
  QDir().mkpath(parts);
  QStringList names;
  const qint64 piece = size / 7;
  QList<qint64> offsets;
  for (int i = 0; i < 7; ++i) {
    const qint64 from = i * piece;
    const qint64 length = i == 6 ? size - from : piece;
    QFile f(parts + "/part" + QString::number(i));
    f.open(QIODevice::WriteOnly);
    f.write(body.constData() + from, length);
    names << f.fileName();
    offsets << from;
  }
  double best = 1e9, bestCat = 1e9;
  bool joined = true;
  for (int round = 0; round < 3; ++round) {
    QFile::remove(dir + "/joined.bin");
    QElapsedTimer t;
    t.start();
    bool done = false;
    // In a cooperative thread, as the joining thread runs, yielding after every piece.
    Fiber fiber([&] {
      QFile join(dir + "/joined.bin");
      for (int i = 0; i < 7; ++i) {
        join.open(i == 0 ? QIODevice::ReadWrite | QIODevice::Truncate : QIODevice::ReadWrite);
        joined = Streamer::CopyPart(join, names[i], static_cast<quint64>(offsets[i])) && joined;
        join.close();
        Fiber::yield();
      }
      done = true;
    });
    fiber.run();
    test::spinUntil([&] { return done; }, 600000);
    best = qMin(best, double(t.nsecsElapsed()) / 1e9);
    const double c = timed("cat", names, 600000, dir + "/cat.bin");
    if (c > 0) bestCat = qMin(bestCat, c);
  }
  const bool same = readAll(dir + "/joined.bin") == body && readAll(dir + "/cat.bin") == body;
  std::printf("joining seven parts of %.1f MiB (best of three)\n", sizeMiB);
  std::printf("  program   %7.3f s  %8.0f MiB/s\n", best, sizeMiB / best);
  std::printf("  cat       %7.3f s  %8.0f MiB/s\n", bestCat, sizeMiB / bestCat);
  std::printf("  the program joins at %.2f of cat's speed  %s\n", bestCat / best, same ? "identical" : "DIFFERENT");
  ok = ok && joined && same;
  serverProcess.kill();
  serverProcess.waitForFinished();
  return ok ? 0 : 1;
}
