// SIGTERM during a retrieval: the built program started as `zol-tarnquill list.txt` with N
// addresses of a local server whose pages and favicons answer after L ms, C connections, in a
// home of its own; SIGTERM T seconds in. The time from the signal until the program has ended,
// how many records were written back in that time (processed in the file after the end, less
// those a connection of the bench's own found just before the signal), and whether every
// retrieved record is there: the server counts the favicons it answered, each of which ends
// one page's fetch. Against it, SQLite's C interface writing the same number of write-backs
// into a copy of the file the program left, in one transaction, and one by one, each its own
// transaction.
//
//   bench_quit [--busy B] [N pages] [L latency ms] [C connections] [T seconds ...]
//                                     (default 100000 300 16 20 45)
//
// With --busy B all of it runs beside B threads that keep cores busy.
// The server and the program are processes of their own.
#include "app/Dataflow.h"
#include "app/PictureBytes.h"
#include "bench/BusyThreads.h"
#include "bench/ProgramHome.h"
#include "tests/support/HttpServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <vector>

using namespace zol;
using namespace zol::bench;

namespace {

// The server: every page and the favicon after the latency. The favicons answered so far are
// counted into a file, so that the bench knows how many fetches had ended.
int serve(int latency, const QString& countFile) {
  test::HttpServer server;
  server.maxRequests = 1 << 30;
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(QColor(30, 120, 200));
  const QByteArray icon = PictureBytes::ToBytes(picture);
  int favicons = 0;
  server.setHandler([&](const test::HttpRequest& r) {
    if (r.target == "/favicon.ico") {
      test::HttpReply reply = test::HttpReply::Text(200, icon, "image/png");
      reply.delayMs = latency;
      // Counted when its answer goes, after the same wait.
      QTimer::singleShot(latency, &server, [&] {
        // Replaced whole: the bench never reads it half written.
        QSaveFile count(countFile);
        if (count.open(QIODevice::WriteOnly)) {
          count.write(QByteArray::number(++favicons));
          count.commit();
        }
      });
      return reply;
    }
    test::HttpReply reply = test::HttpReply::Text(
        200, "<html><head><title>Page " + r.target +
                 "</title><meta name=\"description\" content=\"d\"></head><body>text</body></html>");
    reply.delayMs = latency;
    return reply;
  });
  std::printf("%u\n", unsigned(server.port()));
  std::fflush(stdout);
  return QCoreApplication::exec();
}

// A count of the program's first category, -1 while its table is not there yet.
int count(const QString& data, const QString& where) {
  return bench::readNumber(data, "SELECT count(*) FROM Table_1" + where);
}

bool integrityOk(const QString& data) {
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-check");
    db.setDatabaseName(data);
    if (db.open()) {
      QSqlQuery q(db);
      ok = q.exec("PRAGMA integrity_check") && q.next() && q.value(0).toString() == "ok";
    }
  }
  QSqlDatabase::removeDatabase("bench-check");
  return ok;
}

int readCount(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll().toInt() : 0;
}

struct Quit {
  bool ended = false;
  int exitCode = -1;
  double ms = 0;       // from SIGTERM until the program had ended
  int before = 0;      // processed records a look just before the signal found
  int after = 0;       // processed records once the program had ended
  int records = 0;     // all records
  int favicons = 0;    // favicons the server had answered when the program ended
  int answered = 0;    // those it had answered a second before the signal
  bool whole = false;  // SQLite's integrity check
  QString data;        // the program's file, kept for the reference
};

