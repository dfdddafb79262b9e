// The background job thread: the cookie load and the repair of records whose favicon does not
// decode.
#include "app/App.h"
#include "app/Dataflow.h"
#include "app/MainView.h"
#include "downloads/Cookies.h"
#include "retrieval/General.h"
#include "retrieval/PageEngine.h"
#include "tests/retrieval/CookieFixture.h"
#include "tests/retrieval/JobsFixture.h"
#include "tests/retrieval/TickWatch.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/Spin.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

using namespace zol;
using namespace zol::test;

namespace {

class Jobs : public JobsIn<EngineProgram, PromptAnswerer> {
 protected:
  static bool loaded() { return App::get().AllCookieCount != 0 && !test::pages().CookiesLoading(); }
};

}  // namespace

TEST_F(Jobs, TheCookieLoadFillsTheJarAndTellsTheWindowThatShowsIt) {
  ASSERT_TRUE(writeCookieFile(home(), cookieFile({{".a.com", "1", "x"},
                                                  {".a.com", "2", "y"},
                                                  {"www.b.com", "3", "z"},
                                                  {".a.com", "4", ""},
                                                  {"c.com", "5", "w"}})));
  EXPECT_EQ(App::get().AllCookieCount, 0);
  EXPECT_EQ(Manager::Kukis2Req("http://www.a.com/"), "");  // nothing before the load
  test::pages().RunGeneral("Cookies");
  EXPECT_EQ(test::pages().RunWhat(), "Cookies");
  EXPECT_EQ(App::get().AllCookieCount, 0);  // the job runs once the caller gives way
  ASSERT_TRUE(spinUntil(loaded));
  EXPECT_EQ(App::get().AllCookieCount, 5);
  EXPECT_EQ(Manager::Kukis2Req("http://www.a.com/"), "1=x;2=y;4=");
  EXPECT_EQ(pane, QList<int>{5});

  // One load a run: asked again, the jar stays as it is.
  test::pages().RunGeneral("Cookies");
  test::pages().RunGeneral("cookies");
  ASSERT_TRUE(spinUntil([] { return !test::pages().CookiesLoading(); }));
  EXPECT_EQ(Manager::Kukis2Req("http://www.a.com/"), "1=x;2=y;4=");
  EXPECT_EQ(pane, QList<int>{5});
  EXPECT_EQ(answers.count(), 0);
}

TEST_F(Jobs, TwoLoadsAskedForAtOnceReadTheFileOnce) {
  ASSERT_TRUE(writeCookieFile(home(), cookieFile({{".a.com", "n", "v"}, {".a.com", "m", "w"}})));
  test::pages().RunGeneral("Cookies");
  test::pages().RunGeneral("Cookies");
  ASSERT_TRUE(spinUntil(loaded));
  ASSERT_TRUE(spinUntil([] { return !test::pages().CookiesLoading(); }));
  EXPECT_EQ(Manager::Kukis2Req("http://a.com/"), "n=v;m=w");
  EXPECT_EQ(App::get().AllCookieCount, 2);
  EXPECT_EQ(pane, QList<int>{2});  // one load, told once
}

TEST_F(Jobs, AMissingOrOddCookieFileEndsTheLoadAtOnce) {
  struct Case {
    const char* what;
    std::function<void(const QString& file)> make;
  } cases[] = {
      {"missing", [](const QString&) {}},
      {"a folder", [](const QString& file) { QDir().mkpath(file); }},
      {"a pipe nobody writes to", [](const QString& file) { ::mkfifo(QFile::encodeName(file).constData(), 0600); }},
      {"empty", [](const QString& file) { writeCookieFile(QFileInfo(file).path() + "/../..", QByteArray()); }},
      {"an empty cookie list", [](const QString& file) {
         writeCookieFile(QFileInfo(file).path() + "/../..", cookieFile({}));
       }},
  };
  for (const Case& c : cases) {
    program.stop();
    ASSERT_TRUE(program.start());
    watchPane();
    const QString file = General::CookieFilePath();
    QDir().mkpath(QFileInfo(file).path());
    QFile::remove(file);
    QDir(file).removeRecursively();
    c.make(file);
    pane.clear();
    test::pages().RunGeneral("Cookies");
    // A read of the pipe would wait for a writer for ever.
    ASSERT_TRUE(spinUntil(loaded)) << c.what << ": the load hung";
    EXPECT_EQ(App::get().AllCookieCount, 1) << c.what;
    EXPECT_TRUE(App::get().Diction.isEmpty()) << c.what;
    EXPECT_EQ(Manager::Kukis2Req("http://www.a.com/"), "") << c.what;
    EXPECT_EQ(pane, QList<int>{1}) << c.what;
  }
}

