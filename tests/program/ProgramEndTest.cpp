// Ways the program ends that come from outside its windows or before they are up: the display
// going away, a quit asked at a start-up alert, a quit while pages are fetched in bulk. Each
// case runs the program's own start-up, event loop and end in a child process.
#include "app/App.h"
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/Items.h"
#include "platform/NetworkStatus.h"
#include "prefs/Cache.h"
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "tests/downloads/DownloadFixture.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/retrieval/IcoWriter.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/FtpServer.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/ReadOnlyPlace.h"
#include "tests/support/SilentNameServer.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "tests/support/XServer.h"
#include "ui/chrome/OneLine.h"
#include "ui/chrome/PagePanel.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/WindowFront.h"
#include "ui/dialogs/Bookmark.h"
#include "ui/dialogs/Collections.h"
#include "ui/dialogs/Permission.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ostream>
#include <tuple>
#include <vector>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

using namespace zol;
using namespace zol::test;

namespace {

QString prefsFile(const TempHome& home) { return home.configFolder() + "/com.zolvane.tarnquill04.plist"; }

// The preferences file parses as the document it is meant to be.
bool prefsWhole(const TempHome& home) {
  QFile f(prefsFile(home));
  if (!f.open(QIODevice::ReadOnly)) return false;
  QDomDocument doc;
  return static_cast<bool>(doc.setContent(&f)) && doc.documentElement().tagName() == "plist";
}

QString prefsValue(const TempHome& home, const QString& key) {
  QFile f(prefsFile(home));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QDomDocument doc;
  if (!doc.setContent(&f)) return {};
  for (QDomElement e = doc.documentElement().firstChildElement("dict").firstChildElement("key"); !e.isNull();
       e = e.nextSiblingElement("key")) {
    if (e.text() == key) return e.nextSiblingElement().text();
  }
  return {};
}

// Both databases pass SQLite's own check; the bookmarks database's addresses.
bool databasesWhole(const TempHome& home, QStringList* addresses = nullptr) {
  bool whole = true;
  for (const char* name : {"bookmarks.data", "bookmarks_hierarchy.data"}) {
    const QString connection = QString("end-check-") + name;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
      db.setDatabaseName(home.supportFolder() + "/data/" + name);
      QSqlQuery q(db);
      whole = whole && db.open() && q.exec("PRAGMA integrity_check") && q.next() && q.value(0).toString() == "ok";
      if (addresses && whole && QString(name) == "bookmarks.data") {
        for (const QString& table : db.tables()) {
          if (!table.startsWith("Table_")) continue;
          QSqlQuery r(db);
          r.exec("SELECT fAddress FROM " + table);
          while (r.next()) *addresses << r.value(0).toString();
        }
      }
    }
    QSqlDatabase::removeDatabase(connection);
  }
  return whole;
}

// The environment of a program in `home` on the X display `display`.
QProcessEnvironment onDisplay(const TempHome& home, const QString& display) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home.path());
  env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
  env.insert("XDG_CONFIG_HOME", home.configFolder());
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("DISPLAY", display);
  return env;
}

// Ends the X server under the program: the program ends by itself, without a signal, and its
// preferences are whole.
void endWithTheDisplay(QProcess& server, QProcess& program, const TempHome& home) {
  server.terminate();
  ASSERT_TRUE(server.waitForFinished(kHangMs));
  ASSERT_TRUE(program.waitForFinished(kHangMs));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
  EXPECT_LT(program.exitCode(), 128);
  EXPECT_TRUE(prefsWhole(home));
}

}  // namespace

// The X server ends under the running program (a log-out, a lost remote session): the program
// ends without a crash, and what it had stored stays whole.
TEST(LostDisplay, EndsWithoutACrashAndKeepsItsFilesWhole) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) GTEST_SKIP() << "no Xvfb";
  TempHome home;
  QProcess server;
  const QString display = startDisplay(server, xvfb);
  ASSERT_FALSE(display.isEmpty());

  QFile list(home.path() + "/two.txt");
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("http://127.0.0.1:1/one\nhttp://127.0.0.1:1/two\n");
  list.close();
  QProcess program;
  QProcessEnvironment env = onDisplay(home, display);
  program.setProcessEnvironment(env);
  program.start(builtProgram("zol-tarnquill"), {list.fileName()});
  ASSERT_TRUE(program.waitForStarted(kHangMs));
  // Up and idle once both addresses are stored.
  QStringList stored;
  EXPECT_TRUE(spinUntil([&] {
    stored.clear();
    return QFileInfo::exists(prefsFile(home)) && databasesWhole(home, &stored) && stored.size() == 2;
  })) << stored.join(' ').toStdString();

  endWithTheDisplay(server, program, home);
  stored.clear();
  EXPECT_TRUE(databasesWhole(home, &stored));
  EXPECT_EQ(stored.size(), 2);
}

// The program's part of the next test, in a process of its own started on the X server
// that test ends: a download from the local server, slow enough to be under way when the
// display goes.
TEST(LostDisplay, DISABLED_DownloadRunsInThisProcess) {
  const QString folder = qEnvironmentVariable("ZOL_TEST_DOWNLOAD_FOLDER");
  if (folder.isEmpty()) GTEST_SKIP() << "started by LostDisplay.DuringADownload";
  runProgramHere([folder] {
    auto* server = new HttpServer();
    const QByteArray body = randomBytes(3500 * 1024, 61);
    server->setHandler([body](const HttpRequest&) { return throttled(body, 100 * 1024).header("ETag", "\"d\""); });
    platform::setNetworkAvailableForTesting(true);
    Tabs::Swap("Downloads");
    if (!Dataflow::AddTable("Files", "Downloads")) std::_Exit(3);
    (*Cache::Masterprefs()->Find("QVDownloadShellPath"))->Value = folder;
    (*Cache::Masterprefs()->Find("QVDownloadAcceleration"))->Value = false;
    (*Cache::Masterprefs()->Find("QVMaximumDownloadSpeed"))->Value = "1000";
    auto* p = new Processor(test::pages());
    p->Nondrop = QString::fromLatin1(server->url("/gone.bin"));
    p->Category = Main::get().selectedTable();
    p->Run();
  });
}

// The X server ends while a download runs: no crash, the databases whole, and once the next
// start has run nothing of the download is left in its folder.
TEST(LostDisplay, DuringADownloadEndsWithoutACrashAndLeavesNoPart) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) GTEST_SKIP() << "no Xvfb";
  TempHome home;
  const QString folder = home.path() + "/Downloads";
  ASSERT_TRUE(QDir().mkpath(folder));
  QProcess server;
  const QString display = startDisplay(server, xvfb);
  ASSERT_FALSE(display.isEmpty());

  QProcess program;
  QProcessEnvironment env = onDisplay(home, display);
  env.insert("ZOL_TEST_DOWNLOAD_FOLDER", folder);
  program.setProcessEnvironment(env);
  startDisabledTest(program, "LostDisplay.DISABLED_DownloadRunsInThisProcess");
  ASSERT_TRUE(program.waitForStarted(kHangMs));
  // Under way once its file holds bytes.
  EXPECT_TRUE(spinUntil([&] {
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    return !files.isEmpty() && files.first().size() > 0;
  }));

  endWithTheDisplay(server, program, home);
  EXPECT_TRUE(databasesWhole(home));

  EXPECT_EXIT(runProgramHere([] { Main::get().CloseRoutine(); }), testing::ExitedWithCode(0), "");
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  EXPECT_TRUE(databasesWhole(home));
}

