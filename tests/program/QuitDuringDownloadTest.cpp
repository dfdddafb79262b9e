// The program's end during a download, asked for by the user (Command-Q) or from outside
// (SIGTERM, SIGHUP): the close routine runs, the program ends with 0, and nothing of the
// download stays behind; its row and record show it ended, as the next start would. Each case
// runs the program's own start-up, event loop and shut-down in a child process.
#include "downloads/Unfinished.h"
#include "retrieval/PageEngine.h"
#include "tests/downloads/DownloadFixture.h"
#include "tests/downloads/StoredDownload.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/Program.h"
#include "tests/support/WindowInput.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QTimer>

#include <csignal>
#include <ostream>

#include <unistd.h>

using namespace zol;
using namespace zol::test;

namespace {

struct EndGesture {
  const char* name;
  bool accelerated;  // ended while its segments run, their parts in the temporary folder
  void (*end)();
  bool oneWaiting = false;  // a second download waits in queue behind it, never started
};

// ctest's lines name each case, not its bytes.
void PrintTo(const EndGesture& g, std::ostream* out) { *out << g.name; }

const EndGesture kEnds[] = {
    {"CommandQ", false,
     [] {
       input::activateAsWindowManager(&Main::get());
       input::key(&Main::get(), Qt::Key_Q, Qt::ControlModifier);
     }},
    {"SIGHUP", false, [] { ::kill(::getpid(), SIGHUP); }},
    {"SIGTERM", true, [] { ::kill(::getpid(), SIGTERM); }},
    {"CommandQWithOneWaiting", false,
     [] {
       input::activateAsWindowManager(&Main::get());
       input::key(&Main::get(), Qt::Key_Q, Qt::ControlModifier);
     },
     true},
    {"SIGHUPWithOneWaiting", false, [] { ::kill(::getpid(), SIGHUP); }, true},
};

class EndDuringDownload : public ::testing::TestWithParam<EndGesture> {};

void pref(const char* key, const QVariant& value) { (*Cache::Masterprefs()->Find(key))->Value = value; }

}  // namespace

TEST_P(EndDuringDownload, LeavesEmptyFoldersAndTheDownloadShownEnded) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const EndGesture& g = GetParam();
  TempHome home;
  const QString folder = home.path() + "/Downloads";
  const QString tmp = home.path() + "/tmp";
  QDir().mkpath(folder);
  QDir().mkpath(tmp);

  EXPECT_EXIT(runProgramHere(
                  [&g, folder, tmp] {
                    qputenv("TMPDIR", QFile::encodeName(tmp));
                    auto* server = new HttpServer();
                    const QByteArray body = randomBytes(3500 * 1024, 47);
                    // The ranges trickle slower than the first answer, so that the segments have long
                    // to go once they run.
                    server->setHandler([body](const HttpRequest& r) {
                      return throttled(body, r.hasHeader("Range") ? 30 * 1024 : 100 * 1024).header("ETag", "\"q\"");
                    });
                    const QByteArray url = server->url("/cut.bin");
                    platform::setNetworkAvailableForTesting(true);
                    Tabs::Swap("Downloads");
                    if (!Dataflow::AddTable("Files", "Downloads")) std::_Exit(3);
                    pref("QVDownloadShellPath", folder);
                    pref("QVDownloadAcceleration", g.accelerated);
                    pref("QVMaximumDownloadSpeed", "1000");
                    pref("QVBoosterSegments", 3);
                    // One place: the second download waits in queue until the first has ended.
                    if (g.oneWaiting) Cache::Maxbookmarks()->Value = 1;
                    auto* p = new Processor(test::pages());
                    p->Nondrop =
                        QString::fromLatin1(url + (g.oneWaiting ? "\r" + server->url("/waiting.bin") : QByteArray()));
                    p->Category = Main::get().selectedTable();
                    p->Run();
                    auto* poll = new QTimer(qApp);
                    QObject::connect(poll, &QTimer::timeout, [poll, &g, url, folder, tmp] {
                      const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
                      const bool under = !files.isEmpty() && files.first().size() > 0;
                      if (!under) return;
                      if (g.accelerated && (curlsWith(url).size() < 2 || entries(tmp, "zoltarnquill-*").isEmpty()))
                        return;
                      poll->stop();
                      g.end();
                    });
                    poll->start(20);
                    // What the program shows and runs once it has ended.
                    qApp->setProperty("quitDownload", url);
                  },
                  [&g](int code) {
                    if (code != 0) return code;
                    const QByteArray url = qApp->property("quitDownload").toByteArray();
                    const int rows = g.oneWaiting ? 2 : 1;
                    if (Main::get().BookmarkList->rowCount() != rows) return 7;
                    for (int row = 0; row < rows; ++row) {
                      if (Main::get().BookmarkList->cell(row, 1) != Unfinished::kEnded) return 8;
                    }
                    if (!curlsWith(url).isEmpty()) return 9;
                    return 0;
                  }),
              testing::ExitedWithCode(0), "")
      << g.name;
  EXPECT_EQ(entries(folder, "*"), QStringList()) << g.name;
  EXPECT_EQ(entries(tmp, "*"), QStringList()) << g.name;
  EXPECT_FALSE(QFileInfo::exists(home.supportFolder() + "/unfinished.data")) << g.name;
  const auto stored = storedDownloads(home.path());
  ASSERT_EQ(stored.size(), g.oneWaiting ? 2 : 1) << g.name;
  for (const auto& [end, processed] : stored) {
    EXPECT_EQ(end, Unfinished::kEnded) << g.name;
    EXPECT_EQ(processed.toInt(), 1) << g.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, EndDuringDownload, testing::ValuesIn(kEnds),
                         [](const testing::TestParamInfo<EndGesture>& info) { return std::string(info.param.name); });
