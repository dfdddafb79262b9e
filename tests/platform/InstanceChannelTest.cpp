#include "platform/InstanceChannel.h"
#include "tests/support/Spin.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zol::platform::InstanceChannel;
namespace test = zol::test;

namespace {
// A key of this test process alone: the channel lives in the user's runtime folder, which
// every test run on the machine shares, and a second listener under the same key takes the
// name over.
QString ownKey(const char* name) { return QString("%1-%2").arg(name).arg(QCoreApplication::applicationPid()); }
}  // namespace

TEST(InstanceChannel, NoRunningCopyTakesNothing) {
  InstanceChannel channel(ownKey("nobody-listens-here"));
  EXPECT_FALSE(channel.handOff({"/tmp/a.webloc"}, 200));
}

TEST(InstanceChannel, ASecondStartHandsItsFilesToTheFirst) {
  InstanceChannel first(ownKey("channel-test-key"));
  ASSERT_TRUE(first.listen());
  QStringList received;
  bool got = false;
  QObject::connect(&first, &InstanceChannel::filesOpened, [&](const QStringList& files) {
    received = files;
    got = true;
  });
  InstanceChannel other(ownKey("channel-test-key"));
  bool handed = false;
  QMetaObject::invokeMethod(
      qApp, [&] { handed = other.handOff({"/tmp/one.webloc", "/tmp/two words.url"}, 300); }, Qt::QueuedConnection);
  test::spinUntil([&] { return got; });
  EXPECT_TRUE(handed);
  EXPECT_TRUE(got);
  EXPECT_EQ(received, (QStringList{"/tmp/one.webloc", "/tmp/two words.url"}));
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
  QObject::connect(&first, &InstanceChannel::filesOpened, [&](const QStringList&) { got = true; });
  tmpDir.set(tmpB.path().toUtf8());
  InstanceChannel second(ownKey("tmpdir-test-key"));
  bool handed = false;
  QMetaObject::invokeMethod(
      qApp, [&] { handed = second.handOff({"/tmp/x.webloc"}, 300); }, Qt::QueuedConnection);
  test::spinUntil([&] { return got; });
  EXPECT_TRUE(handed);
  EXPECT_TRUE(got);
}