namespace {

// How the user answers the alert about a corrupt preferences file at start-up.
struct AlertAnswer {
  const char* name;
  void (*answer)(QWidget* alert);
};

void PrintTo(const AlertAnswer& a, std::ostream* out) { *out << a.name; }

const AlertAnswer kAlertAnswers[] = {
    {"CommandQ", [](QWidget* alert) { input::key(alert, Qt::Key_Q, Qt::ControlModifier); }},
    {"SIGTERM", [](QWidget*) { ::kill(::getpid(), SIGTERM); }},
    {"SIGHUP", [](QWidget*) { ::kill(::getpid(), SIGHUP); }},
};

// Answers, from a timer, the first alert shown whose text has `words`: an alert during start-up
// comes before the script's turn.
void answerAlertWhenShown(const char* words, const AlertAnswer& a) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, words, &a] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != "Alert" || !w->isVisible() || !w->accessibleName().contains(words)) continue;
      poll->stop();
      input::activateAsWindowManager(w);
      a.answer(w);
      return;
    }
  });
  poll->start(10);
}

class QuitAtStartUpAlert : public ::testing::TestWithParam<AlertAnswer> {};

}  // namespace

// A quit asked at the start-up alert is carried out once the program can: it ends by itself,
// or at the next Command-Q. The unreadable file is kept aside.
TEST_P(QuitAtStartUpAlert, EndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const AlertAnswer& a = GetParam();
  TempHome home;
  ASSERT_TRUE(QDir().mkpath(home.configFolder()));
  QFile corrupt(prefsFile(home));
  ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
  corrupt.write("&");
  corrupt.close();

  EXPECT_EXIT(
      {
        answerAlertWhenShown("corrupt", a);
        runProgramHere([] {
          // The program is up: the next Command-Q ends it.
          input::activateAsWindowManager(&Main::get());
          input::key(&Main::get(), Qt::Key_Q, Qt::ControlModifier);
        });
      },
      testing::ExitedWithCode(0), "")
      << a.name;
  EXPECT_TRUE(QFileInfo::exists(home.configFolder() + "/com.zolvane.tarnquill04.plist.corrupt")) << a.name;
  EXPECT_TRUE(prefsWhole(home)) << a.name;
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitAtStartUpAlert, testing::ValuesIn(kAlertAnswers),
                         [](const testing::TestParamInfo<AlertAnswer>& info) { return std::string(info.param.name); });

namespace {
class QuitAtUnwritableDataFolder : public ::testing::TestWithParam<AlertAnswer> {};
}  // namespace

// A first start whose data folder cannot be made ends once its message is answered, with the code
// of a data error; a quit asked while the message is up ends it as every quit does, with 0.
TEST_P(QuitAtUnwritableDataFolder, EndsTheProgramWithZero) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const AlertAnswer& a = GetParam();
  TempHome home;
  const ReadOnlyPlace held(home.path() + "/.local/share", ReadOnlyPlace::Way::Permissions);
  if (!held.made()) GTEST_SKIP() << held.why().toStdString();
  EXPECT_EXIT(
      {
        answerAlertWhenShown("cannot be written", a);
        runProgramHere([] { std::_Exit(5); });
      },
      testing::ExitedWithCode(0), "")
      << a.name;
  EXPECT_FALSE(QFileInfo::exists(home.supportFolder())) << a.name;
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitAtUnwritableDataFolder, testing::ValuesIn(kAlertAnswers),
                         [](const testing::TestParamInfo<AlertAnswer>& info) { return std::string(info.param.name); });

namespace {

// Files opened with the program, each of which is refused with a message of its own: the
// messages wait one behind the other, each batch for the one before it.
struct MessagesWaiting {
  const char* name;
  int count;
  bool lists;  // lists each holding one line too long for an address, else web locations without one
};

void PrintTo(const MessagesWaiting& w, std::ostream* out) { *out << w.name; }

const MessagesWaiting kMessagesWaiting[] = {
    {"OneWebLocation", 1, false},   {"TwoWebLocations", 2, false}, {"ThreeWebLocations", 3, false},
    {"TenWebLocations", 10, false}, {"OneList", 1, true},          {"TwoLists", 2, true},
    {"ThreeLists", 3, true},        {"TenLists", 10, true},
};

QString writeFile(const QString& name, const QByteArray& data) {
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) return {};
  return name;
}

// The good files after the refused ones: what each gives, and the address each of its entries
// keeps (with "Auto retrieval" off an entry keeps its address's base).
struct GoodFile {
  const char* name;
  QByteArray data;
  QString stored;
  int entries = 1;
};

// A list long enough that taking it in lets the event loop turn many times.
constexpr int kLongGoodList = 20000;

QByteArray plist(const QByteArray& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n" +
         entries + "</dict>\n</plist>\n";
}

// The good files of the case: a web location that gives its address where the refused ones are
// web locations, then an internet shortcut and a long list.
std::vector<GoodFile> goodFiles(const MessagesWaiting& w) {
  std::vector<GoodFile> good;
  if (!w.lists)
    good.push_back({"good.webloc", plist("\t<key>URL</key>\n\t<string>http://127.0.0.1:1/good</string>\n"),
                    "http://127.0.0.1:1/"});
  good.push_back({"good.url", "[InternetShortcut]\r\nURL=http://127.0.0.1:2/after\r\n", "http://127.0.0.1:2/"});
  QByteArray list;
  for (int i = 0; i < kLongGoodList; ++i) list += "http://127.0.0.1:3/p" + QByteArray::number(i) + "\n";
  good.push_back({"good.txt", list, "http://127.0.0.1:3/", kLongGoodList});
  return good;
}

// The files of the case as the program is started with them; the good ones come last, behind
// the refused ones.
QStringList filesWaiting(const TempHome& home, const MessagesWaiting& w) {
  QStringList files;
  for (int i = 0; i < w.count; ++i) {
    files << (w.lists ? writeFile(home.path() + QString("/long%1.txt").arg(i),
                                  "http://127.0.0.1:1/" + QByteArray(70 * 1024, 'x') + "\n")
                      : writeFile(home.path() + QString("/none%1.webloc").arg(i),
                                  plist("\t<key>Name</key>\n\t<string>No address</string>\n")));
  }
  for (const GoodFile& g : goodFiles(w)) files << writeFile(home.path() + "/" + g.name, g.data);
  return files;
}

