#include "platform/InstanceChannel.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using zol::platform::InstanceChannel;

TEST(InstanceChannel, NoRunningCopyTakesNothing) {
  InstanceChannel channel("nobody-listens-here");
  EXPECT_FALSE(channel.handOff({"/tmp/a.webloc"}, 200));
}

TEST(InstanceChannel, ASecondStartHandsItsFilesToTheFirst) {
  InstanceChannel first("channel-test-key");
  ASSERT_TRUE(first.listen());
  QStringList received;
  bool got = false;
  QObject::connect(&first, &InstanceChannel::filesOpened, [&](const QStringList& files) {
    received = files;
    got = true;
  });
  InstanceChannel other("channel-test-key");
  bool handed = false;
  QMetaObject::invokeMethod(
      qApp, [&] { handed = other.handOff({"/tmp/one.webloc", "/tmp/two words.url"}, 300); }, Qt::QueuedConnection);
  QElapsedTimer t;
  t.start();
  while (!got && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_TRUE(handed);
  EXPECT_TRUE(got);
  EXPECT_EQ(received, (QStringList{"/tmp/one.webloc", "/tmp/two words.url"}));
}
