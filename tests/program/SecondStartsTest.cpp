// Many later starts of the program, each handing its list over to the running copy while it is
// still busy with the lists before: each list is taken in whole, after the ones that reached the
// copy before it; and a list handed to a copy that does not answer for a long while is stored
// once. The running copy runs its own start-up, event loop and end in a child process; the later
// starts are the built program.
#include "app/EngineRun.h"
#include "platform/InstanceChannel.h"
#include "platform/Paths.h"
#include "tests/support/Program.h"
#include "tests/support/TempHome.h"
#include "ui/chrome/Switchex.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace zol;
using namespace zol::test;

namespace {

constexpr int kStarts = 20;
constexpr int kStartEveryMs = 20;
// Addresses in each list: enough that a list's intake and the refills after it are still going
// on when the next lists arrive.
constexpr int kAddresses = 1000;

// The addresses of list `n`, each of a host of its own: with "Auto retrieval" off each is stored
// at once under its base address, which names the list and the line.
QString address(int list, int line) { return QString("http://s%1-a%2.example/p").arg(list).arg(line); }
QString stored(int list, int line) { return QString("http://s%1-a%2.example/").arg(list).arg(line); }

// Notes the lists the running copy's instance channel hands on, in its order, one a line of
// `file`: the channel is found as it gets its first event, before it hands anything on.
class ChannelOrder : public QObject {
 public:
  explicit ChannelOrder(QString file) : file_(std::move(file)) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent*) override {
    auto* channel = qobject_cast<platform::InstanceChannel*>(watched);
    if (!channel || found_) return false;
    found_ = true;
    connect(channel, &platform::InstanceChannel::filesHandedOver, this, [this](const QStringList& files) {
      QFile out(file_);
      if (!out.open(QIODevice::Append) || out.write(files.join('\t').toUtf8() + '\n') < 0) std::_Exit(7);
    });
    return false;
  }

 private:
  QString file_;
  bool found_ = false;
};

// The addresses of every category, each table in the order its records were stored.
QStringList storedAddresses(const TempHome& home) {
  QStringList addresses;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "second-starts");
    db.setDatabaseName(home.supportFolder() + "/data/bookmarks.data");
    if (db.open()) {
      for (const QString& table : db.tables()) {
        if (!table.startsWith("Table_")) continue;
        QSqlQuery q(db);
        q.exec("SELECT fAddress FROM " + table + " ORDER BY rowid");
        while (q.next()) addresses << q.value(0).toString();
      }
    }
  }
  QSqlDatabase::removeDatabase("second-starts");
  return addresses;
}

}  // namespace