// What standard error holds once the program has ended: the refusal of every file after the
// first, whose message was on screen when the quit came, in the order they were opened.
std::string refusalsTold(const MessagesWaiting& w) {
  std::string pattern;
  for (int i = 1; i < w.count; ++i) {
    const QString text =
        w.lists ? QString("Line 1 of \"long%1.txt\" was not taken: it is longer than an address can be (64 KB).").arg(i)
                : QString("\"none%1.webloc\" was not taken: what it holds is no address.").arg(i);
    if (!pattern.empty()) pattern += ".*";
    for (const QChar c : text) {
      if (QStringLiteral("\\.[](){}*+?^$|").contains(c)) pattern += '\\';
      pattern += c.toLatin1();
    }
  }
  return pattern;
}

class QuitWithMessagesWaiting : public ::testing::TestWithParam<std::tuple<AlertAnswer, MessagesWaiting>> {};

}  // namespace

// The program started with files, each but the last ones refused with a message of its own: a
// quit asked while the first message is shown, however it is asked, dismisses it and every one
// still waiting. None shows after it: their texts go to standard error. Every file is still taken
// in, the good ones' addresses stored; the close routine saves the preferences, and the program
// ends with 0.
TEST_P(QuitWithMessagesWaiting, DismissesThemAllTakesInEveryFileAndEndsWithZero) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const AlertAnswer& a = std::get<0>(GetParam());
  const MessagesWaiting& w = std::get<1>(GetParam());
  TempHome home;
  const QStringList files = filesWaiting(home, w);
  ASSERT_FALSE(files.contains(QString()));

  // Messages shown once the quit has been asked.
  struct Shown : QObject {
    bool asked = false;
    int after = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (asked && e->type() == QEvent::Show && o->objectName() == "Alert") ++after;
      return false;
    }
  };
  Shown* shown = nullptr;
  EXPECT_EXIT(
      {
        platform::setNetworkAvailableForTesting(true);
        shown = new Shown();
        qApp->installEventFilter(shown);
        // The first message may come while start-up still opens the files: a timer answers it.
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [poll, &a, &shown] {
          for (QWidget* alert : QApplication::topLevelWidgets()) {
            if (alert->objectName() != "Alert" || !alert->isVisible()) continue;
            poll->stop();
            // Stored by the close routine alone; the files taken in after it keep their base.
            Main::get().Dryswitch->setValue(false);
            shown->asked = true;
            input::activateAsWindowManager(alert);
            a.answer(alert);
            return;
          }
        });
        poll->start(10);
        runProgramHere(
            {},
            [&shown](int code) {
              if (code != 0) return code;
              if (!shown || !shown->asked) return 5;
              return shown->after > 0 ? 6 : 0;
            },
            files);
      },
      testing::ExitedWithCode(0), refusalsTold(w))
      << a.name << " " << w.name;
  EXPECT_TRUE(prefsWhole(home)) << a.name << " " << w.name;
  EXPECT_EQ(prefsValue(home, "QVManualBookmarkEntry"), "True") << a.name << " " << w.name;
  QStringList stored;
  EXPECT_TRUE(databasesWhole(home, &stored)) << a.name << " " << w.name;
  QStringList good;
  for (const GoodFile& g : goodFiles(w)) {
    for (int i = 0; i < g.entries; ++i) good << g.stored;
  }
  EXPECT_TRUE(stored == good) << a.name << " " << w.name << ": " << stored.size() << " entries of " << good.size()
                              << ", the first " << stored.mid(0, 3).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitWithMessagesWaiting,
                         testing::Combine(testing::ValuesIn(kAlertAnswers), testing::ValuesIn(kMessagesWaiting)),
                         [](const testing::TestParamInfo<std::tuple<AlertAnswer, MessagesWaiting>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

namespace {

constexpr int kPages = 3000;

// The shelves admitted when the quit was asked, and after the program's end.
int s_admittedAtQuit = -2;

}  // namespace

// SIGTERM while thousands of pages are fetched: no page starts once the quit is asked, the
// close routine runs and saves the preferences, and the program ends with 0.
TEST(QuitDuringRetrieval, SigtermStopsAdmissionAndEndsWithZero) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempHome home;
  EXPECT_EXIT(runProgramHere(
                  [] {
                    auto* server = new HttpServer();
                    // Slow pages, answered one after another as the places free.
                    server->setHandler([](const HttpRequest&) {
                      HttpReply reply = HttpReply::Text(200, "<html><head><title>t</title></head></html>");
                      reply.delayMs = 20;
                      return reply;
                    });
                    (*Cache::Masterprefs()->Find("QVMaxBookmarkConnections"))->Value = 50;
                    Dataflow::AddTable("Pages", "Bookmarks");
                    QStringList urls;
                    for (int i = 0; i < kPages; ++i)
                      urls << QString::fromLatin1(server->url("/p" + QByteArray::number(i)));
                    auto* batch = new Processor(test::pages());
                    batch->Nondrop = urls.join('\r');
                    batch->Category = Main::get().selectedTable();
                    batch->Run();
                    QObject::connect(&App::get(), &App::quitBegun, [] { s_admittedAtQuit = Manager::items().Done(); });
                    auto* poll = new QTimer(qApp);
                    QObject::connect(poll, &QTimer::timeout, [poll] {
                      if (Manager::items().Done() < 200) return;
                      poll->stop();
                      // The close routine saves the switch's state.
                      Main::get().Dryswitch->setValue(false);
                      ::kill(::getpid(), SIGTERM);
                    });
                    poll->start(5);
                  },
                  [](int code) {
                    if (code != 0) return code;
                    if (s_admittedAtQuit < 200 || Manager::items().Done() != s_admittedAtQuit) return 5;
                    return 0;
                  }),
              testing::ExitedWithCode(0), "");
  EXPECT_EQ(prefsValue(home, "QVManualBookmarkEntry"), "True");
}

namespace {

constexpr char kSilentQuitChild[] = "ZOL_SILENT_QUIT_CHILD";

// What the program wrote of page N: its title, whether it is processed, whether it has an icon.
QMap<QString, QStringList> pagesWritten(const TempHome& home) {
  QMap<QString, QStringList> out;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "slow-pages");
    db.setDatabaseName(home.supportFolder() + "/data/bookmarks.data");
    QSqlQuery q(db);
    if (db.open() && q.exec("SELECT fAddress, fTitle, fProcessed, fCustomIcon FROM Table_1")) {
      while (q.next())
        out[q.value(0).toString()] = {q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    }
  }
  QSqlDatabase::removeDatabase("slow-pages");
  return out;
}

}  // namespace

