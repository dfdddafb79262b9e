// The built program itself, started as a user starts it.
#include "tests/support/Program.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zol;

namespace {

QProcessEnvironment envFor(const test::TempHome& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home.path());
  env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
  env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  return env;
}

bool waitForFile(const QString& path, int ms) {
  QElapsedTimer t;
  t.start();
  while (!QFileInfo::exists(path)) {
    if (t.elapsed() > ms) return false;
    QThread::msleep(20);
  }
  return true;
}

}  // namespace

TEST(Program, FirstStartInAnEmptyHomeAndASecondStartHandsOverItsFile) {
  test::TempHome home;
  QProcess first;
  first.setProcessEnvironment(envFor(home));
  first.start(test::builtProgram("zol-tarnquill"), {});
  ASSERT_TRUE(first.waitForStarted(test::kHangMs));
  const QString support = home.supportFolder();
  ASSERT_TRUE(waitForFile(support + "/Bookmark Icon.png", test::kHangMs)) << first.readAllStandardError().toStdString();
  EXPECT_TRUE(QFileInfo::exists(support + "/data/bookmarks.data"));
  EXPECT_TRUE(QFileInfo::exists(support + "/data/bookmarks_hierarchy.data"));
  EXPECT_EQ(first.state(), QProcess::Running);

  // A second start hands its document to the first and ends at once.
  QFile list(home.path() + "/links.txt");
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("http://127.0.0.1/\n");
  list.close();
  // The first copy opened its channel before it laid out its support folder: no wait.
  QProcess second;
  second.setProcessEnvironment(envFor(home));
  second.start(test::builtProgram("zol-tarnquill"), {list.fileName()});
  ASSERT_TRUE(second.waitForFinished(test::kHangMs));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);

  first.terminate();
  ASSERT_TRUE(first.waitForFinished(test::kHangMs));
}

TEST(Program, EndsSilentlyWithoutItsResources) {
  test::TempHome home;
  // A copy of the program beside a resources folder without "The Others".
  const QString dir = home.path() + "/bundle";
  QDir().mkpath(dir);
  test::makeResources(dir, {.images = true, .defaultBookmark = true, .others = false});
  const QString exe = dir + "/zol-tarnquill";
  ASSERT_TRUE(QFile::copy(test::builtProgram("zol-tarnquill"), exe));
  QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
  QProcess p;
  p.setProcessEnvironment(envFor(home));
  p.start(exe, {});
  ASSERT_TRUE(p.waitForFinished(test::kHangMs));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  // The support folder was still laid out before the bundle was found wanting.
  EXPECT_TRUE(QFileInfo::exists(home.supportFolder() + "/data/bookmarks.data"));
}

namespace {

// Starts the built program with arguments exactly as given, byte for byte (QProcess would
// encode them as text); the environment is this process's own.
pid_t startProgram(const QList<QByteArray>& names) {
  const QByteArray path = QFile::encodeName(test::builtProgram("zol-tarnquill"));
  std::vector<QByteArray> keep{path};
  for (const QByteArray& n : names) keep.push_back(n);
  std::vector<char*> argv;
  for (QByteArray& a : keep) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execv(path.constData(), argv.data());
    _exit(127);
  }
  return pid;
}

// The exit code of a child that ended normally, -1 otherwise (or when it did not end in time).
int exitCodeOf(pid_t pid) {
  QElapsedTimer t;
  t.start();
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (t.elapsed() > test::kHangMs) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    QThread::msleep(20);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The addresses of every category table, as the file the running program writes holds them.
QStringList storedAddresses(const test::TempHome& home) {
  QStringList found;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "process-addresses");
    db.setDatabaseName(home.supportFolder() + "/data/bookmarks.data");
    if (db.open()) {
      for (const QString& table : db.tables()) {
        if (!table.startsWith("Table_")) continue;
        QSqlQuery q(db);
        q.exec("SELECT fAddress FROM " + table);
        while (q.next()) found << q.value(0).toString();
      }
    }
  }
  QSqlDatabase::removeDatabase("process-addresses");
  found.sort();
  return found;
}

// A file of addresses under a name given as bytes; its path, as bytes.
QByteArray addressFile(const test::TempHome& home, const QByteArray& name, const QByteArray& address) {
  const QByteArray path = QFile::encodeName(home.path()) + "/" + name;
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return {};
  const QByteArray text = address + "\n";
  const bool written = ::write(fd, text.constData(), text.size()) == text.size();
  ::close(fd);
  return written ? path : QByteArray();
}

}  // namespace

