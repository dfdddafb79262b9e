// Pages retrieved end to end: a batch taken in, admitted under the connection limit, looked
// up, fetched from a local server and written back into the records.
#include "app/Box.h"
#include "app/Dataflow.h"
#include "platform/NetworkStatus.h"
#include "prefs/Cache.h"
#include "retrieval/Manager.h"
#include "retrieval/Processor.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "ui/chrome/Switchex.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zol;
using test::spinUntil;

namespace {

QByteArray page(int i) {
  return "<html><head><title>Page " + QByteArray::number(i) +
         "</title><meta name=\"description\" content=\"About page " + QByteArray::number(i) +
         "\"><meta name=\"keywords\" content=\"k" + QByteArray::number(i) + "\"></head><body>x</body></html>";
}

class Retrieval : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    Tabs::Swap("Bookmarks");
    platform::setNetworkAvailableForTesting(true);
    ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
    Main::get().Dryswitch->setValue(true);
  }

  void paste(const QStringList& urls) {
    auto* p = new Processor();
    p->Nondrop = urls.join('\r');
    p->Category = Main::get().selectedTable();
    p->Run();
  }
  // Every item of the run has ended, the status line has closed and every record has been
  // written back (a favicon may still be fetched after its page has ended the item).
  static bool runEnded() {
    if (Box::Count < 0 || Manager::Toprocess != 0 || Manager::Current != 0 || Box::Done != Box::Count ||
        Main::get().Statusbkg->isVisible()) {
      return false;
    }
    auto rs = Dataflow::MaxDB->select("SELECT count(*) FROM " + Main::get().selectedTable() +
                                      " WHERE fProcessed IS NOT 1");
    return rs && rs->idxField(0).toInt() == 0;
  }
  static QMap<QString, QString> record(const QString& url) {
    QMap<QString, QString> out;
    auto rs = Dataflow::MaxDB->select("SELECT * FROM " + Main::get().selectedTable() + " WHERE fAddress = ?", {url});
    if (!rs || rs->eof()) return out;
    for (int i = 0; i < rs->record().count(); ++i) out[rs->record().fieldName(i)] = rs->idxField(i).toString();
    return out;
  }

  test::ModalAnswerer answers;
  test::Program program;
  test::HttpServer server;
};

}  // namespace

TEST_F(Retrieval, PastedAddressesBecomeCompleteRecords) {
  server.setHandler([](const test::HttpRequest& r) {
    if (r.target == "/favicon.ico") return test::HttpReply::Text(404, "none");
    const int i = r.target.mid(2).toInt();
    return test::HttpReply::Text(200, page(i)).header("Server", "LocalTest/1.0").header("X-Powered-By", "Tests");
  });
  QStringList urls;
  for (int i = 0; i < 3; ++i) urls << QString::fromLatin1(server.url("/p" + QByteArray::number(i)));
  paste(urls);
  ASSERT_TRUE(spinUntil(runEnded, 20000));
  for (int i = 0; i < 3; ++i) {
    const auto r = record(urls[i]);
    EXPECT_EQ(r["fTitle"], QString("Page %1").arg(i));
    EXPECT_EQ(r["fDescription"], QString("About page %1").arg(i));
    EXPECT_EQ(r["fKeywords"], QString("k%1").arg(i));
    EXPECT_EQ(r["fServer"], "LocalTest/1.0");
    EXPECT_EQ(r["fPowered"], "Tests");
    EXPECT_EQ(r["fIPAddress"], "127.0.0.1");
    EXPECT_EQ(r["fHostname"], "127.0.0.1");
    EXPECT_EQ(r["fProcessed"], "1");
  }
  ListBox* list = Main::get().Bookmarks;
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->cell(1, 0), "Page 1");
  EXPECT_EQ(Main::get().StatusTXT->text(), "Retrieved 3 of 3");
  EXPECT_EQ(Manager::Sockets, 0);
}

TEST_F(Retrieval, NeverMoreItemsInFlightThanTheLimit) {
  Cache::Maxbookmarks->Value = 2;
  server.setHandler([](const test::HttpRequest& r) {
    if (r.target == "/favicon.ico") return test::HttpReply::Text(404, "none");
    test::HttpReply reply = test::HttpReply::Text(200, page(1));
    reply.chunkSize = 64;
    reply.chunkDelayMs = 5;
    return reply;
  });
  QStringList urls;
  for (int i = 0; i < 9; ++i) urls << QString::fromLatin1(server.url("/p" + QByteArray::number(i)));
  int most = 0;
  QTimer sample;
  QObject::connect(&sample, &QTimer::timeout, [&] { most = std::max(most, Manager::Sockets); });
  sample.start(1);
  paste(urls);
  ASSERT_TRUE(spinUntil(runEnded, 20000));
  EXPECT_EQ(most, 2);
  EXPECT_EQ(Manager::Sockets, 0);
  for (const QString& url : urls) EXPECT_EQ(record(url)["fTitle"], "Page 1");
}

TEST_F(Retrieval, FailuresEndTheirItemsWithTheirTitles) {
  server.route("/gone", test::HttpReply::Text(403, "no"));
  server.route("/loop", test::HttpReply::Redirect(301, "/loop"));
  const QString dns = "http://no-such-host..invalid/";
  const QString forbidden = QString::fromLatin1(server.url("/gone"));
  const QString loop = QString::fromLatin1(server.url("/loop"));
  paste({dns, forbidden, loop});
  ASSERT_TRUE(spinUntil(runEnded, 60000));
  EXPECT_EQ(record(dns)["fTitle"], QString::fromUtf8("\u2716 Error - No DNS Records Found"));
  EXPECT_EQ(record(forbidden)["fTitle"], QString::fromUtf8("\u2716 Error 403 - Forbidden"));
  EXPECT_EQ(record(loop)["fTitle"], QString::fromUtf8("\u2716 Error - Too Many Redirects"));
  for (const QString& url : {dns, forbidden, loop}) EXPECT_EQ(record(url)["fProcessed"], "1");
  EXPECT_EQ(Manager::Sockets, 0);
}

TEST_F(Retrieval, DeletingRowsMidBatchStillEndsTheRun) {
  Cache::Maxbookmarks->Value = 2;
  test::HttpReply stall;
  stall.stall = true;
  server.setHandler([&](const test::HttpRequest&) { return stall; });
  QStringList urls;
  for (int i = 0; i < 6; ++i) urls << QString::fromLatin1(server.url("/s" + QByteArray::number(i)));
  paste(urls);
  ASSERT_TRUE(server.waitForRequests(2, 10000));
  ASSERT_TRUE(spinUntil([] { return Main::get().Bookmarks->rowCount() == 6; }, 20000));
  ListBox* list = Main::get().Bookmarks;
  for (int r = 0; r < list->rowCount(); ++r) list->topLevelItem(r)->setSelected(true);
  Dataflow::DeleteMark(-1);
  EXPECT_EQ(list->rowCount(), 0);
  ASSERT_TRUE(spinUntil([] { return Manager::Toprocess == 0 && !Main::get().Statusbkg->isVisible(); }, 5000));
  EXPECT_EQ(Manager::Sockets, 0);
  // The queued ones were never started.
  QApplication::processEvents();
  EXPECT_LE(server.connections(), 2);
}