// The built program ended from outside while look-ups wait on a name server that never answers:
// a SIGTERM ends it without waiting for the look-ups, with the fetched pages written, and neither
// it nor a SIGKILL loses a page that was read. Run in a network namespace of the test's own.
TEST(QuitDuringRetrieval, AnEndFromOutsideWhileLookUpsWaitLosesNoPageThatWasRead) {
  const OwnNetworkRun run = runInOwnNetwork(kSilentQuitChild, "QuitDuringRetrieval.UnderASilentNameServer*");
  if (!run.ran) GTEST_SKIP() << run.why.toStdString();
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
}

TEST(QuitDuringRetrieval, UnderASilentNameServerAnEndFromOutsideLosesNoPage) {
  if (!std::getenv(kSilentQuitChild)) GTEST_SKIP() << "runs under the test above, in a network namespace of its own";
  struct Case {
    const char* name;
    int connections;   // 0: the default
    int pages;         // on 127.0.0.1, each with its icon on a host of its own
    bool iconsFound;   // the name server answers the icons' hosts at once, or never
    bool neverBefore;  // each page follows one on a host the name server never answers
    int iconsAsked;    // the icons' hosts the name server has seen when the quit comes
    int written;       // the pages written at least, each with its icon when it is found
    // How the program is ended; a SIGKILL comes once `written` pages are on disk, and nothing of
    // the program runs after it.
    int signal = SIGTERM;
  };
  const Case cases[] = {
      // Every slot waits, and the rest of the favicons wait in the queue behind them: no slot
      // frees and takes the next one.
      {"every favicon look-up waits", 0, 40, false, false, 9, 9},
      // More page look-ups wait than the resolver works on at once, and every icon comes.
      {"page look-ups wait, icons found", 50, 24, true, true, 24, 24},
      // The records are on disk while their favicons wait: a kill loses none of them.
      {"every favicon look-up waits, then SIGKILL", 0, 40, false, false, 9, 40, SIGKILL},
  };
  for (const Case& c : cases) {
    // Thirty seconds a try, five tries: one look-up takes the name server minutes, so a program
    // that ends at all ends with its look-ups unanswered.
    SilentNameServer names(30, 5);
    if (!names.ready()) GTEST_SKIP() << names.why().toStdString();
    names.answerAtOnce("icon-");
    // Without a network the program would ask first.
    if (!names.addInterface()) GTEST_SKIP() << names.why().toStdString();
    HttpServer server;
    const QByteArray port = QByteArray::number(server.port());
    const QByteArray icon = PngBytes(16, 16, 0xFF3366CC);
    server.setHandler([&](const HttpRequest& q) {
      if (q.target == "/x.ico") return HttpReply::Text(200, icon, "image/png");
      const QByteArray n = q.target.mid(2);
      const QByteArray link =
          c.iconsFound ? "http://icon-" + n + ".example:" + port + "/x.ico" : "http://slow-" + n + ".example/x.ico";
      return HttpReply::Text(200, "<html><head><title>Page " + n + "</title><link rel=\"shortcut icon\" href=\"" +
                                      link + "\"></head><body>x</body></html>");
    });
    TempHome home;
    if (c.connections > 0) {
      Pairs prefs = defaultPairs();
      for (auto& [key, value] : prefs) {
        if (key == "QVMaxBookmarkConnections") value = QString::number(c.connections);
      }
      writeBytes(prefsPath(), plist(prefs));
    }
    QFile list(home.path() + "/links.txt");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    for (int i = 0; i < c.pages; ++i) {
      const QByteArray path = "/p" + QByteArray::number(i);
      if (c.neverBefore) list.write("http://never-" + QByteArray::number(i) + ".example:" + port + path + "\n");
      list.write(server.url(path) + "\n");
    }
    list.close();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("XDG_CONFIG_HOME", home.configFolder());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ZOL_BIN_DIR "/zol-tarnquill"), {list.fileName()});
    ASSERT_TRUE(program.waitForStarted(kHangMs)) << c.name;
    const auto asked = [&](const char* prefix) {
      int n = 0;
      for (const QByteArray& name : names.names()) n += name.startsWith(prefix) ? 1 : 0;
      return n;
    };
    const char* iconHosts = c.iconsFound ? "icon-" : "slow-";
    const auto iconsServed = [&] {
      int n = 0;
      for (const HttpRequest& r : server.requests()) n += r.target == "/x.ico" ? 1 : 0;
      return n;
    };
    const auto quitComes = [&] {
      return asked(iconHosts) >= c.iconsAsked && (!c.iconsFound || iconsServed() >= c.pages);
    };
    ASSERT_TRUE(spinUntil(quitComes)) << c.name << ": " << asked(iconHosts) << " icon hosts asked, " << iconsServed()
                                      << " icons served " << program.readAllStandardError().toStdString();
    QTest::qWait(200);
    EXPECT_EQ(asked(iconHosts), c.iconsAsked) << c.name;
    // The pages' own look-ups are still with the resolver as the quit comes.
    if (c.neverBefore) {
      EXPECT_GT(asked("never-"), 0) << c.name;
    }
    const auto stored = [&] {
      int n = 0;
      for (const QStringList& page : pagesWritten(home)) n += page.value(1) == "1" ? 1 : 0;
      return n;
    };
    if (c.signal == SIGKILL) {
      ASSERT_TRUE(spinUntil([&] { return stored() >= c.written; })) << c.name << ": " << stored() << " stored";
      EXPECT_EQ(asked(iconHosts), c.iconsAsked) << c.name;
    }

    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), c.signal), 0) << c.name;
    ASSERT_TRUE(program.waitForFinished(kHangMs)) << c.name << ": the program waits for its look-ups";
    if (c.signal == SIGTERM) {
      EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.name;
      EXPECT_EQ(program.exitCode(), 0) << c.name << " " << program.readAllStandardError().toStdString();
    }
    // It ended while its look-ups were unanswered: none ended and let the next one go.
    QTest::qWait(100);
    EXPECT_EQ(asked(iconHosts), c.iconsAsked) << c.name;
    EXPECT_TRUE(databasesWhole(home)) << c.name;
    // The pages fetched are written, each with its icon when it was found, else False for it;
    // after a SIGKILL an icon still on its way is neither.
    const QMap<QString, QStringList> written = pagesWritten(home);
    const QString noIcon = c.signal == SIGKILL ? "" : "0";
    int processed = 0;
    for (int i = 0; i < c.pages; ++i) {
      const QStringList page = written.value(QString::fromLatin1(server.url("/p" + QByteArray::number(i))));
      if (page.value(1) != "1") continue;
      ++processed;
      EXPECT_EQ(page.value(0), QString("Page %1").arg(i)) << c.name;
      EXPECT_EQ(page.value(2), c.iconsFound ? "1" : noIcon) << c.name << " " << i;
    }
    EXPECT_GE(processed, c.written) << c.name;
  }
}

