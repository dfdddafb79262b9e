// One file of N addresses opened with the program, as `zol-tarnquill list.txt`, with automatic
// retrieval off: the time from the program's start until every address is stored as a record,
// and the program's peak resident memory, against Python's sqlite3 module inserting the same
// rows into a table of the same form (with the handle index the program makes) in one
// transaction, from the start of the interpreter until it has committed.
//
//   bench_listfile [-r R] [N addresses]     (default 1000000; each figure the median of R runs,
//                                            default 3, the program and Python in turn)
//
// Both run as processes of their own, each with the list in a file; the program's records are
// counted by a connection of this process's own, a few times a second.
#include "app/Dataflow.h"
#include "bench/ProgramHome.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zol;
using namespace zol::bench;

namespace {

// The reference: the list read, each address made into the program's row, all inserted by
// executemany in one transaction. It prints its peak resident memory in kB.
constexpr char kPythonInsert[] = R"(
import resource, sqlite3, sys
data, listing, table, index, insert, stem, now = sys.argv[1:]
rows = []
with open(listing, encoding="utf-8") as f:
    for number, line in enumerate(f, 1):
        url = line.strip()
        if not url:
            continue
        base = url[: url.index("/", 8) + 1]
        rows.append((stem + str(number), base, "Untitled", base, now, now))
db = sqlite3.connect(data, isolation_level=None)
db.execute("PRAGMA journal_mode=WAL")
db.execute("PRAGMA synchronous=NORMAL")
db.execute(table)
db.execute(index)
db.execute("BEGIN")
db.executemany(insert, rows)
db.execute("COMMIT")
stored = db.execute("SELECT count(*) FROM Table_1").fetchone()[0]
db.close()
print(stored, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
)";

struct Run {
  double ms = 0;
  double peakMB = 0;  // the process's peak resident memory
  double heldMB = 0;  // the program's resident memory once the batch is over
  int stored = 0;
};

bool writeList(const QString& file, int n) {
  QFile list(file);
  if (!list.open(QIODevice::WriteOnly)) return false;
  QByteArray text;
  for (int i = 0; i < n; ++i) {
    text += "http://host" + QByteArray::number(i) + ".example.com/dir/page" + QByteArray::number(i) + ".html\n";
    if (text.size() > (1 << 20)) {
      list.write(text);
      text.clear();
    }
  }
  return list.write(text) == text.size() && list.flush();
}

// The records of the program's first category, -1 while its table is not there yet.
int countRecords(const QString& data) { return bench::readNumber(data, "SELECT count(*) FROM Table_1"); }

// The built program started with the list, in a home of its own with automatic retrieval off.
Run program(const QString& list, int n) {
  Run run;
  QTemporaryDir home;
  if (!writePreferences(home.path(), preference("QVManualBookmarkEntry", "True"))) return run;
  QProcess child;
  QProcessEnvironment env = homeEnvironment(home.path());
  if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  const QString data = bookmarksFile(home.path());
  QElapsedTimer clock;
  clock.start();
  child.start(QCoreApplication::applicationDirPath() + "/zol-tarnquill", {list});
  if (!child.waitForStarted(30000)) return run;
  const qint64 pid = child.processId();
  while (child.state() == QProcess::Running && clock.elapsed() < 3600000) {
    run.stored = countRecords(data);
    if (run.stored >= n) break;
    QThread::msleep(20);
  }
  run.ms = double(clock.nsecsElapsed()) / 1e6;
  // What the program holds once its batch is over: the batch ends just after its last commit.
  QThread::msleep(1000);
  run.peakMB = bench::memoryMB(pid, "VmHWM");
  run.heldMB = bench::memoryMB(pid, "VmRSS");
  // SIGTERM: the program closes as it does when the system ends it.
  child.terminate();
  if (!child.waitForFinished(60000)) child.kill();
  child.waitForFinished(5000);
  return run;
}

Run python(const QString& list) {
  Run run;
  QTemporaryDir dir;
  const QString python = QStandardPaths::findExecutable("python3");
  if (python.isEmpty()) return run;
  const QString stem = QString::number(QDateTime::currentSecsSinceEpoch()) + "42";
  const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer clock;
  clock.start();
  child.start(python,
              {"-c", kPythonInsert, dir.path() + "/reference.data", list, Dataflow::TableStatement("Table_1"),
               "CREATE INDEX Table_1_fHandle ON Table_1 (fHandle)", Dataflow::ManualStatement("Table_1"), stem, now});
  if (!child.waitForFinished(3600000)) return run;
  run.ms = double(clock.nsecsElapsed()) / 1e6;
  const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
  if (child.exitCode() != 0 || fields.size() != 2) return run;
  run.stored = fields[0].toInt();
  run.peakMB = fields[1].toDouble() / 1024;
  return run;
}

Run median(std::vector<Run> runs) {
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
  return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  int repeats = 3;
  int n = 1000000;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == "-r" && i + 1 < args.size()) {
      repeats = qMax(1, args[++i].toInt());
    } else {
      n = qMax(1, args[i].toInt());
    }
  }
  QTemporaryDir dir;
  const QString list = dir.path() + "/list.txt";
  if (!writeList(list, n)) {
    std::printf("could not write the list\n");
    return 1;
  }
  std::vector<Run> programs, references;
  for (int i = 0; i < repeats; ++i) {
    programs.push_back(program(list, n));
    references.push_back(python(list));
    if (programs.back().stored != n || references.back().stored != n) {
      std::printf("%d addresses: the program stored %d, Python %d\n", n, programs.back().stored,
                  references.back().stored);
      return 1;
    }
  }
  const Run prog = median(programs);
  const Run ref = median(references);
  std::printf(
      "%d addresses in one file, median of %d: program from start to all stored %.0f ms, Python's sqlite3 %.0f ms: "
      "%.2f x\n",
      n, repeats, prog.ms, ref.ms, prog.ms / qMax(0.01, ref.ms));
  std::printf(
      "%d addresses in one file: program's peak resident %.0f MB, %.0f MB held once the batch is over (%.0f bytes "
      "a record); Python's peak %.0f MB\n",
      n, prog.peakMB, prog.heldMB, prog.heldMB * 1048576.0 / n, ref.peakMB);
  return 0;
}