// Twenty later starts, 20 ms apart and not waiting for each other, each with a list: the running
// copy, which stores addresses at once ("Auto retrieval" off), does not crash, stores every
// address of every list, and stores the lists in the order its channel handed them on.
TEST(SecondStarts, ListsHandedOverMeanwhileAreStoredWholeInTheOrderTheyCame) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempHome home;
  QStringList lists;
  for (int n = 0; n < kStarts; ++n) {
    QByteArray text;
    for (int i = 0; i < kAddresses; ++i) text += address(n, i).toLatin1() + '\n';
    QFile list(home.path() + QString("/list%1.txt").arg(n));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    ASSERT_EQ(list.write(text), text.size());
    lists << list.fileName();
  }
  const QString orderFile = home.path() + "/order.txt";
  EXPECT_EXIT(runProgramHere([lists, orderFile] {
                new ChannelOrder(orderFile);
                Main::get().Dryswitch->setValue(false);  // stored at once, no page is fetched
                auto starts = std::make_shared<std::vector<QProcess*>>();
                auto* pace = new QTimer(qApp);
                QObject::connect(pace, &QTimer::timeout, [pace, lists, starts] {
                  auto* start = new QProcess(qApp);
                  start->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                  // A start that found no copy to take its list runs as the program itself: it
                  // ends with this copy, which may have crashed.
                  start->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
                  start->start(builtProgram("zol-tarnquill"), {lists[static_cast<int>(starts->size())]});
                  starts->push_back(start);
                  if (static_cast<int>(starts->size()) == lists.size()) pace->stop();
                });
                pace->start(kStartEveryMs);
                // Once every start has ended, told its list was taken, and every list has been
                // taken in, the program is ended as from outside.
                auto* done = new QTimer(qApp);
                QObject::connect(done, &QTimer::timeout, [done, starts, lists] {
                  if (static_cast<int>(starts->size()) < lists.size()) return;
                  for (QProcess* start : *starts) {
                    if (start->state() != QProcess::NotRunning) return;
                    if (start->exitStatus() != QProcess::NormalExit || start->exitCode() != 0) std::_Exit(8);
                  }
                  if (EngineRun::get().Quit.TakingIn()) return;
                  done->stop();
                  ::kill(::getpid(), SIGTERM);
                });
                done->start(10);
              }),
              testing::ExitedWithCode(0), "");

  // The lists in the order the channel handed them on.
  QFile order(orderFile);
  ASSERT_TRUE(order.open(QIODevice::ReadOnly));
  const QStringList handed = QString::fromUtf8(order.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(handed.size(), kStarts);
  QStringList expected;
  for (const QString& file : handed) {
    const int n = static_cast<int>(lists.indexOf(file));
    ASSERT_GE(n, 0) << file.toStdString();
    for (int i = 0; i < kAddresses; ++i) expected << stored(n, i);
  }
  const QStringList addresses = storedAddresses(home);
  EXPECT_EQ(addresses.size(), expected.size());
  // The lists as they were stored, by the first address of each run of one list.
  QStringList runs;
  for (const QString& a : addresses) {
    const QString list = a.section('-', 0, 0).mid(8);
    if (runs.isEmpty() || runs.back() != list) runs << list;
  }
  EXPECT_TRUE(addresses == expected) << "lists stored in runs " << runs.join(' ').toStdString();
}

namespace {

// A list handed to a copy that is stopped meanwhile: long enough that the copy's intake of it
// shows, short enough to be taken in at once.
constexpr int kHandedOver = 100;
// How often the start looks whether the copy lives; the copy stays stopped for many looks.
constexpr int kLookMs = 50;
constexpr int kLooksStopped = 20;

// The file the copy below makes once it is up, which the test waits for.
QString copyReadyFile() { return qEnvironmentVariable("ZOL_TEST_COPY_READY"); }

// Connections made to the sockets a process listens on and not taken yet, as the system lists
// them: a start's connection to a stopped copy waits there. The system names a listening socket
// by the path it was made at, which may not be the path it was moved to.
int connectionsWaitingOn(qint64 pid) {
  QSet<QByteArray> inodes;
  for (const QFileInfo& fd : QDir(QString("/proc/%1/fd").arg(pid)).entryInfoList(QDir::System)) {
    const QString target = fd.symLinkTarget().section('/', -1);
    if (target.startsWith("socket:[")) inodes << target.mid(8).chopped(1).toLatin1();
  }
  QFile table("/proc/net/unix");
  if (!table.open(QIODevice::ReadOnly)) return -1;
  // Num RefCount Protocol Flags Type St Inode Path: a listening socket has the flag 00010000, a
  // connection not taken yet the state 02.
  QList<QList<QByteArray>> sockets;
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() == 8) sockets << fields;
  }
  QSet<QByteArray> listening;
  for (const auto& f : sockets) {
    if (f[3] == "00010000" && inodes.contains(f[6])) listening << f[7];
  }
  int waiting = 0;
  for (const auto& f : sockets) {
    if (f[5] == "02" && listening.contains(f[7])) ++waiting;
  }
  return waiting;
}