// Fifteen thousand cookies, 4.5 MB of property list, for a thousand hosts: a turn's slice of the
// load holds about a thousand here, fewer on a busy machine.
TEST_F(Jobs, FifteenThousandCookiesLoadWhileTheWindowGoesOn) {
  constexpr int kCookies = 15000;
  QList<BrowserCookie> cookies;
  for (int i = 0; i < kCookies; ++i) {
    cookies.append({"www.site" + QString::number(i % 1000) + ".com", "n" + QString::number(i), "v" + QString::number(i)});
  }
  ASSERT_TRUE(writeCookieFile(home(), cookieFile(cookies)));
  TickWatch watch([] { return qint64(App::get().CookieJar.size()); });
  test::pages().RunGeneral("Cookies");
  ASSERT_TRUE(spinUntil(loaded, 60000));
  watch.stop();
  EXPECT_EQ(App::get().AllCookieCount, kCookies);
  EXPECT_EQ(App::get().Diction.size(), 1000);
  EXPECT_TRUE(Manager::Kukis2Req("http://www.site7.com/").startsWith("n7=v7;n1007=v1007;"));
  // A three-label host ends with ";".
  EXPECT_EQ(Manager::Kukis2Req("http://www.site7.com/").count(';'), kCookies / 1000);
  // The event loop turned all through the load: the cookies came in slices between its turns.
  EXPECT_LE(watch.largestSlice, kCookies / 4) << watch.slices << " slices";
}

// One cookie of 50 MB: the load gives way inside it as between cookies, and the cookie, longer
// than any browser keeps, is left out.
TEST_F(Jobs, AHugeCookieIsSkippedWhileTheWindowGoesOn) {
  ASSERT_TRUE(writeCookieFile(
      home(), cookieFile({{"www.a.com", "big", QString(50 * 1024 * 1024, 'v')}, {"www.a.com", "n", "v"}})));
  TickWatch watch([] { return qint64(App::get().CookieJar.size()); }, [] { return test::pages().CookiesLoading(); });
  test::pages().RunGeneral("Cookies");
  ASSERT_TRUE(spinUntil(loaded, 60000));
  watch.stop();
  EXPECT_EQ(App::get().AllCookieCount, 2);
  EXPECT_TRUE(Manager::Kukis2Req("http://www.a.com/").startsWith("n=v"));
  EXPECT_FALSE(Manager::Kukis2Req("http://www.a.com/").contains("big"));
  // 50 MB read in pieces and parsed in pieces: the event loop turned many times meanwhile.
  EXPECT_GE(watch.busyTurns, 20);
}

TEST_F(Jobs, AJobWithoutAJobTableEntryIsReported) {
  test::pages().RunGeneral("Binary");
  test::pages().RunGeneral("Merge");
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(answers.count(), 0);
  test::pages().RunGeneral("Defragment");
  ASSERT_TRUE(spinUntil([this] { return answers.count() == 1; }));
  EXPECT_TRUE(answers.texts()[0].contains("Error MX1142")) << answers.texts()[0].toStdString();
  EXPECT_TRUE(answers.texts()[0].contains("Thread running with unrecognized parameters.")) << answers.texts()[0].toStdString();
  // The program goes on.
  EXPECT_TRUE(MainView::exists());
  EXPECT_EQ(App::get().AllCookieCount, 0);
}

using Repair = RepairIn<EngineProgram, PromptAnswerer>;

TEST_F(Repair, RowsAddedWhileItRunsAreRepairedAndOddRowsPassQuietly) {
  record("21", true, "x");
  record("22", true, "y");
  // The same record many times over, a category deleted since, and another column.
  for (int i = 0; i < 300; ++i) Dataflow::NoteBrokenHandle("21", table, "fCustomIcon");
  Dataflow::NoteBrokenHandle("21", "Table_999", "fCustomIcon");
  Dataflow::NoteBrokenHandle("22", table, "fTitle");
  test::pages().RunGeneral("Repairmarks");
  // One turn of the event loop at a time: the repair gives way after each row.
  for (int turn = 0; turn < 50 && customIcon("21") != 0; ++turn) QCoreApplication::processEvents();
  ASSERT_EQ(customIcon("21"), 0);
  ASSERT_FALSE(Dataflow::BrokenHandle().empty()) << "the repair ended before a row could be added";
  Dataflow::NoteBrokenHandle("22", table, "fCustomIcon");
  ASSERT_TRUE(spinUntil([] { return Dataflow::BrokenHandle().empty(); }));
  EXPECT_EQ(customIcon("22"), 0);
  EXPECT_EQ(answers.count(), 0);

  // An empty list changes nothing.
  record("23", true, "z");
  test::pages().RunGeneral("Repairmarks");
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(customIcon("23"), 1);
  EXPECT_TRUE(Dataflow::BrokenHandle().empty());
}
