// Intake of a long pasted list with automatic retrieval off: the program storing N addresses
// as records and rows, against SQLite inserting the same rows in one transaction. For
// comparison, the same list taken in with automatic retrieval on, while the pages it admits
// never answer (so the figure is the intake's, not the network's).
//
//   bench_intake [N addresses ...]     (default 10000 100000)
//
// Each figure comes from a process of its own: the time from the paste to the end of the
// batch, and the resident memory the batch added.
#include "app/Dataflow.h"
#include "platform/NetworkStatus.h"
#include "prefs/Cache.h"
#include "tests/support/HttpServer.h"
#include "retrieval/Processor.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "ui/chrome/Switchex.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace zol;

namespace {

// The resident memory of this process, in kB.
qint64 residentKB() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  }
  return 0;
}

QStringList addresses(int n) {
  QStringList urls;
  urls.reserve(n);
  for (int i = 0; i < n; ++i) urls << QString("http://host%1.example.com/dir/page%1.html").arg(i);
  return urls;
}

struct Run {
  double ms = 0;
  qint64 memoryKB = 0;  // resident memory the run added
  int stored = 0;
};

// The program taking the list in as a paste, until its batch has ended.
Run program(int n, bool retrieval) {
  Run run;
  test::ModalAnswerer answers;
  test::HttpServer server;
  test::HttpReply stall;
  stall.stall = true;
  server.setHandler([&](const test::HttpRequest&) { return stall; });
  test::Program program;
  if (!program.start()) return run;
  Tabs::Swap("Bookmarks");
  Dataflow::AddTable("Bench", "Bookmarks");
  platform::setNetworkAvailableForTesting(true);
  Main::get().Dryswitch->setValue(retrieval);
  Cache::Maxbookmarks->Value = 4;
  const QString table = Main::get().selectedTable();
  QStringList urls = addresses(n);
  if (retrieval) {
    for (int i = 0; i < n; ++i) urls[i] = QString::fromLatin1(server.url("/page" + QByteArray::number(i)));
  }
  const QString text = urls.join('\n');
  QApplication::processEvents();
  const qint64 before = residentKB();
  QElapsedTimer clock;
  clock.start();
  QPointer<Processor> batch = new Processor();
  batch->Nondrop = text;
  batch->Category = table;
  batch->Run();
  while (batch && clock.elapsed() < 3600000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  run.ms = double(clock.elapsed());
  run.memoryKB = residentKB() - before;
  run.stored = qMax(0, Dataflow::CountRecords(table));
  if (Main::get().Bookmarks->rowCount() != run.stored) run.stored = -1;
  program.stop();
  return run;
}

// SQLite alone: the same rows into a table of the same form, in one transaction.
Run reference(int n) {
  Run run;
  QTemporaryDir dir;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "reference");
    db.setDatabaseName(dir.path() + "/reference.data");
    if (!db.open()) return run;
    QSqlQuery q(db);
    q.exec(Dataflow::TableStatement("Table_1"));
    const QStringList urls = addresses(n);
    const qint64 before = residentKB();
    QElapsedTimer clock;
    clock.start();
    db.transaction();
    q.prepare(Dataflow::ManualStatement("Table_1"));
    const QString stem = QString::number(QDateTime::currentSecsSinceEpoch()) + "42";
    const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
    for (int i = 0; i < n; ++i) {
      const QString base = urls[i].left(urls[i].indexOf('/', 8) + 1);
      q.bindValue(0, stem + QString::number(i));
      q.bindValue(1, base);
      q.bindValue(2, "Untitled");
      q.bindValue(3, base);
      q.bindValue(4, now);
      q.bindValue(5, now);
      if (q.exec()) ++run.stored;
    }
    db.commit();
    run.ms = double(clock.elapsed());
    run.memoryKB = residentKB() - before;
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("reference");
  return run;
}

// Each measurement runs in a process of its own, so that one leaves no memory to the next.
Run measureApart(const QString& mode, int n) {
  Run run;
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), {"--run", mode, QString::number(n)});
  if (!child.waitForFinished(3600000)) return run;
  const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
  if (fields.size() != 3) return run;
  run.ms = fields[0].toDouble();
  run.memoryKB = fields[1].toLongLong();
  run.stored = fields[2].toInt();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments().mid(1);
  if (args.size() == 3 && args[0] == "--run") {
    const int n = args[2].toInt();
    const Run r = args[1] == "sqlite" ? reference(n) : program(n, args[1] == "on");
    std::printf("%.0f %lld %d\n", r.ms, r.memoryKB, r.stored);
    return 0;
  }
  QList<int> sizes;
  for (const QString& a : args) sizes << a.toInt();
  if (sizes.isEmpty()) sizes = {10000, 100000};

  int failures = 0;
  for (int n : sizes) {
    const Run ref = measureApart("sqlite", n);
    const Run prog = measureApart("off", n);
    const Run queued = measureApart("on", n);
    if (prog.stored != n || ref.stored != n || queued.stored != n) {
      std::printf("%d addresses: only %d stored by the program (%d with retrieval on), %d by SQLite\n", n,
                  prog.stored, queued.stored, ref.stored);
      ++failures;
      continue;
    }
    std::printf("%d addresses, retrieval off: program %.0f ms (%.0f a second), %.0f kB resident (%.0f bytes an address)\n",
                n, prog.ms, n * 1000.0 / qMax(1.0, prog.ms), double(prog.memoryKB), prog.memoryKB * 1024.0 / n);
    std::printf("%d addresses: SQLite in one transaction %.0f ms, %.0f kB resident; program / SQLite = %.1f\n", n,
                ref.ms, double(ref.memoryKB), prog.ms / qMax(1.0, ref.ms));
    std::printf("%d addresses, retrieval on (queued): program %.0f ms (%.0f a second), %.0f kB resident (%.0f bytes an address)\n",
                n, queued.ms, n * 1000.0 / qMax(1.0, queued.ms), double(queued.memoryKB),
                queued.memoryKB * 1024.0 / n);
  }
  return failures == 0 ? 0 : 1;
}
