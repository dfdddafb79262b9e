#pragma once

#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/Items.h"
#include "app/Logins.h"
#include "app/MainView.h"
#include "app/RowStore.h"
#include "app/Writeback.h"
#include "downloads/Curl.h"
#include "downloads/CurlSetup.h"
#include "downloads/DownloadEngine.h"
#include "downloads/Sharing.h"
#include "downloads/Statistics.h"
#include "platform/NetworkStatus.h"
#include "prefs/Cache.h"
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Spin.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMultiHash>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

namespace zol::test {

// The bound of a wait for a transfer of a few hundred KiB by the real curl, throttled to take
// seconds: far beyond any honest run on a busy machine.
constexpr int kTransferMs = 2 * kHangMs;

inline QByteArray randomBytes(qint64 size, quint32 seed) {
  QRandomGenerator gen(seed);
  QByteArray out(size, Qt::Uninitialized);
  for (qint64 i = 0; i < size; ++i) out[i] = static_cast<char>(gen.bounded(256));
  return out;
}

// The files of a folder that match a pattern, hidden ones included: what a download left there.
inline QStringList entries(const QString& folder, const QString& pattern) {
  return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
}

// The file a download writes beside its final name until it is whole; empty while there is none.
inline QString partOf(const QString& folder, const QString& name) {
  const QStringList found = entries(folder, name + ".zoltarnquill-*.part");
  return found.size() == 1 ? folder + "/" + found[0] : QString();
}

inline QByteArray readAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every running process's command line, split into its arguments, by the process's pid.
inline QList<QPair<QString, QList<QByteArray>>> commandLines() {
  QList<QPair<QString, QList<QByteArray>>> out;
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    pid.toInt(&number);
    if (number) out.append({pid, readAll("/proc/" + pid + "/cmdline").split('\0')});
  }
  return out;
}

// The pids of the processes this test started, its children and theirs: the program runs in
// the test's process, so everything it starts is among them, and nothing else on the machine.
inline QSet<QString> startedProcesses() {
  QMultiHash<QString, QString> children;
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    // "pid (name) state ppid ...": the name may hold spaces and parentheses, so read after the last ')'.
    const QByteArray stat = readAll("/proc/" + pid + "/stat");
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 1).simplified().split(' ');
    if (fields.size() > 1) children.insert(QString::fromLatin1(fields[1]), pid);
  }
  QSet<QString> found;
  QStringList waiting{QString::number(QCoreApplication::applicationPid())};
  while (!waiting.isEmpty()) {
    for (const QString& child : children.values(waiting.takeLast())) {
      if (!found.contains(child)) {
        found.insert(child);
        waiting << child;
      }
    }
  }
  return found;
}

// The command lines of the processes this test started that hold text, as "pid: command line".
inline QStringList commandLinesWith(const QByteArray& text) {
  const QSet<QString> started = startedProcesses();
  QStringList found;
  for (const auto& [pid, args] : commandLines()) {
    if (!started.contains(pid)) continue;
    const QByteArray line = args.join(' ');
    if (line.contains(text)) found << pid + ": " + QString::fromLocal8Bit(line);
  }
  return found;
}

// A text that no other process on the machine holds: a secret's mark, new in every run.
inline QByteArray uniqueMark() { return "mark" + QByteArray::number(QRandomGenerator::system()->generate64(), 36); }

// The pids of running curl processes with an argument that is text.
inline QStringList curlsWith(const QByteArray& text) {
  QStringList found;
  for (const auto& [pid, args] : commandLines()) {
    if (args.value(0).endsWith("curl") && args.contains(text)) found << pid;
  }
  return found;
}

// An answer that trickles: about bytesPerSecond on each connection.
inline HttpReply throttled(const QByteArray& body, int bytesPerSecond) {
  HttpReply reply = HttpReply::Text(200, body, "application/octet-stream");
  reply.chunkDelayMs = 50;
  reply.chunkSize = qMax(1, bytesPerSecond / 20);
  return reply;
}

inline void showView(EngineProgram&, const QString& view) { showView(view); }

