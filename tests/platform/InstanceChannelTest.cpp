#include "platform/Fiber.h"
#include "platform/Files.h"
#include "platform/InstanceChannel.h"
#include "tests/support/Spin.h"

#include <QApplication>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using zol::platform::InstanceChannel;
namespace test = zol::test;

namespace {
// A key of this test process alone: the channel lives in the user's runtime folder, which
// every test run on the machine shares, and a listener of another run under the same key would
// hold the name.
QString ownKey(const char* name) { return QString("%1-%2").arg(name).arg(QCoreApplication::applicationPid()); }

// A later start's hand-off, made from a thread of its own as from another process: it waits
// for the answer, which this thread's event loop gives. Whether the files were taken, and
// whether the running copy answered that it is quitting.
bool handOffFromAnotherStart(const QString& key, const QStringList& files, bool* quitting = nullptr) {
  std::atomic<int> result{-1};
  std::atomic<bool> toldQuitting{false};
  std::thread start([&] {
    InstanceChannel other(key);
    result = other.handOff(files, 3000, test::kHangMs) ? 1 : 0;
    toldQuitting = other.quitting();
  });
  test::spinUntil([&] { return result >= 0; });
  start.join();
  if (quitting) *quitting = toldQuitting;
  return result == 1;
}
}  // namespace

TEST(InstanceChannel, NoRunningCopyTakesNothing) {
  InstanceChannel channel(ownKey("nobody-listens-here"));
  EXPECT_FALSE(channel.handOff({"/tmp/a.webloc"}, 200));
}

// Names keep every byte on their way: a line end, a byte that is not UTF-8, blanks.
TEST(InstanceChannel, ASecondStartHandsItsFilesToTheFirstByteForByte) {
  InstanceChannel first(ownKey("channel-test-key"));
  ASSERT_TRUE(first.listen());
  QStringList received;
  QObject::connect(&first, &InstanceChannel::filesHandedOver, [&](const QStringList& files) { received = files; });
  const QStringList files{"/tmp/one.webloc", "/tmp/two words.url", "/tmp/nl\nname.txt",
                          zol::platform::fileNameFromBytes("/tmp/caf\xe9.txt"), "/tmp/cr\r\n\n.txt"};
  EXPECT_TRUE(handOffFromAnotherStart(ownKey("channel-test-key"), files));
  EXPECT_EQ(received, files);
  EXPECT_EQ(zol::platform::fileNameBytes(received.value(3)), QByteArray("/tmp/caf\xe9.txt"));
}

// A copy whose quit has begun takes nothing: the later start is not told the files were
// taken, and with the channel closed it runs as the program itself.
TEST(InstanceChannel, ACopyThatStopsListeningTakesNothing) {
  InstanceChannel first(ownKey("closing-test-key"));
  ASSERT_TRUE(first.listen());
  int opened = 0;
  QObject::connect(&first, &InstanceChannel::filesHandedOver, [&](const QStringList&) {
    ++opened;
    first.close();  // the quit begins while the files come
  });
  EXPECT_FALSE(handOffFromAnotherStart(ownKey("closing-test-key"), {"/tmp/x.txt"}));
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(handOffFromAnotherStart(ownKey("closing-test-key"), {"/tmp/x.txt"}));
  EXPECT_EQ(opened, 1);
  InstanceChannel later(ownKey("closing-test-key"));
  EXPECT_TRUE(later.listen());
}

// A copy on its way out takes nothing and says so, before the files come to it or while they
// do; a later start then knows to wait rather than run beside it.
TEST(InstanceChannel, ACopyThatStopsTakingAnswersThatItIsQuitting) {
  for (const bool whileTaking : {false, true}) {
    const QString key = ownKey(whileTaking ? "quitting-while-test-key" : "quitting-test-key");
    InstanceChannel first(key);
    ASSERT_TRUE(first.listen());
    int opened = 0;
    QObject::connect(&first, &InstanceChannel::filesHandedOver, [&](const QStringList&) {
      ++opened;
      first.stopTaking();  // the quit begins while the files come
    });
    if (!whileTaking) first.stopTaking();
    bool quitting = false;
    EXPECT_FALSE(handOffFromAnotherStart(key, {"/tmp/x.txt"}, &quitting)) << whileTaking;
    EXPECT_TRUE(quitting) << whileTaking;
    EXPECT_EQ(opened, whileTaking ? 1 : 0);
    // It keeps saying so while it lives, and takes nothing more.
    quitting = false;
    EXPECT_FALSE(handOffFromAnotherStart(key, {"/tmp/x.txt"}, &quitting)) << whileTaking;
    EXPECT_TRUE(quitting) << whileTaking;
    EXPECT_EQ(opened, whileTaking ? 1 : 0);
  }
  // None listening is not "quitting": that start runs as the program itself.
  InstanceChannel none(ownKey("nobody-quitting-here"));
  EXPECT_FALSE(none.handOff({"/tmp/a.webloc"}, 200));
  EXPECT_FALSE(none.quitting());
}

