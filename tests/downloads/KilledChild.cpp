// What the process test kills: the engines' start-up without a window in a fresh home, one
// download of the address given, accelerated unless "plain" follows it, then the event loop until
// the process is killed. With "one-at-a-time" the download has one place only, and a second
// address after the first (CR between them) waits in queue. It writes its home folder on a line
// of its own to standard output.
//
//   download_child URL [accelerated|plain [one-at-a-time]]
#include "app/Dataflow.h"
#include "app/MainView.h"
#include "platform/NetworkStatus.h"
#include "prefs/Cache.h"
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "tests/support/EngineProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace zol;

namespace {
void pref(const char* key, const QVariant& value) { (*Cache::Masterprefs()->Find(key))->Value = value; }
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  test::EngineProgram program;
  const QString home = program.home().path();
  QDir().mkpath(home + "/tmp");
  qputenv("TMPDIR", QFile::encodeName(home + "/tmp"));
  if (!program.start()) return 3;
  platform::setNetworkAvailableForTesting(true);
  test::showView("Downloads");
  if (!Dataflow::AddTable("Files", "Downloads")) return 4;
  const QString folder = home + "/Downloads";
  QDir().mkpath(folder);
  pref("QVDownloadShellPath", folder);
  pref("QVDownloadAcceleration", !(argc > 2 && std::strcmp(argv[2], "plain") == 0));
  pref("QVMaximumDownloadSpeed", "1000");
  pref("QVBoosterSegments", 3);
  if (argc > 3 && std::strcmp(argv[3], "one-at-a-time") == 0) Cache::Maxbookmarks()->Value = 1;
  auto* processor = new Processor(test::pages());
  processor->Nondrop = QString::fromLocal8Bit(argv[1]);
  processor->Category = MainView::get().selectedTable();
  processor->Run();
  std::printf("%s\n", QFile::encodeName(home).constData());
  std::fflush(stdout);
  // Never longer than a test may run, should nobody kill it.
  QTimer::singleShot(120000, &app, [] { std::_Exit(5); });
  return QCoreApplication::exec();
}