// Whether the process is stopped, as its status in /proc says.
bool stopped(qint64 pid) {
  QFile stat(QString("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype afterName = line.lastIndexOf(')');
  return afterName > 0 && line.mid(afterName + 2, 1) == "T";
}

}  // namespace

// The running copy of the test below, in a process of its own that the test stops and resumes.
TEST(SecondStarts, DISABLED_StoppedCopyRunsInThisProcess) {
  const QString ready = copyReadyFile();
  if (ready.isEmpty()) GTEST_SKIP() << "started by StoppedCopy.TheListHandedOverIsStoredOnce";
  runProgramHere([ready] {
    Main::get().Dryswitch->setValue(false);  // stored at once, no page is fetched
    if (!QFile(ready).open(QIODevice::WriteOnly)) std::_Exit(7);
  });
}

namespace {
struct CopyStopped {
  const char* name;
  bool resumes;  // else it is killed while stopped
};
const CopyStopped kCopiesStopped[] = {{"Resumes", true}, {"IsKilled", false}};
void PrintTo(const CopyStopped& c, std::ostream* out) { *out << c.name; }
class StoppedCopy : public testing::TestWithParam<CopyStopped> {};
}  // namespace

// A later start hands its list to the running copy while that copy is stopped (SIGSTOP) for many
// times the start's look at it: the start waits for its word as long as it lives, and the list
// is stored once, whether the copy resumes and takes it or is killed meanwhile and the start runs
// as the program itself and takes its own list.
TEST_P(StoppedCopy, TheListHandedOverIsStoredOnce) {
  const CopyStopped& c = GetParam();
  TempHome home;
  // Each line names a port of its own, which tells it whatever the address is stored as: its base
  // with "Auto retrieval" off, as written with it on.
  QByteArray text;
  QList<int> expected;
  for (int i = 1; i <= kHandedOver; ++i) {
    text += QString("http://127.0.0.1:%1/p%1\n").arg(i).toLatin1();
    expected << i;
  }
  QFile list(home.path() + "/list.txt");
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  ASSERT_EQ(list.write(text), text.size());
  list.close();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");

  const QString ready = home.path() + "/copy-ready";
  QProcess copy;
  QProcessEnvironment copyEnv = env;
  copyEnv.insert("ZOL_TEST_COPY_READY", ready);
  copy.setProcessEnvironment(copyEnv);
  copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  startDisabledTest(copy, "SecondStarts.DISABLED_StoppedCopyRunsInThisProcess");
  ASSERT_TRUE(copy.waitForStarted(kHangMs));
  ASSERT_TRUE(spinUntil([&] { return QFile::exists(ready); }));
  ::kill(pid_t(copy.processId()), SIGSTOP);
  ASSERT_TRUE(spinUntil([&] { return stopped(copy.processId()); }));

  const QString channel = platform::InstanceChannel(platform::applicationDataFolder() + "/Zol Tarnquill").serverName();
  QProcess start;
  QProcessEnvironment startEnv = env;
  startEnv.insert("ZOL_HANDOFF_LOOK_MS", QByteArray::number(kLookMs));
  start.setProcessEnvironment(startEnv);
  start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  start.start(builtProgram("zol-tarnquill"), {list.fileName()});
  ASSERT_TRUE(start.waitForStarted(kHangMs));
  // Stopped from before the start hands its list over until long after it would have given up.
  EXPECT_TRUE(spinUntil([&] { return connectionsWaitingOn(copy.processId()) > 0; }));
  QElapsedTimer held;
  held.start();
  spinUntil([&] { return held.elapsed() > kLooksStopped * kLookMs; });
  EXPECT_EQ(start.state(), QProcess::Running) << "the start waits while the copy lives";

  QProcess* program = &start;  // the copy that runs on with the list
  if (c.resumes) {
    ::kill(pid_t(copy.processId()), SIGCONT);
    ASSERT_TRUE(start.waitForFinished(kHangMs));
    EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(start.exitCode(), 0) << "told its list was taken";
    program = &copy;
  } else {
    copy.kill();
    ASSERT_TRUE(copy.waitForFinished(kHangMs));
    // The start runs as the program once it has the channel.
    EXPECT_TRUE(spinUntil([&] {
      QLocalSocket probe;
      probe.connectToServer(channel);
      return probe.waitForConnected(100);
    }));
  }
  // Ended from outside, it takes in what it was handed before it ends.
  program->terminate();
  ASSERT_TRUE(program->waitForFinished(kHangMs));
  EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program->exitCode(), 0);
  QList<int> lines;
  for (const QString& a : storedAddresses(home)) lines << QUrl(a).port();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines.size(), kHandedOver);
  EXPECT_TRUE(lines == expected);
}

INSTANTIATE_TEST_SUITE_P(Then, StoppedCopy, testing::ValuesIn(kCopiesStopped),
                         [](const testing::TestParamInfo<CopyStopped>& info) { return std::string(info.param.name); });