// A start that waits on a copy that is quitting is made known to that copy once, when it first
// asks, however often it asks again while it waits; each later start is made known too.
TEST(InstanceChannel, AStartWaitingOnAQuittingCopyIsMadeKnownToItOnce) {
  const QString key = ownKey("waited-on-test-key");
  InstanceChannel first(key);
  ASSERT_TRUE(first.listen());
  int waitedOn = 0;
  QObject::connect(&first, &InstanceChannel::waitedOn, [&] { ++waitedOn; });
  // Nothing waits on a copy that takes the files.
  EXPECT_TRUE(handOffFromAnotherStart(key, {"/tmp/x.txt"}));
  EXPECT_EQ(waitedOn, 0);
  first.stopTaking();
  for (const int start : {1, 2}) {
    std::atomic<int> asked{0};
    std::atomic<bool> done{false};
    std::thread later([&] {
      InstanceChannel other(key);
      for (int i = 0; i < 3; ++i) {
        if (!other.handOff({"/tmp/x.txt"}, 3000, test::kHangMs) && other.quitting()) ++asked;
      }
      done = true;
    });
    test::spinUntil([&] { return done.load(); });
    later.join();
    EXPECT_EQ(asked, 3) << start;
    EXPECT_EQ(waitedOn, start);
  }
}

// A copy that gives no word for many times as long as the start looks at it (busy, or stopped)
// still lives: the start waits for its word, and its list is handed on once.
TEST(InstanceChannel, AStartWaitsForTheWordOfACopyLongInAnsweringAndHandsItsListOverOnce) {
  const QString key = ownKey("slow-copy-test-key");
  InstanceChannel first(key);
  ASSERT_TRUE(first.listen());
  QList<QStringList> handed;
  QObject::connect(&first, &InstanceChannel::filesHandedOver, [&](const QStringList& files) { handed << files; });
  constexpr int kLookMs = 20;
  std::atomic<int> result{-1};
  std::thread start([&] {
    InstanceChannel other(key);
    result = other.handOff({"/tmp/slow.txt"}, 3000, kLookMs) ? 1 : 0;
  });
  // This copy's event loop does not turn for many looks.
  std::this_thread::sleep_for(std::chrono::milliseconds(25 * kLookMs));
  EXPECT_EQ(result, -1) << "the start gave up on a copy that lives";
  test::spinUntil([&] { return result >= 0; });
  start.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(handed, QList<QStringList>{{"/tmp/slow.txt"}});
}

// A connection that takes the bytes and closes without an answer took nothing.
TEST(InstanceChannel, AHandOffWithoutAnAnswerIsNotDone) {
  InstanceChannel channel(ownKey("silent-test-key"));
  QLocalServer silent;
  QLocalServer::removeServer(channel.serverName());
  ASSERT_TRUE(silent.listen(channel.serverName()));
  QObject::connect(&silent, &QLocalServer::newConnection, [&] {
    QLocalSocket* socket = silent.nextPendingConnection();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
      socket->readAll();
      socket->disconnectFromServer();
    });
  });
  EXPECT_FALSE(handOffFromAnotherStart(ownKey("silent-test-key"), {"/tmp/x.txt"}));
}

namespace {
// Sets an environment variable for the life of the object.
class EnvSetting {
 public:
  EnvSetting(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)) { qputenv(name, value); }
  ~EnvSetting() {
    if (old_.isNull()) qunsetenv(name_);
    else qputenv(name_, old_);
  }
  void set(const QByteArray& value) { qputenv(name_, value); }

 private:
  const char* name_;
  QByteArray old_;
};
}  // namespace

