// The program killed with SIGKILL in the middle of a download: none of its curl processes
// outlives it, no partial file bears the download's final name, and the next start takes away
// what the download left and shows it as ended.
#include "downloads/Unfinished.h"
#include "tests/downloads/DownloadFixture.h"
#include "tests/downloads/StoredDownload.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <string>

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
  // The open-ended last range trickles: the other parts are joined while it and the first
  // process still run.
  server.setHandler([&](const HttpRequest& r) {
    return throttled(body, r.header("Range").endsWith('-') ? 20 * 1024 : 100 * 1024).header("ETag", "\"k\"");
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

// Killed while a download writes its file, its folder moved away meanwhile or not: neither after
// the kill nor after the next start does a partial file bear the download's final name, and
// what the next start can find of it is gone.
struct Kill {
  const char* name;
  bool accelerated;
  bool moved;
  bool oneWaiting = false;  // a second download waits in queue behind it, never started
};

void PrintTo(const Kill& row, std::ostream* out) { *out << row.name; }

class KilledMidDownload : public ::testing::TestWithParam<Kill> {};

TEST_P(KilledMidDownload, LeavesNoPartialFileUnderTheFinalName) {
  const Kill& row = GetParam();
  QTemporaryDir place;
  HttpServer server;
  const QByteArray body = randomBytes(3500 * 1024, 32);
  server.setHandler([&](const HttpRequest& r) {
    return throttled(body, r.hasHeader("Range") ? 30 * 1024 : 100 * 1024).header("ETag", "\"p\"");
  });
  const QByteArray url = server.url("/partial.bin");

  QProcess child;
  QProcessEnvironment env = environment({});
  env.insert("TMPDIR", place.path());
  child.setProcessEnvironment(env);
  QStringList arguments = {QString::fromLatin1(url), row.accelerated ? "accelerated" : "plain"};
  if (row.oneWaiting) {
    arguments[0] += '\r' + QString::fromLatin1(server.url("/waiting.bin"));
    arguments << "one-at-a-time";
  }
  child.start(builtProgram("download_child"), arguments);
  ASSERT_TRUE(child.waitForStarted(test::kHangMs));
  ASSERT_TRUE(spinUntil([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }));
  const QString home = QFile::decodeName(child.readLine().trimmed());
  ASSERT_FALSE(home.isEmpty()) << child.readAllStandardError().toStdString();
  const QString folder = home + "/Downloads";
  const QString moved = home + "/Downloads moved";
  // What the download has written in a folder, under whatever name.
  const auto written = [](const QString& in) {
    qint64 size = 0;
    for (const QString& name : entries(in, "partial.bin*")) size += QFileInfo(in + "/" + name).size();
    return size;
  };
  ASSERT_TRUE(spinUntil(
      [&] { return written(folder) > 256 * 1024 && (!row.accelerated || curlsWith(url).size() >= 2); }, 60000))
      << child.readAllStandardError().toStdString();
  if (row.moved) {
    ASSERT_TRUE(QDir().rename(folder, moved));
    // Still writing where the folder went.
    const qint64 before = written(moved);
    ASSERT_TRUE(spinUntil([&] { return written(moved) > before; }));
  }
  ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
  ASSERT_TRUE(child.waitForFinished(test::kHangMs));
  EXPECT_TRUE(spinUntil([&] { return curlsWith(url).isEmpty(); })) << curlsWith(url).join(" ").toStdString();
  const auto finalNamed = [&] { return entries(folder, "partial.bin").size() + entries(moved, "partial.bin").size(); };
  EXPECT_EQ(finalNamed(), 0);

  QProcess again;
  again.setProcessEnvironment(environment(home));
  again.start(builtProgram("zol-tarnquill"), {});
  ASSERT_TRUE(again.waitForStarted(test::kHangMs));
  EXPECT_TRUE(spinUntil([&] { return storedDownload(home).first == Unfinished::kEnded; }))
      << storedDownload(home).first.toStdString();
  EXPECT_EQ(finalNamed(), 0);
  // One that never started shows the same end.
  EXPECT_TRUE(spinUntil([&] {
    const auto stored = storedDownloads(home);
    return stored.size() == (row.oneWaiting ? 2 : 1) && stored.last().first == Unfinished::kEnded &&
           stored.last().second.toInt() == 1;
  })) << storedDownloads(home).size();
  // In its own folder the part file is found and taken away; one moved elsewhere keeps its
  // name of a part.
  if (!row.moved) {
    EXPECT_TRUE(spinUntil([&] { return entries(folder, "*").isEmpty(); }))
        << entries(folder, "*").join(" ").toStdString();
  }
  again.terminate();
  EXPECT_TRUE(again.waitForFinished(test::kHangMs));
}

const Kill kKills[] = {
    {"InOneConnection", false, false},
    {"InOneConnectionFolderMoved", false, true},
    {"AcceleratedFolderMoved", true, true},
    {"InOneConnectionOneWaiting", false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, KilledMidDownload, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<Kill>& info) { return std::string(info.param.name); });

}  // namespace