Quit quitDuring(const QByteArray& base, const QString& countFile, int n, int limit, double seconds,
                const QString& keep) {
  Quit quit;
  QTemporaryDir home;
  if (!writePreferences(home.path(), preference("QVMaxBookmarkConnections", QByteArray::number(limit)))) return quit;
  QFile list(home.path() + "/list.txt");
  if (!list.open(QIODevice::WriteOnly)) return quit;
  for (int i = 0; i < n; ++i) list.write(base + "/page" + QByteArray::number(i) + "\n");
  list.close();
  // The server counts from its start: this run's favicons are those after now.
  const int earlier = readCount(countFile);

  QProcess child;
  QProcessEnvironment env = homeEnvironment(home.path());
  if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  const QString data = bookmarksFile(home.path());
  child.start(QCoreApplication::applicationDirPath() + "/zol-tarnquill", {list.fileName()});
  if (!child.waitForStarted(30000)) return quit;
  // What the server had answered a second before the signal has surely reached the program.
  QThread::msleep(static_cast<unsigned long>(qMax(0.0, seconds - 1) * 1000));
  quit.answered = readCount(countFile) - earlier;
  QThread::msleep(static_cast<unsigned long>(qMin(seconds, 1.0) * 1000));
  quit.before = count(data, " WHERE fProcessed = 1");
  QElapsedTimer clock;
  clock.start();
  child.terminate();
  quit.ended = child.waitForFinished(600000);
  quit.ms = double(clock.nsecsElapsed()) / 1e6;
  if (!quit.ended) {
    child.kill();
    child.waitForFinished(5000);
    return quit;
  }
  quit.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
  quit.favicons = readCount(countFile) - earlier;
  quit.after = count(data, " WHERE fProcessed = 1");
  quit.records = count(data, "");
  quit.whole = integrityOk(data);
  QFile::remove(keep);
  QFile::copy(data, keep);
  quit.data = keep;
  return quit;
}

// SQLite writing `rows` write-backs of the program's form into the file: in one transaction,
// or each in its own. The milliseconds it took; -1 when it failed.
double sqliteWriteBacks(const QString& file, int rows, bool oneTransaction) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) return -1;
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  QStringList handles;
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT fHandle FROM Table_1 ORDER BY rowid LIMIT ?", -1, &select, nullptr);
  sqlite3_bind_int(select, 1, rows);
  while (sqlite3_step(select) == SQLITE_ROW) {
    handles << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
  }
  sqlite3_finalize(select);
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(QColor(30, 120, 200));
  const QByteArray icon = PictureBytes::ToBytes(picture);
  const QByteArray now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toUtf8();
  const char* sql =
      "UPDATE Table_1 SET fServer = ?, fPowered = ?,"
      " fCustomIcon = CASE WHEN fCustomIcon IS NULL THEN 1 ELSE fCustomIcon END,"
      " fTitle = CASE WHEN fTitle IS 'Data not retrieved...' THEN ? ELSE fTitle END, fHostname = ?,"
      " fKeywords = '', fDescription = 'd', fIPAddress = '127.0.0.1', fDomain = '', fCreated = ?, fModified = ?,"
      " fProcessed = 1, fFavicon = CASE WHEN fFavicon IS NULL THEN ? ELSE fFavicon END,"
      " fFavimask = CASE WHEN fFavimask IS NULL THEN ? ELSE fFavimask END"
      " WHERE rowid = (SELECT rowid FROM Table_1 WHERE fHandle = ? LIMIT 1)";
  sqlite3_stmt* update = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &update, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return -1;
  }
  QElapsedTimer clock;
  clock.start();
  bool ok = true;
  if (oneTransaction) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (const QString& handle : handles) {
    const QByteArray h = handle.toUtf8();
    sqlite3_reset(update);
    sqlite3_bind_text(update, 1, "nginx", -1, SQLITE_STATIC);
    sqlite3_bind_text(update, 2, "", -1, SQLITE_STATIC);
    sqlite3_bind_text(update, 3, "Page", -1, SQLITE_STATIC);
    sqlite3_bind_text(update, 4, "127.0.0.1", -1, SQLITE_STATIC);
    sqlite3_bind_text(update, 5, now.constData(), int(now.size()), SQLITE_STATIC);
    sqlite3_bind_text(update, 6, now.constData(), int(now.size()), SQLITE_STATIC);
    sqlite3_bind_blob(update, 7, icon.constData(), int(icon.size()), SQLITE_STATIC);
    sqlite3_bind_blob(update, 8, icon.constData(), int(icon.size()), SQLITE_STATIC);
    sqlite3_bind_text(update, 9, h.constData(), int(h.size()), SQLITE_STATIC);
    ok = ok && sqlite3_step(update) == SQLITE_DONE;
  }
  if (oneTransaction) ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  const double ms = double(clock.nsecsElapsed()) / 1e6;
  sqlite3_finalize(update);
  sqlite3_close(db);
  return ok ? ms : -1;
}