namespace {

constexpr int kKeptAtQuit = 50;

// The turns the next test and its first copy take, as files in a folder both see.
QString turnsFolder() { return qEnvironmentVariable("ZOL_TEST_TURNS"); }
void takeTurn(const QString& folder, const char* name) {
  QFile turn(folder + "/" + name);
  if (!turn.open(QIODevice::WriteOnly)) std::_Exit(7);
}
bool turnTaken(const QString& folder, const char* name) { return QFileInfo::exists(folder + "/" + name); }

// Whether the process has a database of the program open.
bool onTheDatabases(qint64 pid) {
  if (pid <= 0) return false;
  const QFileInfoList fds = QDir(QString("/proc/%1/fd").arg(pid)).entryInfoList(QDir::Files | QDir::System);
  for (const QFileInfo& fd : fds) {
    const QString target = fd.symLinkTarget();
    if (target.endsWith("/bookmarks.data") || target.endsWith("/bookmarks_hierarchy.data")) return true;
  }
  return false;
}

}  // namespace

namespace {
// The messages answered in the copy of the next test.
int s_answered = -1;
}  // namespace

// A later start hands over files while the running copy takes them in one after another, one
// of them refused with a message: the start is told they were taken and ends while that message
// still waits, and each file is taken in once, never handed over again by a start that waited
// in vain for its answer.
TEST(SecondStartWhileAMessageWaits, ItsFilesAreTakenInOnce) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempHome home;
  const QByteArray plistHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  QStringList files;
  for (const QString name : {"none1.webloc", "good.txt", "none2.webloc"}) {
    QFile f(home.path() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(name == "good.txt" ? QByteArray("http://127.0.0.1:1/good\n")
                               : plistHead + "\t<key>Name</key>\n\t<string>No address</string>\n</dict>\n</plist>\n");
    files << f.fileName();
  }
  EXPECT_EXIT(runProgramHere(
                  [files] {
                    Main::get().Dryswitch->setValue(false);  // stored at once, no page is fetched
                    Dataflow::AddTable("Opened", "Bookmarks");
                    auto* second = new QProcess(qApp);
                    second->start(builtProgram("zol-tarnquill"), files);
                    auto* poll = new QTimer(qApp);
                    QObject::connect(poll, &QTimer::timeout, [poll, second] {
                      if (second->state() != QProcess::NotRunning) return;
                      poll->stop();
                      if (second->exitStatus() != QProcess::NormalExit || second->exitCode() != 0) std::_Exit(7);
                      // Answered only now: the start ended while the first message waited.
                      auto* answerer = new ModalAnswerer();
                      auto* settled = new QElapsedTimer();
                      auto* settle = new QTimer(qApp);
                      QObject::connect(settle, &QTimer::timeout, [settle, settled, answerer] {
                        s_answered = answerer->count();
                        // A file handed over again would bring its message back within moments.
                        if (s_answered < 2 || QApplication::activeModalWidget()) {
                          settled->invalidate();
                          return;
                        }
                        if (!settled->isValid()) settled->start();
                        if (settled->elapsed() < 2000) return;
                        settle->stop();
                        ::kill(::getpid(), SIGTERM);
                      });
                      settle->start(10);
                    });
                    poll->start(10);
                  },
                  [](int code) { return code != 0 ? code : s_answered == 2 ? 0 : 10 + s_answered; }),
              testing::ExitedWithCode(0), "");
  QStringList stored;
  EXPECT_TRUE(databasesWhole(home, &stored));
  // Stored under its base address, as every address is without retrieval.
  EXPECT_EQ(stored, QStringList{"http://127.0.0.1:1/"});
}

namespace {

constexpr int kHandedOver = 10;

// The message in front of the files handed over is answered as a user does; the rows of the
// quit table dismiss it instead.
const AlertAnswer kAnswered = {"Answered", [](QWidget* alert) { input::key(alert, Qt::Key_Return); }};

// The refusal of a file opened with the program, on screen.
QWidget* alertShown() {
  for (QWidget* alert : QApplication::topLevelWidgets())
    if (alert->objectName() == "Alert" && alert->isVisible()) return alert;
  return nullptr;
}

class FilesHandedOverBehindAMessage : public ::testing::TestWithParam<AlertAnswer> {};

}  // namespace

// A later start hands over files while the message about an earlier file waits: once it is
// answered, or a quit has dismissed it, the files are taken in in the order they were handed over.
TEST_P(FilesHandedOverBehindAMessage, AreTakenInInTheirOrder) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const AlertAnswer& a = GetParam();
  TempHome home;
  const QString first =
      writeFile(home.path() + "/none.webloc", plist("\t<key>Name</key>\n\t<string>No address</string>\n"));
  QStringList files;
  QStringList bases;
  for (int i = 1; i <= kHandedOver; ++i) {
    files << writeFile(home.path() + QString("/f%1.url").arg(i),
                       QString("[InternetShortcut]\r\nURL=http://127.0.0.1:%1/o%1\r\n").arg(i).toLatin1());
    bases << QString("http://127.0.0.1:%1/").arg(i);
  }
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(files.contains(QString()));
  EXPECT_EXIT(
      {
        platform::setNetworkAvailableForTesting(true);
        // The message may come while start-up still opens the file: a timer watches for it.
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [poll, files, &a] {
          const QPointer<QWidget> alert = alertShown();
          if (!alert) return;
          poll->stop();
          Main::get().Dryswitch->setValue(false);  // stored at once, no page is fetched
          auto* second = new QProcess(qApp);
          second->start(builtProgram("zol-tarnquill"), files);
          auto* handed = new QTimer(qApp);
          QObject::connect(handed, &QTimer::timeout, [handed, second, alert, &a] {
            // Every file handed over has its batch, waiting behind the message.
            if (second->state() != QProcess::NotRunning) return;
            if (EngineRun::get().Quit.StillTakingIn().size() < kHandedOver + 1) return;
            handed->stop();
            if (second->exitStatus() != QProcess::NormalExit || second->exitCode() != 0) std::_Exit(7);
            if (!alert || !alert->isVisible()) std::_Exit(8);
            input::activateAsWindowManager(alert);
            a.answer(alert);
            // Answered, the program ends once every file is taken in.
            auto* done = new QTimer(qApp);
            QObject::connect(done, &QTimer::timeout, [done] {
              QuitState& quit = EngineRun::get().Quit;
              if (!quit.asked && quit.TakingIn()) return;
              done->stop();
              if (!quit.asked) ::kill(::getpid(), SIGTERM);
            });
            done->start(10);
          });
          handed->start(10);
        });
        poll->start(10);
        runProgramHere({}, {}, {first});
      },
      testing::ExitedWithCode(0), "")
      << a.name;
  QStringList stored;
  EXPECT_TRUE(databasesWhole(home, &stored)) << a.name;
  EXPECT_EQ(stored, bases) << a.name;
}

INSTANTIATE_TEST_SUITE_P(Ends, FilesHandedOverBehindAMessage,
                         testing::Values(kAnswered, kAlertAnswers[0], kAlertAnswers[1], kAlertAnswers[2]),
                         [](const testing::TestParamInfo<AlertAnswer>& info) { return std::string(info.param.name); });

