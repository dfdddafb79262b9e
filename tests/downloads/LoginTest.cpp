// Secrets of a download: the browser's cookies and a log-in reach curl on its standard input,
// never on a command line.
#include "app/App.h"
#include "app/EngineRun.h"
#include "app/Items.h"
#include "app/Logins.h"
#include "downloads/DownloadEngine.h"
#include "downloads/Launcher.h"
#include "tests/downloads/DownloadFixture.h"

#include <QTest>

using namespace zol;
using namespace zol::test;

namespace {

// Gives each test a filled cookie jar on top of the download fixture. The tests then look for the
// secrets in three places: the command lines of running processes, the requests that the local
// servers received, and what the program stores or shows.
class Secrets : public DownloadTest {
 protected:
  // The browser's cookie of the local server, as the cookie import leaves it in the jar; the
  // server stands in for a listed file host, whose downloads may carry cookies.
  void jarCookie(const QByteArray& cookie) {
    mapDomain("megavideo.com", local(server));
    App& app = App::get();
    // Name and value each stand in their own string element, parted by a carriage return. For the
    // cookie "c00kie-s3cret" the tests expect the server to receive the header
    // "sid=c00kie-s3cret".
    app.CookieJar = QStringList{"<string>sid</string>\r<string>" + QString::fromLatin1(cookie) + "</string>"};
    // The key holds the port as well as the host, so a second local server on another port has no
    // entry of its own. The redirect test depends on that.
    app.Diction.insert("<string>127.0.0.1:" + QString::number(server.port()) + "</string>", 0);
    app.AllCookieCount = 1;
    Manager::items().SetNeedcookies(true);
  }
};

TEST_F(Secrets, CookiesAndLogInNeverReachACommandLine) {
  // The quote, the backslash followed by "r" and the space would each change the value if it were
  // written unescaped into a curl config line, where \r inside quotes means a carriage return. The
  // colon checks that only the first one parts user and password.
  const QByteArray password = "pa55 \"w\\rd:x";
  const QByteArray cookie = "c00kie-s3cret";
  server.route("/secret.bin", throttled(randomBytes(120 * 1024, 21), 40 * 1024));
  const QString url = QString::fromLatin1(server.url("/secret.bin"));
  jarCookie(cookie);
  // Count() is read before the paste adds its item, so the log-in is held for the number that item
  // is about to get: 0 while there are none.
  Downloads::HoldLogin(url, {"alice", QString::fromLatin1(password)}, Manager::items().Count());
  paste({url});

  ASSERT_TRUE(server.waitForRequests(1));
  // The searches below prove something only while curl is running, hence this wait and the
  // throttled reply.
  ASSERT_TRUE(spinUntil([&] { return curlsWith(url.toUtf8()).size() == 1; }));
  EXPECT_EQ(commandLinesWith(password), QStringList());
  // The part before the first special character is searched for as well, because an escaped
  // password would not match the whole one.
  EXPECT_EQ(commandLinesWith("pa55"), QStringList());
  EXPECT_EQ(commandLinesWith(cookie), QStringList());
  const HttpRequest& request = server.requests()[0];
  EXPECT_EQ(request.header("Cookie"), "sid=" + cookie);
  EXPECT_EQ(request.header("Authorization"), "Basic " + ("alice:" + password).toBase64());

  ASSERT_TRUE(spinUntil([] { return curlOf(0) && curlOf(0)->Stats && curlOf(0)->Stats->Totalreceived > 0; },
                        kTransferMs));
  // Writing the pause list does not stop the download, so the test can still wait for its normal
  // end afterwards.
  Launcher::PauseAll(EngineRun::get().Downloads());
  const QByteArray paused = readAll(program.home().supportFolder() + "/pause.data");
  EXPECT_TRUE(paused.startsWith(url.toUtf8() + '\r'));
  EXPECT_FALSE(paused.contains("pa55"));
  EXPECT_FALSE(paused.contains(cookie));

  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  EXPECT_EQ(statusCell(0), "Download complete - 120K");
  for (const QVariant& value : record(url)) EXPECT_FALSE(value.toString().contains("pa55"));
  EXPECT_FALSE(MainView::get().Bookmarks->cellTag(rowOf(0), 1).toString().contains("alice"));
}

TEST_F(Secrets, LogInWrittenIntoTheAddressIsNeitherOnACommandLineNorKept) {
  server.route("/cred.bin", throttled(randomBytes(120 * 1024, 22), 40 * 1024));
  const QString plain = QString::fromLatin1(server.url("/cred.bin"));
  // The log-in is percent-encoded because a bare @ or : would be taken for a delimiter:
  // pa%40ss%3Aw0rd stands for pa@ss:w0rd, the form the Authorization header must carry.
  const QString url = QString(plain).replace("http://", "http://alice:pa%40ss%3Aw0rd@");
  paste({url});

  ASSERT_TRUE(server.waitForRequests(1));
  ASSERT_TRUE(spinUntil([&] { return curlsWith(plain.toUtf8()).size() == 1; }));
  EXPECT_EQ(commandLinesWith("pa%40ss"), QStringList());
  EXPECT_EQ(commandLinesWith("pa@ss"), QStringList());
  EXPECT_EQ(commandLinesWith("alice"), QStringList());
  EXPECT_EQ(server.requests()[0].header("Authorization"), "Basic " + QByteArray("alice:pa@ss:w0rd").toBase64());
  // What the user sees and what is stored is the address without its log-in.
  EXPECT_EQ(Manager::items().Find(0)->URL, plain);
  const int row = rowOf(0);
  EXPECT_EQ(MainView::get().Bookmarks->cell(row, 0), "cred.bin");
  EXPECT_EQ(MainView::get().Bookmarks->cellTag(row, 1).toString(), plain);

  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  EXPECT_EQ(statusCell(0), "Download complete - 120K");
  EXPECT_EQ(readAll(folder + "/cred.bin").size(), 120 * 1024);
  auto rs = Dataflow::MaxDB()->select("SELECT * FROM " + MainView::get().selectedTable());
  int records = 0;
  for (; rs && !rs->eof(); rs->moveNext(), ++records) {
    EXPECT_EQ(rs->field("fAddress").toString(), plain);
    // All columns are searched, in both the encoded and the decoded form, and a failure names the
    // column that kept the secret.
    for (int i = 0; i < rs->record().count(); ++i) {
      const QString value = rs->idxField(i).toString();
      EXPECT_FALSE(value.contains("pa@ss") || value.contains("pa%40ss") || value.contains("alice"))
          << rs->record().fieldName(i).toStdString();
    }
  }
  // An empty or failed query would skip the loop and its checks, so the count makes sure that one
  // record was really examined.
  EXPECT_EQ(records, 1);
}

TEST_F(Secrets, CookiesStayWithTheirHostAcrossARedirect) {
  const QByteArray cookie = "c00kie-s3cret";
  HttpServer other;
  other.route("/moved.bin", HttpReply::Text(200, "moved bytes", "application/octet-stream"));
  server.route("/start.bin", HttpReply::Redirect(302, other.url("/moved.bin")));
  jarCookie(cookie);
  paste({QString::fromLatin1(server.url("/start.bin"))});
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  // The file is named after the address that was pasted, not after the redirect's target.
  EXPECT_EQ(readAll(folder + "/start.bin"), "moved bytes");
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests()[0].header("Cookie"), "sid=" + cookie);
  // Another host (another port is another site) never gets them.
  ASSERT_EQ(other.requests().size(), 1);
  EXPECT_FALSE(other.requests()[0].hasHeader("Cookie")) << other.requests()[0].raw.toStdString();
}

}  // namespace
