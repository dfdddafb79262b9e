// The built program opening a text file of addresses, as a user opening the file with it.
#include "platform/NetworkStatus.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Spin.h"
#include "tests/support/TempHome.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zol;

namespace {

// The records of the first category, read with a connection of the test's own.
QList<QStringList> records(const QString& support) {
  QList<QStringList> out;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "reader");
    db.setDatabaseName(support + "/data/bookmarks.data");
    if (db.open()) {
      QSqlQuery q(db);
      if (q.exec("SELECT fAddress, fTitle, fDescription, fKeywords, fServer, fPowered, fIPAddress, fDomain, "
                 "fProcessed, fCustomIcon FROM Table_1")) {
        while (q.next()) {
          QStringList row;
          for (int i = 0; i < 10; ++i) row << q.value(i).toString();
          out << row;
        }
      }
    }
  }
  QSqlDatabase::removeDatabase("reader");
  return out;
}

// The built program started with the list of two addresses, after a FIFO when withFifo: both
// addresses become complete records.
void openAndCheck(bool withFifo) {
  // Automatic retrieval asks before it goes on without a network connection.
  if (!platform::networkAvailable()) GTEST_SKIP() << "no network interface: the program would ask first";
  test::HttpServer server;
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::darkGreen);
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
  }
  server.setHandler([&](const test::HttpRequest& r) {
    if (r.target == "/favicon.ico") return test::HttpReply::Text(200, png, "image/png");
    if (r.target == "/missing") return test::HttpReply::Text(404, "<html><head><title>Nope</title></head></html>");
    return test::HttpReply::Text(200, "<html><head><title>Title of " + r.target +
                                          "</title><meta name=\"description\" content=\"Desc\">"
                                          "<meta name=\"keywords\" content=\"one, two\"></head></html>")
        .header("Server", "Local/2")
        .header("X-Powered-By", "Tests");
  });
  test::TempHome home;
  // A FIFO opened before the list gives no address, and never holds the program.
  const QString fifo = home.path() + "/links.txt";
  if (withFifo) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  }
  QFile list(home.path() + "/more links.txt");
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write(server.url("/a") + "\n" + server.url("/b") + "\n");
  list.close();

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home.path());
  env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
  env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(ZOL_BIN_DIR "/zol-tarnquill"),
                withFifo ? QStringList{fifo, list.fileName()} : QStringList{list.fileName()});
  ASSERT_TRUE(program.waitForStarted(test::kHangMs));

  // Each record is written when its page has been read, and its icon added when its favicon's
  // fetch ends, after it.
  QList<QStringList> rows;
  EXPECT_TRUE(test::spinUntil([&] {
    rows = records(home.supportFolder());
    return rows.size() == 2 && rows[0][8] == "1" && rows[1][8] == "1" && rows[0][9] == "1" && rows[1][9] == "1";
  }));
  program.terminate();
  program.waitForFinished(test::kHangMs);
  ASSERT_EQ(rows.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const QString path = i == 0 ? "/a" : "/b";
    EXPECT_EQ(rows[i][0], QString::fromLatin1(server.url(path.toLatin1())));
    EXPECT_EQ(rows[i][1], "Title of " + path);
    EXPECT_EQ(rows[i][2], "Desc");
    EXPECT_EQ(rows[i][3], "one, two");
    EXPECT_EQ(rows[i][4], "Local/2");
    EXPECT_EQ(rows[i][5], "Tests");
    EXPECT_EQ(rows[i][6], "127.0.0.1");
    EXPECT_EQ(rows[i][8], "1");
    EXPECT_EQ(rows[i][9], "1") << "the favicon was decoded";
  }
}

}  // namespace

TEST(OpenedFile, EveryAddressBecomesACompleteRecord) { openAndCheck(false); }

TEST(OpenedFile, AFifoOpenedFirstGivesNothingAndHoldsNothing) { openAndCheck(true); }