namespace {

// Addresses pasted into the list, dropped as a list and entered in the new-entry sheet: enough to
// show each batch stored whole and in order.
constexpr int kPasted = 1000;
constexpr int kListed = 1000;
constexpr int kEntered = 500;

// Addresses one a line, each of a base of its own: with "Auto retrieval" off each entry keeps
// its address's base, and the entries show what was taken in, in order.
QString addressLines(int count) {
  QString lines;
  for (int i = 1; i <= count; ++i) lines += QString("http://127.0.0.1:%1/p%1\n").arg(i);
  return lines;
}
QStringList basesOf(int count) {
  QStringList bases;
  for (int i = 1; i <= count; ++i) bases << QString("http://127.0.0.1:%1/").arg(i);
  return bases;
}

// Ctrl+V on the main window with these addresses on the clipboard.
void pasteIntoList(int count) {
  QGuiApplication::clipboard()->setText(addressLines(count));
  input::key(&Main::get(), Qt::Key_V, Qt::ControlModifier);
}

// A batch of the test's own with nothing to take in (a blank line) takes the intake and holds it
// until the quit is asked: what is handed in meanwhile waits in line behind it, so the quit comes
// before any of it is taken in, however few its addresses and however fast the machine.
void holdTheIntakeUntilTheQuit() {
  auto* holder = new Processor(test::pages());
  holder->Nondrop = "\n";
  holder->Run();
  holder->resumeNow();  // its first turn: the intake is its own, and it has read its line
  if (!holder->isRunning()) std::_Exit(11);
  holder->suspend();
  // Let go right after the quit's first try, unless that try began the close routine: then nothing
  // behind it is taken in, even where the test's own input turns the event loop once more.
  QObject::connect(&App::get(), &App::quitBegun, holder, [holder] {
    QTimer::singleShot(0, holder, [holder] {
      QTimer::singleShot(0, holder, [holder] {
        if (!Main::QuitDone()) holder->resume();
      });
    });
  });
}

// The new-entry sheet opened with Ctrl+N, these addresses pasted into its address field, Return.
void enterInTheNewEntrySheet(int count) {
  QWidget* focus = QApplication::focusWidget();
  input::key(focus ? focus : &Main::get(), Qt::Key_N, Qt::ControlModifier);
  if (!spinUntil([] { return Bookmark::exists() && Bookmark::get().isVisible(); })) std::_Exit(7);
  Bookmark& sheet = Bookmark::get();
  input::activateAsWindowManager(&sheet);
  QGuiApplication::clipboard()->setText(addressLines(count));
  input::click(sheet.EditField1);
  input::keyToFocus(Qt::Key_V, Qt::ControlModifier);
  if (linesOf(sheet.EditField1->text()).count('\n') + 1 < count) std::_Exit(8);  // the field holds them all
  input::key(&sheet, Qt::Key_Return);
}

// Bookmarks imported from Safari: one collection, read through the picker.
constexpr int kImported = 1000;

// Safari's bookmarks file in home: one collection of kImported addresses, one element a line as
// the browser writes it.
void putSafariBookmarks(const QString& home) {
  QByteArray entries = "\t<key>Children</key>\n\t<array>\n\t\t<dict>\n\t\t\t<key>Children</key>\n\t\t\t<array>\n";
  for (int i = 1; i <= kImported; ++i) {
    entries +=
        "\t\t\t\t<dict>\n\t\t\t\t\t<key>URLString</key>\n\t\t\t\t\t<string>http://127.0.0.1:" + QByteArray::number(i) +
        "/p" + QByteArray::number(i) + "</string>\n\t\t\t\t</dict>\n";
  }
  entries += "\t\t\t</array>\n\t\t\t<key>Title</key>\n\t\t\t<string>Bar</string>\n\t\t</dict>\n\t</array>\n";
  if (!QDir().mkpath(home + "/Library/Safari") ||
      writeFile(home + "/Library/Safari/Bookmarks.plist", plist(entries)).isEmpty())
    std::_Exit(7);
}

// The preferences window in front on the assistant's last page, stepped to with its Next button.
Settings& assistantLastPage() {
  Settings& s = Settings::get();
  s.show();
  input::activateAsWindowManager(&s);
  if (!input::clickControl(&s, "ToolInitial")) std::_Exit(7);
  auto* pages = qobject_cast<PagePanel*>(s.control("InitialPanel"));
  for (int step = 0; pages && step < 2 && pages->Value() < 2; ++step) input::clickControl(&s, "Canvas20");
  if (!pages || pages->Value() != 2) std::_Exit(7);
  return s;
}

// Safari's bookmarks imported through the preferences window: the file read, its collection
// ticked in the picker, Import while the intake is held.
void importFromSafari(const QString& home) {
  putSafariBookmarks(home);
  Settings& s = assistantLastPage();
  if (!input::clickControl(&s, "BevelButton7")) std::_Exit(7);
  if (!spinUntil([] { return Collections::exists() && Collections::get().isVisible(); })) std::_Exit(8);
  input::activateAsWindowManager(&Collections::get());
  holdTheIntakeUntilTheQuit();
  input::click(Collections::get().pImport);
}

// The sample bookmarks as each is stored without retrieval: its base, up to the first "/" (they
// are written without a scheme).
QStringList sampleBases() {
  QStringList bases;
  for (const QString& line : Settings::SampleList().split('\r'))
    bases << (line.contains('/') ? line.section('/', 0, 0) + "/" : line);
  return bases;
}

// Where the log-in row's child notes its FTP server's address, which only it knows.
QString loginAddressFile(const QString& home) { return home + "/login-address.txt"; }

// What is handed in right before a quit, while the intake is held, in a home holding "list.txt"
// (kListed addresses) and the folder "Pictures"; the entries it stores (given that home), and
// what standard error then tells.
struct HandedIn {
  const char* name;
  void (*hand)(const QString& home);
  QStringList (*stored)(const QString& home);
  const char* told;
};

void PrintTo(const HandedIn& h, std::ostream* out) { *out << h.name; }

const HandedIn kHandedIn[] = {
    {"Paste",
     [](const QString&) {
       holdTheIntakeUntilTheQuit();
       pasteIntoList(kPasted);
     },
     [](const QString&) { return basesOf(kPasted); }, ""},
    {"NewEntrySheet",
     [](const QString&) {
       holdTheIntakeUntilTheQuit();
       enterInTheNewEntrySheet(kEntered);
     },
     [](const QString&) { return basesOf(kEntered); }, ""},
    // Behind a paste: the quit comes while both wait to be taken in.
    {"NewEntrySheetBehindAPaste",
     [](const QString&) {
       holdTheIntakeUntilTheQuit();
       pasteIntoList(kPasted);
       enterInTheNewEntrySheet(kEntered);
     },
     [](const QString&) { return basesOf(kPasted) + basesOf(kEntered); }, ""},
    // The folder comes after the list: it is refused once the quit has come.
    {"FolderAfterAList",
     [](const QString& home) {
       holdTheIntakeUntilTheQuit();
       QMimeData data;
       data.setUrls({QUrl::fromLocalFile(home + "/list.txt"), QUrl::fromLocalFile(home + "/Pictures")});
       input::drop(Main::get().BookmarkList, Main::get().BookmarkList->rect().center(), data);
     },
     [](const QString&) { return basesOf(kListed); },
     "\"Pictures\" is a folder\\. Dropping folders is not supported in this version\\."},
    {"SafariImport", importFromSafari, [](const QString&) { return basesOf(kImported); }, ""},
    {"SampleBookmarks",
     [](const QString&) {
       Settings& s = assistantLastPage();
       holdTheIntakeUntilTheQuit();
       if (!input::clickControl(&s, "BevelButton6")) std::_Exit(7);
     },
     [](const QString&) { return sampleBases(); }, ""},
    // The log-in sheet's retry of a download that the server refused to an anonymous log-in.
    {"LoginRetry",
     [](const QString& home) {
       platform::setNetworkAvailableForTesting(true);
       auto* ftp = new FtpServer();  // serves for the rest of the program's run
       ftp->accept("alice", "s3cret");
       ftp->addFile("/pub/file.bin", QByteArray(4096, 'x'));
       const QString address = ftp->url("/pub/file.bin");
       if (writeFile(loginAddressFile(home), address.toUtf8()).isEmpty()) std::_Exit(7);
       // The download folder, as a home has it.
       if (!QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))) std::_Exit(7);
       input::key(&Main::get(), Qt::Key_2, Qt::ControlModifier);  // Window > Downloads
       if (!spinUntil([] { return Tabs::isDownloads(Tabs::Active()); })) std::_Exit(7);
       QGuiApplication::clipboard()->setText(address);
       input::key(&Main::get(), Qt::Key_V, Qt::ControlModifier);
       if (!spinUntil([] { return Permission::exists() && Permission::get().isVisible(); })) std::_Exit(8);
       Permission& sheet = Permission::get();
       input::activateAsWindowManager(&sheet);
       input::click(sheet.EditField1);
       input::typeText("alice");
       input::click(sheet.EditField2);
       input::typeText("s3cret");
       holdTheIntakeUntilTheQuit();
       input::key(sheet.EditField2, Qt::Key_Return);
     },
     [](const QString& home) {
       // The refused first try and the retry.
       QFile noted(loginAddressFile(home));
       const QString address = noted.open(QIODevice::ReadOnly) ? QString::fromUtf8(noted.readAll()) : QString();
       return QStringList{address, address};
     },
     ""},
};

