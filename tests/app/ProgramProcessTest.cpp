// The built program itself, started as a user starts it.
#include "tests/support/Program.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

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
