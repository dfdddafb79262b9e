// Intake of a long pasted list with automatic retrieval off: the program storing N addresses
// as records and rows, against SQLite inserting the same rows in one transaction.
//
//   bench_intake [N addresses ...]     (default 10000 100000)
#include "app/Dataflow.h"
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
Run program(int n) {
  Run run;
  test::ModalAnswerer answers;
  test::Program program;
  if (!program.start()) return run;
  Tabs::Swap("Bookmarks");
  Dataflow::AddTable("Bench", "Bookmarks");
  Main::get().Dryswitch->setValue(false);
  const QString table = Main::get().selectedTable();
  const QString text = addresses(n).join('\n');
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
  auto rs = Dataflow::MaxDB->select("SELECT count(*) FROM " + table);
  run.stored = rs ? rs->idxField(0).toInt() : 0;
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
    q.exec("Create Table Table_1 (" + Dataflow::FieldString() + ")");
    const QStringList urls = addresses(n);
    const qint64 before = residentKB();
    QElapsedTimer clock;
    clock.start();
    db.transaction();
    q.prepare(
        "INSERT INTO Table_1 (fHandle, fAddress, fTitle, fHostname, fProcessed, fCustomIcon, fCreated, fModified)"
        " VALUES (?, ?, ?, ?, 1, 0, ?, ?)");
    const QString stem = QString::number(QDateTime::currentSecsSinceEpoch()) + "42";
    for (int i = 0; i < n; ++i) {
      const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
      const QString base = urls[i].left(urls[i].indexOf('/', 8) + 1);
      q.addBindValue(stem + QString::number(i));
      q.addBindValue(base);
      q.addBindValue("Untitled");
      q.addBindValue(base);
      q.addBindValue(now);
      q.addBindValue(now);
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

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << std::atoi(argv[i]);
  if (sizes.isEmpty()) sizes = {10000, 100000};

  int failures = 0;
  for (int n : sizes) {
    const Run ref = reference(n);
    const Run prog = program(n);
    if (prog.stored != n || ref.stored != n) {
      std::printf("%d addresses: only %d stored by the program, %d by SQLite\n", n, prog.stored, ref.stored);
      ++failures;
      continue;
    }
    std::printf("%d addresses: program %.0f ms (%.0f a second), %.0f kB resident (%.0f bytes an address)\n", n,
                prog.ms, n * 1000.0 / qMax(1.0, prog.ms), double(prog.memoryKB),
                prog.memoryKB * 1024.0 / n);
    std::printf("%d addresses: SQLite in one transaction %.0f ms; program / SQLite = %.1f\n", n, ref.ms,
                prog.ms / qMax(1.0, ref.ms));
  }
  return failures == 0 ? 0 : 1;
}