// Names are opened as the file system holds them: one that is not UTF-8 on a first start, and
// on a hand-off to the running copy one holding a line end and one that is not UTF-8. The
// copy then ends on SIGTERM through its close routine, with 0.
TEST(Program, FileNamesGiveTheirAddressesWhateverTheirBytes) {
  test::TempHome home;
  const QByteArray latin = addressFile(home, "caf\xe9.txt", "http://127.0.0.1:1/latin");
  const QByteArray newline = addressFile(home, "two\nlines.txt", "http://127.0.0.1:1/newline");
  const QByteArray shiftJis = addressFile(home, "\x82\xa0\x82\xa2.txt", "http://127.0.0.1:1/shiftjis");
  ASSERT_FALSE(latin.isEmpty() || newline.isEmpty() || shiftJis.isEmpty());

  const pid_t first = startProgram({latin});
  ASSERT_GT(first, 0);
  const auto stored = [&](const QStringList& addresses) {
    return test::spinUntil([&] { return storedAddresses(home) == addresses; });
  };
  EXPECT_TRUE(stored({"http://127.0.0.1:1/latin"})) << storedAddresses(home).join(" ").toStdString();

  const pid_t second = startProgram({newline, shiftJis});
  ASSERT_GT(second, 0);
  EXPECT_EQ(exitCodeOf(second), 0);
  EXPECT_TRUE(stored({"http://127.0.0.1:1/latin", "http://127.0.0.1:1/newline", "http://127.0.0.1:1/shiftjis"}))
      << storedAddresses(home).join(" ").toStdString();

  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(exitCodeOf(first), 0);
}

namespace {

// A port that takes connections and never answers: the pages the program starts wait, and
// every other address waits in the queue.
class SilentPort {
 public:
  SilentPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 64) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~SilentPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The count of the records of every category table and whether the file checks whole, read
// by a connection of the test's own.
struct StoredState {
  QStringList addresses;
  QString integrity;
};
StoredState storedState(const test::TempHome& home) {
  StoredState state;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "process-state");
    db.setDatabaseName(home.supportFolder() + "/data/bookmarks.data");
    if (db.open()) {
      QSqlQuery check(db);
      if (check.exec("PRAGMA integrity_check") && check.next()) state.integrity = check.value(0).toString();
      for (const QString& table : db.tables()) {
        if (!table.startsWith("Table_")) continue;
        QSqlQuery q(db);
        q.exec("SELECT fAddress FROM " + table);
        while (q.next()) state.addresses << q.value(0).toString();
      }
    }
  }
  QSqlDatabase::removeDatabase("process-state");
  state.addresses.sort();
  return state;
}

}  // namespace

// A long list waiting for retrieval when the program is ended from outside: it ends with 0,
// the databases closed (no write-ahead log left beside them), every address a whole record.
TEST(Program, EndsOnSigtermWithThousandsQueuedAndEveryRecordWhole) {
  // Without a network the program asks before it retrieves, and a process started here cannot
  // be told otherwise.
  const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
  if (std::none_of(interfaces.cbegin(), interfaces.cend(), [](const QNetworkInterface& i) {
        return i.flags().testFlags(QNetworkInterface::IsUp | QNetworkInterface::IsRunning) &&
               !i.flags().testFlag(QNetworkInterface::IsLoopBack) && !i.addressEntries().isEmpty();
      }))
    GTEST_SKIP() << "no network interface up";
  test::TempHome home;
  SilentPort silent;
  ASSERT_GT(silent.port(), 0);
  constexpr int kAddresses = 20000;
  QStringList addresses;
  QByteArray list;
  for (int i = 0; i < kAddresses; ++i) {
    // Some with characters beyond ASCII, which the queue keeps packed.
    const QString path = i % 7 == 0 ? QString::fromUtf8("caf\xc3\xa9/\xe6\x97\xa5%1").arg(i) : QString("page%1").arg(i);
    addresses << QString("http://127.0.0.1:%1/%2").arg(silent.port()).arg(path);
    list += addresses.back().toUtf8() + "\n";
  }
  addresses.sort();
  QFile file(home.path() + "/list.txt");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(list);
  file.close();

  const pid_t program = startProgram({QFile::encodeName(file.fileName())});
  ASSERT_GT(program, 0);
  ASSERT_TRUE(test::spinUntil([&] { return storedState(home).addresses.size() == kAddresses; }));
  ASSERT_EQ(kill(program, SIGTERM), 0);
  EXPECT_EQ(exitCodeOf(program), 0);
  const QString data = home.supportFolder() + "/data/";
  EXPECT_FALSE(QFileInfo::exists(data + "bookmarks.data-wal"));
  EXPECT_FALSE(QFileInfo::exists(data + "bookmarks_hierarchy.data-wal"));
  const StoredState state = storedState(home);
  EXPECT_EQ(state.integrity, "ok");
  EXPECT_EQ(state.addresses, addresses);
}
