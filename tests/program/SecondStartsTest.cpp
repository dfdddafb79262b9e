// Many later starts of the program, each handing its list over to the running copy while it is
// still busy with the lists before: each list is taken in whole, after the ones that reached the
// copy before it. The running copy runs its own start-up, event loop and end in a child process;
// the later starts are the built program.
#include "app/EngineRun.h"
#include "platform/InstanceChannel.h"
#include "tests/support/Program.h"
#include "tests/support/TempHome.h"
#include "ui/chrome/Switchex.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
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