class HandedInRightBeforeAQuit : public ::testing::TestWithParam<std::tuple<AlertAnswer, HandedIn>> {};

}  // namespace

// Addresses pasted into the list or the new-entry sheet, files and a folder dropped, bookmarks
// imported from Safari, the sample bookmarks or the log-in sheet's retry, right before a quit,
// however it is asked: the close routine waits until they are taken in, every address is stored,
// the folder's refusal is told on standard error, and the program ends with 0.
TEST_P(HandedInRightBeforeAQuit, IsTakenInWholeAndWhatIsRefusedIsTold) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const AlertAnswer& a = std::get<0>(GetParam());
  const HandedIn& h = std::get<1>(GetParam());
  TempHome home;
  ASSERT_TRUE(QDir().mkpath(home.path() + "/Pictures"));
  ASSERT_FALSE(writeFile(home.path() + "/list.txt", addressLines(kListed).toLatin1()).isEmpty());
  const QString at = home.path();
  EXPECT_EXIT(runProgramHere([at, &a, &h] {
                Main::get().Dryswitch->setValue(false);  // stored at once, no page is fetched
                // The preferences that a first start shows are closed, and the main window is in front.
                if (Settings::exists() && Settings::get().isVisible()) input::closeAsWindowManager(&Settings::get());
                input::activateAsWindowManager(&Main::get());
                if (!spinUntil([] { return Manager::WindowFront == "Main"; })) std::_Exit(9);
                h.hand(at);
                input::activateAsWindowManager(&Main::get());
                a.answer(&Main::get());
              }),
              testing::ExitedWithCode(0), h.told)
      << a.name << " " << h.name;
  QStringList stored;
  EXPECT_TRUE(databasesWhole(home, &stored)) << a.name << " " << h.name;
  const QStringList expected = h.stored(home.path());
  EXPECT_TRUE(stored == expected) << a.name << " " << h.name << ": " << stored.size() << " entries of "
                                  << expected.size();
}

INSTANTIATE_TEST_SUITE_P(Quits, HandedInRightBeforeAQuit,
                         testing::Combine(testing::ValuesIn(kAlertAnswers), testing::ValuesIn(kHandedIn)),
                         [](const testing::TestParamInfo<std::tuple<AlertAnswer, HandedIn>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The first copy of the next test, in a process of its own: addresses come on a full disk, the
// quit comes from outside, and the copy holds at the question about the records not saved until
// the test has made room.
TEST(SecondStartWhileQuitting, DISABLED_FirstCopyRunsInThisProcess) {
  const QString turns = turnsFolder();
  if (turns.isEmpty()) GTEST_SKIP() << "started by SecondStartWhileQuitting.WaitsAndThenTakesItsFile";
  runProgramHere([turns] {
    Main::get().Dryswitch->setValue(false);  // stored at once, no page is fetched
    Dataflow::AddTable("Links", "Bookmarks");
    takeTurn(turns, "up");
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, turns] {
      if (!turnTaken(turns, "full")) return;
      poll->stop();
      auto* alerts = new ModalAnswerer();  // the one alert that the disk is full
      QStringList urls;
      for (int i = 0; i < kKeptAtQuit; ++i) urls << QString("http://kept%1.example.com/").arg(i);
      auto* batch = new Processor(test::pages());
      batch->Nondrop = urls.join('\r');
      batch->Category = Main::get().selectedTable();
      batch->Run();
      auto* settle = new QTimer(qApp);
      QObject::connect(settle, &QTimer::timeout, [settle, alerts] {
        if (alerts->count() != 1 || QApplication::activeModalWidget() ||
            Main::get().BookmarkList->rowCount() != kKeptAtQuit) {
          return;
        }
        settle->stop();
        delete alerts;
        ::kill(::getpid(), SIGTERM);
      });
      settle->start(10);
    });
    poll->start(10);
    // The question holds the quit until the test has made room; then it is tried again.
    auto* question = new QTimer(qApp);
    QObject::connect(question, &QTimer::timeout, [question, turns] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || box->objectName() != "NotSaved") return;
      if (!turnTaken(turns, "asking")) {
        // The question raised from now on (a later start waits on it) is seen by the test.
        struct Raised : QObject {
          QString turns;
          bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::ZOrderChange) takeTurn(turns, "question raised");
            return false;
          }
        };
        auto* raised = new Raised();
        raised->setParent(box);
        raised->turns = turns;
        box->installEventFilter(raised);
      }
      takeTurn(turns, "asking");
      if (!turnTaken(turns, "room")) return;
      question->stop();
      for (QAbstractButton* b : box->buttons()) {
        if (b->text() == "Try Again") QTimer::singleShot(0, b, [b] { input::click(b); });
      }
    });
    question->start(10);
  });
}