// The program started in a fresh home, in its "Downloads" view with one category, saving
// into its own download folder; temporary files land in a folder of the test's own. StartUp is
// the start-up (with windows or without), Answerer what answers the messages; a start-up with
// windows brings its own showView(StartUp&, view), the tab strip's switch.
template <class StartUp, class Answerer>
class DownloadIn : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTmp_ = qgetenv("TMPDIR");
    tmp = program.home().path() + "/tmp";
    QDir().mkpath(tmp);
    qputenv("TMPDIR", tmp.toLocal8Bit());
    const QString icons = QStringLiteral(ZOL_BIN_DIR) + "/Resources/Download Icons";
    QDir().mkpath(program.resources() + "/Download Icons");
    for (const QString& name : QDir(icons).entryList(QDir::Files)) {
      QFile::copy(icons + "/" + name, program.resources() + "/Download Icons/" + name);
    }
    Downloads::ForgetLogins();
    ASSERT_TRUE(program.start());
    platform::setNetworkAvailableForTesting(true);
    showView(program, "Downloads");
    ASSERT_TRUE(Dataflow::AddTable("Files", "Downloads"));
    folder = program.home().path() + "/Downloads";
    QDir().mkpath(folder);
    pref("QVDownloadShellPath", folder);
    pref("QVDownloadAcceleration", false);
  }

  void TearDown() override {
    if (savedTmp_.isNull()) {
      qunsetenv("TMPDIR");
    } else {
      qputenv("TMPDIR", savedTmp_);
    }
  }

  static void pref(const char* key, const QVariant& value) { (*Cache::Masterprefs()->Find(key))->Value = value; }

  // A domain of the file-host table served by a local server ("127.0.0.1:" + port), so that
  // no real name is ever looked up. The table is put back when the program stops.
  static void mapDomain(const QString& domain, const QString& local) {
    for (Sharing::FileHost& host : EngineRun::get().Downloads().FileHosts()) {
      if (host.domain == domain) host.domain = local;
    }
  }
  static QString local(const HttpServer& server) { return "127.0.0.1:" + QString::number(server.port()); }

  static void paste(const QStringList& urls) {
    auto* p = new Processor(test::pages());
    p->Nondrop = urls.join('\r');
    p->Category = MainView::get().selectedTable();
    p->Run();
  }

  // Every item taken in has ended and given its place back.
  static bool allEnded() {
    if (Manager::items().Count() < 0 || Manager::items().Done() != Manager::items().Count() ||
        Manager::items().Sockets() != 0 || Manager::items().Toprocess() != 0)
      return false;
    for (const Curl* c : EngineRun::get().Downloads().Curls()) {
      if (!c->Performed) return false;
    }
    return true;
  }

  static Curl* curlOf(int shelf) {
    for (Curl* c : EngineRun::get().Downloads().Curls()) {
      if (c->Shelf == shelf) return c;
    }
    return nullptr;
  }

  // An ended item no longer names its row; the rows of a fresh category stand in shelf order.
  static int rowOf(int shelf) {
    if (Manager::items().Find(shelf)) return Manager::items().Getrow(shelf);
    return shelf < MainView::get().Bookmarks->rowCount() ? shelf : -1;
  }
  static QString statusCell(int shelf) {
    const int row = rowOf(shelf);
    return row < 0 ? QString() : MainView::get().Bookmarks->cell(row, 1);
  }

  static QMap<QString, QVariant> record(const QString& url) {
    QMap<QString, QVariant> out;
    auto rs =
        Dataflow::MaxDB()->select("SELECT * FROM " + MainView::get().selectedTable() + " WHERE fAddress = ?", {url});
    if (!rs || rs->eof()) return out;
    for (int i = 0; i < rs->record().count(); ++i) out[rs->record().fieldName(i)] = rs->idxField(i);
    return out;
  }

  // Every file in the download folder and the temporary folder, hidden ones too.
  QStringList files() const {
    QStringList out;
    for (const QString& dir : {folder, tmp}) {
      QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
      while (it.hasNext()) out << it.next();
    }
    out.sort();
    return out;
  }

  QString folder;
  QString tmp;
  Answerer answers;
  StartUp program;
  HttpServer server;

 private:
  QByteArray savedTmp_;
};

// The engines' downloads, without a window.
using DownloadTest = DownloadIn<EngineProgram, PromptAnswerer>;

}  // namespace zol::test