QString loadNow() {
  QFile f("/proc/loadavg");
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2) : QString();
}

}  // namespace

int main(int argc, char** argv) {
  bench::spinIfAsked(argc, argv);
  QCoreApplication app(argc, argv);
  if (argc > 3 && std::strcmp(argv[1], "--serve") == 0)
    return serve(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
  std::vector<char*> args(argv + 1, argv + argc);
  const int busyThreads = bench::takeBusyOption(args);
  const bench::BusyThreads busy(busyThreads);
  const auto arg = [&args](std::size_t i) -> const char* { return i < args.size() ? args[i] : nullptr; };
  const int n = arg(0) ? std::atoi(arg(0)) : 100000;
  const int latency = arg(1) ? std::atoi(arg(1)) : 300;
  const int limit = arg(2) ? std::atoi(arg(2)) : 16;
  QList<double> moments;
  for (std::size_t i = 3; i < args.size(); ++i) moments << std::atof(args[i]);
  if (moments.isEmpty()) moments = {20, 45};

  QTemporaryDir dir;
  const QString countFile = dir.path() + "/favicons";
  QProcess server;
  server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server.start(QCoreApplication::applicationFilePath(), {"--serve", QString::number(latency), countFile});
  if (!server.waitForReadyRead(10000)) {
    std::printf("the server did not start\n");
    return 1;
  }
  const QByteArray base = "http://127.0.0.1:" + server.readLine().trimmed();

  std::printf("%d pages, latency %d ms, %d connections", n, latency, limit);
  if (busyThreads > 0) std::printf(", beside %d busy threads", busyThreads);
  std::printf("\n");
  bool failed = false;
  for (const double seconds : moments) {
    const QString load = loadNow();
    const Quit q = quitDuring(base, countFile, n, limit, seconds, dir.path() + "/left.data");
    if (!q.ended) {
      std::printf("SIGTERM %.0f s in: the program had not ended 600 s later\n", seconds);
      failed = true;
      continue;
    }
    const int atEnd = q.after - q.before;
    // A favicon answered just before the signal may not have been read by then; one answered a
    // second before had been, and its record must be there.
    const int lost = qMax(0, q.answered - q.after);
    std::printf(
        "SIGTERM %.0f s in (load %s): ended %.0f ms later, exit %d; %d records written back at the end, %d in all, "
        "%d favicons answered (%d a second before the signal); %d of %d records, integrity %s%s\n",
        seconds, qPrintable(load), q.ms, q.exitCode, atEnd, q.after, q.favicons, q.answered, q.records, n,
        q.whole ? "ok" : "FAILED", lost > 0 ? qPrintable(QString("; %1 retrieved NOT written").arg(lost)) : "");
    // Records short of N are addresses the intake had not stored yet when the quit stopped it.
    failed = failed || q.exitCode != 0 || !q.whole || lost > 0;
    if (atEnd > 0) {
      const QString copy = dir.path() + "/reference.data";
      QFile::remove(copy);
      QFile::copy(q.data, copy);
      const double one = sqliteWriteBacks(copy, atEnd, true);
      QFile::remove(copy);
      QFile::copy(q.data, copy);
      const double each = sqliteWriteBacks(copy, atEnd, false);
      std::printf(
          "  SQLite writing %d such write-backs: %.1f ms in one transaction, %.1f ms each on its own; "
          "the program's end %.1f x the one transaction\n",
          atEnd, one, each, q.ms / qMax(0.01, one));
    }
  }
  server.kill();
  server.waitForFinished();
  return failed ? 1 : 0;
}