// A second start with a list while the first copy, quitting, asks about records it has no room
// for: the second never opens the databases beside it, but waits, says the program is still
// quitting, brings the first copy's question to the front, and once the first has ended takes
// its list as the program itself, and ends on SIGTERM.
TEST(SecondStartWhileQuitting, WaitsAndThenTakesItsFile) {
  TempHome home;
  const QString data = home.supportFolder() + "/data";
  ASSERT_TRUE(QDir().mkpath(data));
  SmallDisk disk(data, 2 * 1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
  const QString turns = home.path() + "/turns";
  ASSERT_TRUE(QDir().mkpath(turns));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");

  QProcess first;
  QProcessEnvironment firstEnv = env;
  firstEnv.insert("ZOL_TEST_TURNS", turns);
  first.setProcessEnvironment(firstEnv);
  first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  startDisabledTest(first, "SecondStartWhileQuitting.DISABLED_FirstCopyRunsInThisProcess");
  ASSERT_TRUE(first.waitForStarted(kHangMs));
  ASSERT_TRUE(spinUntil([&] { return turnTaken(turns, "up"); }));
  disk.fill();
  takeTurn(turns, "full");
  ASSERT_TRUE(spinUntil([&] { return turnTaken(turns, "asking"); }));

  QFile list(home.path() + "/later.txt");
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  const QStringList later = {"http://later1.example.com/", "http://later2.example.com/"};
  list.write(later.join('\n').toUtf8() + '\n');
  list.close();
  QProcess second;
  second.setProcessEnvironment(env);
  second.start(builtProgram("zol-tarnquill"), {list.fileName()});
  ASSERT_TRUE(second.waitForStarted(kHangMs));
  // Sampled all along: the two copies are never on the databases at once.
  int together = 0;
  const auto sample = [&] {
    if (onTheDatabases(first.processId()) && onTheDatabases(second.processId())) ++together;
  };
  QByteArray told;
  EXPECT_TRUE(spinUntil([&] {
    sample();
    told += second.readAllStandardError();
    return told.contains("still quitting");
  })) << told.toStdString();
  EXPECT_EQ(second.state(), QProcess::Running);
  // What it waits on comes to the front.
  EXPECT_TRUE(spinUntil([&] {
    sample();
    return turnTaken(turns, "question raised");
  }));

  disk.makeRoom();
  takeTurn(turns, "room");
  ASSERT_TRUE(spinUntil([&] {
    sample();
    return first.state() == QProcess::NotRunning;
  }));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);

  QStringList stored;
  EXPECT_TRUE(spinUntil([&] {
    sample();
    stored.clear();
    return databasesWhole(home, &stored) && stored.contains(later.first()) && stored.contains(later.last());
  })) << stored.size();
  EXPECT_EQ(together, 0);

  second.terminate();
  ASSERT_TRUE(second.waitForFinished(kHangMs));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit) << second.readAllStandardError().toStdString();
  EXPECT_EQ(second.exitCode(), 0);
  stored.clear();
  EXPECT_TRUE(databasesWhole(home, &stored));
  EXPECT_EQ(stored.size(), kKeptAtQuit + later.size());
}

namespace {

// When a signal to end comes during a start, before the program's handler of it is in place.
struct StartSignal {
  const char* name;
  int signal;
  // Held by the parent from before the program's start: it is already waiting as main begins.
  bool heldFromExec;
  // Sent as soon as main has begun, else as soon as the process exists.
  bool afterMainBegins;
};

void PrintTo(const StartSignal& s, std::ostream* out) { *out << s.name; }

const StartSignal kStartSignals[] = {
    {"SIGTERMHeldFromItsStart", SIGTERM, true, false},
    {"SIGHUPHeldFromItsStart", SIGHUP, true, false},
    {"SIGTERMAsMainBegins", SIGTERM, false, true},
    {"SIGHUPAsMainBegins", SIGHUP, false, true},
};

// A mask of signals the kernel lists for the process ("SigBlk" held back, "SigCgt" handled).
quint64 signalMask(qint64 pid, const QByteArray& field) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed().toULongLong(nullptr, 16);
  }
  return 0;
}

bool inMask(quint64 mask, int signal) { return (mask & (quint64(1) << (signal - 1))) != 0; }

// Waits, without a pause, until the program's own code has begun: its main holds the signal
// back, or (the moment missed) its handler of it is in place. False when the process is gone.
bool programBegun(qint64 pid, int signal) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < kHangMs) {
    if (!QFileInfo::exists(QString("/proc/%1").arg(pid))) return false;
    if (inMask(signalMask(pid, "SigBlk"), signal) || inMask(signalMask(pid, "SigCgt"), signal)) return true;
  }
  return false;
}

class SignalDuringStart : public ::testing::TestWithParam<StartSignal> {};

}  // namespace

// A SIGTERM or SIGHUP that comes while the program starts, before it can handle one, waits for
// it and then ends the program as Quit does: the file it was started with is stored, the
// preferences written, and it ends with 0.
TEST_P(SignalDuringStart, EndsItAsQuitDoes) {
  const StartSignal& s = GetParam();
  TempHome home;
  QFile list(home.path() + "/one.txt");
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("http://127.0.0.1:1/started\n");
  list.close();

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(env);
  if (s.heldFromExec) {
    const int signal = s.signal;
    program.setChildProcessModifier([signal] {
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, signal);
      ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    });
  }
  program.start(builtProgram("zol-tarnquill"), {list.fileName()});
  ASSERT_TRUE(program.waitForStarted(kHangMs));
  if (s.afterMainBegins) {
    ASSERT_TRUE(programBegun(program.processId(), s.signal)) << s.name;
  }
  ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), s.signal), 0);
  const bool ended = program.waitForFinished(kHangMs);
  if (!ended) {
    program.kill();
    program.waitForFinished(kHangMs);
  }
  ASSERT_TRUE(ended) << s.name << " did not end the program";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << s.name;
  EXPECT_EQ(program.exitCode(), 0) << s.name << ": " << program.readAllStandardError().toStdString();
  EXPECT_TRUE(prefsWhole(home)) << s.name;
  QStringList stored;
  EXPECT_TRUE(databasesWhole(home, &stored)) << s.name;
  ASSERT_EQ(stored.size(), 1) << s.name;
  EXPECT_TRUE(stored.first().startsWith("http://127.0.0.1:1/")) << stored.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Moments, SignalDuringStart, testing::ValuesIn(kStartSignals),
                         [](const testing::TestParamInfo<StartSignal>& info) { return std::string(info.param.name); });
