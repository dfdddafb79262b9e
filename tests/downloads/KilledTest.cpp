// The program killed with SIGKILL in the middle of an accelerated download: none of its curl
// processes outlives it, and the next start takes away what the download left and shows it
// as ended.
#include "downloads/Unfinished.h"
#include "tests/downloads/DownloadFixture.h"
#include "tests/downloads/StoredDownload.h"

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using namespace zol;
using namespace zol::test;

namespace {

QProcessEnvironment environment(const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  if (home.isEmpty()) return env;
  env.insert("HOME", home);
  env.insert("XDG_DATA_HOME", home + "/.local/share");
  env.insert("XDG_CONFIG_HOME", home + "/.config");
  env.insert("XDG_CACHE_HOME", home + "/.cache");
  env.insert("TMPDIR", home + "/tmp");
  return env;
}

TEST(KilledProgram, LeavesNoCurlRunningAndNothingBehindAfterARestart) {
  QTemporaryDir place;
  HttpServer server;
  const QByteArray body = randomBytes(3500 * 1024, 31);
  // The ranges trickle slower than the first answer: the first process is cut and joined while
  // the segments have long to go.
  server.setHandler([&](const HttpRequest& r) {
    return throttled(body, r.hasHeader("Range") ? 30 * 1024 : 100 * 1024).header("ETag", "\"k\"");
  });
  const QByteArray url = server.url("/killed.bin");

  QProcess child;
  QProcessEnvironment env = environment({});
  env.insert("TMPDIR", place.path());
  child.setProcessEnvironment(env);
  child.start(builtProgram("download_child"), {QString::fromLatin1(url)});
  ASSERT_TRUE(child.waitForStarted(test::kHangMs));
  ASSERT_TRUE(spinUntil([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }));
  const QString home = QFile::decodeName(child.readLine().trimmed());
  ASSERT_FALSE(home.isEmpty()) << child.readAllStandardError().toStdString();
  const QString folder = home + "/Downloads";
  const QString tmp = home + "/tmp";

  // Killed while its parts are joined, its segments still running.
  ASSERT_TRUE(spinUntil([&] { return !entries(folder, ".*").isEmpty() && curlsWith(url).size() >= 2; }, 60000))
      << child.readAllStandardError().toStdString();
  EXPECT_FALSE(entries(tmp, "zoltarnquill-*").isEmpty());
  ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
  ASSERT_TRUE(child.waitForFinished(test::kHangMs));
  EXPECT_TRUE(spinUntil([&] { return curlsWith(url).isEmpty(); })) << curlsWith(url).join(" ").toStdString();
  EXPECT_FALSE(entries(folder, "*").isEmpty());

  // The next start: no hidden file, no part, no target, and the record shows the end.
  QProcess again;
  again.setProcessEnvironment(environment(home));
  again.start(builtProgram("zol-tarnquill"), {});
  ASSERT_TRUE(again.waitForStarted(test::kHangMs));
  EXPECT_TRUE(spinUntil([&] { return entries(folder, "*").isEmpty() && entries(tmp, "zoltarnquill-*").isEmpty(); }))
      << entries(folder, "*").join(" ").toStdString() << " | "
      << entries(tmp, "zoltarnquill-*").join(" ").toStdString();
  EXPECT_TRUE(spinUntil([&] { return storedDownload(home).first == Unfinished::kEnded; }))
      << storedDownload(home).first.toStdString();
  EXPECT_EQ(storedDownload(home).second.toInt(), 1);
  again.terminate();
  EXPECT_TRUE(again.waitForFinished(test::kHangMs));
}

}  // namespace
