// Retrieval with the data folder on a full disk: the records the window shows as retrieved
// reach the database once there is room again, and the user is told once meanwhile. The disk
// is a small tmpfs mounted in a mount namespace of the test's own, made by running this test
// program again under `unshare --mount`; without the rights for it the test is skipped.
#include "app/Dataflow.h"
#include "app/Items.h"
#include "app/PictureBytes.h"
#include "app/RowStore.h"
#include "app/RowView.h"
#include "platform/NetworkStatus.h"
#include "prefs/Cache.h"
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Spin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/mount.h>

using namespace zol;
using test::spinUntil;

namespace {

constexpr char kChildVariable[] = "ZOL_FULL_DISK_CHILD";
constexpr int kPages = 300;

// Fills the file system of folder up to its last byte; false when it never became full.
bool fillUp(const QString& file) {
  QFile filler(file);
  if (!filler.open(QIODevice::WriteOnly)) return false;
  const QByteArray block(4096, 'x');
  for (int i = 0; i < 1 << 20; ++i) {
    if (filler.write(block) < block.size() || !filler.flush()) break;
  }
  filler.close();
  QFile probe(file + ".probe");
  const bool full = !probe.open(QIODevice::WriteOnly) || probe.write(block) < block.size() || !probe.flush();
  probe.close();
  probe.remove();
  return full;
}

// What a fresh connection finds in the file: title by address of every processed record.
QMap<QString, QString> storedTitles(const QString& file, const QString& table) {
  QMap<QString, QString> out;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "FullDiskCheck");
    db.setDatabaseName(file);
    if (db.open()) {
      QSqlQuery q(db);
      if (q.exec("SELECT fAddress, fTitle FROM " + table + " WHERE fProcessed = 1")) {
        while (q.next()) out[q.value(0).toString()] = q.value(1).toString();
      }
    }
  }
  QSqlDatabase::removeDatabase("FullDiskCheck");
  return out;
}

}  // namespace

TEST(FullDisk, RetrievedRecordsReachTheDatabaseOnceThereIsRoom) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildVariable, "1");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start("unshare", {"--mount", "--propagation", "private", "--", QCoreApplication::applicationFilePath(),
                          "--gtest_filter=FullDisk.InItsOwnMountNamespace"});
  if (!child.waitForStarted(test::kHangMs)) GTEST_SKIP() << "unshare cannot be run";
  ASSERT_TRUE(child.waitForFinished(100000));
  const QString output = QString::fromUtf8(child.readAll());
  if (!output.contains("[ RUN      ]")) GTEST_SKIP() << "no mount namespace: " << output.toStdString();
  if (output.contains("[  SKIPPED ]")) GTEST_SKIP() << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(FullDisk, InItsOwnMountNamespace) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs under the test above, in a mount namespace of its own";
  test::PromptAnswerer answers;
  test::EngineProgram program;
  const QString data = program.home().supportFolder() + "/data";
  ASSERT_TRUE(QDir().mkpath(data));
  if (::mount("tmpfs", data.toLocal8Bit().constData(), "tmpfs", 0, "size=2m") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  struct Unmount {
    QString at;
    ~Unmount() { ::umount2(at.toLocal8Bit().constData(), MNT_DETACH); }
  } unmount{data};

  test::HttpServer server;
  server.maxRequests = 4 * kPages;
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(QColor(200, 40, 40));
  const QByteArray icon = PictureBytes::ToBytes(picture);
  server.setHandler([&](const test::HttpRequest& r) {
    if (r.target == "/favicon.ico") return test::HttpReply::Text(200, icon, "image/png");
    return test::HttpReply::Text(200, "<html><head><title>Page " + r.target.mid(1) +
                                          "</title><meta name=\"description\" content=\"About " + r.target.mid(1) +
                                          "\"></head><body>x</body></html>");
  });

  {
    ASSERT_TRUE(program.start());
    test::showView(program, "Bookmarks");
    platform::setNetworkAvailableForTesting(true);
    ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
    test::setAutoRetrieval(program, true);
    Cache::Maxbookmarks()->Value = 8;
    const QString table = test::view().selectedTable();
    ASSERT_TRUE(fillUp(data + "/filler"));

    QStringList urls;
    for (int i = 0; i < kPages; ++i) urls << QString::fromLatin1(server.url("/" + QByteArray::number(i)));
    auto* batch = new Processor(test::pages());
    batch->Nondrop = urls.join('\r');
    batch->Category = table;
    batch->Run();

    const RowStore* list = test::view().Bookmarks;
    const auto shownAsRetrieved = [list] {
      int n = 0;
      for (int row = 0; row < list->rowCount(); ++row) n += list->cell(row, 0).startsWith("Page ") ? 1 : 0;
      return n;
    };
    ASSERT_TRUE(spinUntil([&] { return shownAsRetrieved() == kPages && Manager::items().Toprocess() == 0; }, 60000))
        << shownAsRetrieved();
    // The favicons still come after their pages.
    ASSERT_TRUE(
        spinUntil([&] { return server.requests().size() >= 2 * kPages && Manager::items().Sockets() == 0; }, 30000));
    QTest::qWait(300);

    // Nothing fits: the data is kept, and the user has been told once.
    EXPECT_TRUE(Dataflow::MaxDB()->hasUnsaved());
    EXPECT_EQ(answers.texts().filter("Error MX2023"),
              QStringList{"Error MX2023\n\nCan't write file (bookmarks.data: the disk is full)."})
        << answers.texts().join(" / ").toStdString();

    // Room again: what was kept is written without another word.
    ASSERT_TRUE(QFile::remove(data + "/filler"));
    ASSERT_TRUE(spinUntil([] { return !Dataflow::MaxDB()->hasUnsaved(); }));
    EXPECT_EQ(answers.texts().filter("Error MX2023").size(), 1);
    program.stop();

    const QMap<QString, QString> stored = storedTitles(data + "/bookmarks.data", table);
    EXPECT_EQ(stored.size(), kPages);
    for (int i = 0; i < kPages; ++i)
      EXPECT_EQ(stored.value(urls[i]), QString("Page %1").arg(i)) << urls[i].toStdString();
  }
}