TEST(InstanceChannel, TwoStartsWithDifferentTemporaryFoldersStillMeet) {
  // Each start may inherit its own TMPDIR (a terminal, a desktop launcher, a script); the
  // channel must not depend on it.
  QTemporaryDir runtime, tmpA, tmpB;
  EnvSetting runtimeDir("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  EnvSetting tmpDir("TMPDIR", tmpA.path().toUtf8());
  InstanceChannel first(ownKey("tmpdir-test-key"));
  ASSERT_TRUE(first.listen());
  EXPECT_TRUE(first.serverName().startsWith(runtime.path())) << first.serverName().toStdString();
  bool got = false;
  QObject::connect(&first, &InstanceChannel::filesHandedOver, [&](const QStringList&) { got = true; });
  tmpDir.set(tmpB.path().toUtf8());
  EXPECT_TRUE(handOffFromAnotherStart(ownKey("tmpdir-test-key"), {"/tmp/x.webloc"}));
  EXPECT_TRUE(got);
}

// Two starts that both found no copy running (both waited for one that quit): the one that
// listens second leaves the name to the first, which goes on taking the files of later starts.
TEST(InstanceChannel, ASecondListenerLeavesTheNameToTheFirst) {
  const QString key = ownKey("two-listeners");
  InstanceChannel first(key);
  ASSERT_TRUE(first.listen());
  QStringList received;
  QObject::connect(&first, &InstanceChannel::filesHandedOver, [&](const QStringList& files) { received = files; });
  InstanceChannel second(key);
  EXPECT_FALSE(second.listen());
  EXPECT_TRUE(second.heldElsewhere());
  EXPECT_TRUE(handOffFromAnotherStart(key, {"/tmp/later.url"}));
  EXPECT_EQ(received, QStringList{"/tmp/later.url"});
}

// Opening the files may wait in a loop of its own (a message shown in a batch's fiber) while the
// start that handed them gives up and its connection goes: the copy that takes them goes on
// without it, and takes later files as before.
namespace {
// Blocks of the usual small sizes, written over: memory freed just before is handed out again
// and no longer holds what it held, so that code that still reads it reads no object.
class Scribbled {
 public:
  Scribbled() {
    for (std::size_t size = 16; size <= 4096; size += 16) {
      for (int i = 0; i < 8; ++i) blocks_.emplace_back(size, char(0xA5));
    }
  }

 private:
  std::vector<std::vector<char>> blocks_;
};
}  // namespace

TEST(InstanceChannel, FilesOpenedWhileTheirStartGoesAwayLeaveTheCopyRunning) {
  const QString key = ownKey("start-goes-away");
  InstanceChannel first(key);
  ASSERT_TRUE(first.listen());
  const auto connections = [&] { return first.findChildren<QLocalSocket*>().size(); };
  int opened = 0;
  bool gone = false;
  std::unique_ptr<Scribbled> scribbled;
  QObject::connect(&first, &InstanceChannel::filesHandedOver, [&](const QStringList&) {
    if (++opened > 1) return;
    // A message in a fiber, open until the start's connection has gone.
    zol::Fiber message([&] {
      QEventLoop loop;
      QTimer poll;
      QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (connections() == 0) loop.quit();
      });
      poll.start(5);
      QTimer::singleShot(test::kHangMs, &loop, &QEventLoop::quit);
      loop.exec();
      gone = connections() == 0;
      scribbled = std::make_unique<Scribbled>();
    });
    message.run();
    test::spinUntil([&] { return !message.isRunning(); });
  });
  std::atomic<bool> done{false};
  std::thread start([&] {
    // A start ended before the answer (a start waits for it while the copy lives): its list as a
    // start writes it, then its connection goes.
    QLocalSocket other;
    other.connectToServer(first.serverName());
    if (other.waitForConnected(3000)) {
      other.write(QByteArray("F/tmp/first.txt\0\0", 17));
      other.waitForBytesWritten(3000);
      other.waitForReadyRead(200);
    }
    done = true;
  });
  test::spinUntil([&] { return done.load() && opened == 1 && connections() == 0; });
  start.join();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(gone);
  EXPECT_TRUE(handOffFromAnotherStart(key, {"/tmp/later.txt"}));
  EXPECT_EQ(opened, 2);
}
