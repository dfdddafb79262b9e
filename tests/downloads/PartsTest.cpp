// The download engine's pieces: names, curl's meter and headers, its configuration on
// standard input, the progress figures, the clean-up of records and the pause list.
#include "tests/downloads/DownloadFixture.h"

#include "app/App.h"
#include "downloads/Statistics.h"

#include <QFileInfo>

#include <sys/stat.h>

using namespace zol;
using namespace zol::test;

namespace {

int mode(const QString& file) {
  struct stat st {};
  return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

TEST(PlainName, KeepsANameInsideTheFolder) {
  struct Case {
    QString name;
    QString plain;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"", "download"},
      {".", "download"},
      {"..", "download"},
      {".hidden", "hidden"},
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"-rf", "rf"},
      {"-.-", "download"},
      {QString("tab\there\x01\x7f.bin"), "tabhere.bin"},
      {QString("line\nbreak"), "linebreak"},
      {"it's \"$(x)\".txt", "it's \"$(x)\".txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(Downloads::PlainName(c.name), c.plain) << c.name.toStdString();
}

TEST(MeterReader, GathersEachLineFromItsPieces) {
  const QByteArray heads =
      "  % Total    % Received % Xferd  Average Speed   Time    Time     Time  Current\n"
      "                                 Dload  Upload   Total   Spent    Left  Speed\n";
  const QStringList zero{"0", "0", "0", "0", "0", "0", "0", "0", "--:--:--", "--:--:--", "--:--:--", "0"};
  const QStringList ten{"10", "1024k", "10", "102k", "0", "0", "99.9k", "0", "0:00:10", "0:00:01", "0:00:09", "100k"};
  const QStringList full{"100", "1024k", "100", "1024k", "0", "0", "99.9k", "0", "0:00:10", "0:00:10", "--:--:--", "98k"};
  // Each case: the pieces curl wrote, and what each piece completes (empty: no line yet).
  struct Case {
    QList<QByteArray> pieces;
    QList<QStringList> lines;
  } cases[] = {
      {{heads}, {{}}},
      {{heads + "\r  0     0    0     0    0     0      0      0 --:--:-- --:--:-- --:--:--     0"}, {zero}},
      {{"\r 10 1024k   10  102k    0     0  99.9k", "      0  0:00:10  0:00:01  0:00:09  100k"}, {{}, ten}},
      {{"\r 10 1024k   10  102k    0     0  99.9k      0  0:00:10  0:00:01  0:00:09  100k\r 100 10"},
       {ten}},
      {{"\r100 1024k  100 1024k    0     0  99.9k      0  0:00:10  0:00:10 --:--:--   98k\n"
        "curl: (22) The requested URL returned error: 404\n"},
       {full}},
      {{""}, {{}}},
  };
  for (const Case& c : cases) {
    MeterReader meter;
    for (qsizetype i = 0; i < c.pieces.size(); ++i) {
      const bool whole = meter.Add(c.pieces[i]);
      EXPECT_EQ(whole, !c.lines[i].isEmpty()) << c.pieces[i].toStdString();
      if (whole) {
        EXPECT_EQ(meter.fields, c.lines[i]) << c.pieces[i].toStdString();
      }
    }
  }
  EXPECT_EQ(Curl::Filter("a          b  c   d"), "a b c d");
}

TEST(AnnouncedLength, IsTheLastAnswersContentLength) {
  struct Case {
    QByteArray headers;
    quint64 length;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\nContent-Length: 1234\r\n\r\n", 1234},
      {"HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 20\r\n\r\nHTTP/1.0 200 OK\r\ncontent-length: 5000000000\r\n\r\n",
       5000000000ull},
      {"HTTP/1.0 200 OK\r\nServer: x\r\n\r\n", 0},
      {"HTTP/1.0 404 Not Found\r\nContent-Length: 99\r\n\r\n", 0},
      {"HTTP/1.0 200 OK\r\nContent-Length: 12", 12},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Downloads::AnnouncedLength(c.headers), c.length) << c.headers.toStdString();
}

TEST(ConfigLine, QuotesEveryCharacterThatCouldEndTheValue) {
  EXPECT_EQ(Downloads::ConfigLine("user", "al\"ice:p\\w d\nx\r\t"), "user = \"al\\\"ice:p\\\\w d\\nx\\r\\t\"\n");
  EXPECT_EQ(Downloads::ConfigLine("cookie", "a=1;b=2"), "cookie = \"a=1;b=2\"\n");
}

TEST(Statistics, IconFollowsThePercentage) {
  struct Case {
    int percent;
    const char* icon;
  } cases[] = {{-5, "Download.icns"},  {0, "Download.icns"},    {1, "Download-0.icns"}, {10, "Download-0.icns"},
               {11, "Download-1.icns"}, {22, "Download-1.icns"}, {23, "Download-2.icns"}, {40, "Download-3.icns"},
               {41, "Download-3.icns"}, {92, "Download-8.icns"}, {93, "Download-9.icns"}, {100, "Download-9.icns"}};
  for (const Case& c : cases) EXPECT_EQ(Statistics::IconFor(c.percent), c.icon) << c.percent;
}

TEST(Statistics, TimeLeftEasesRisesInAndTakesDropsAtOnce) {
  Statistics s;
  s.Bytes = 1000;
  s.Totalspeed = 10;
  EXPECT_EQ(s.Timewatch(), "calculating time...");  // nothing received yet
  s.Average = 0;
  s.Totalreceived = 100;
  EXPECT_EQ(s.Timewatch(), "22 sec(s) remaining");  // a quarter of the plain 90
  EXPECT_EQ(s.Timewatch(), "39 sec(s) remaining");  // a quarter of the way on
  s.Average = 100;
  s.Totalreceived = 600;
  EXPECT_EQ(s.Timewatch(), "40 sec(s) remaining");  // the plain 40 is half or less
  s.Average = 0;
  s.Totalreceived = 0;
  s.Bytes = 86400ull * 4 * 10 + 10;
  s.Timewatch();
  s.Totalreceived = 10;
  s.Average = 86400 * 4;
  EXPECT_EQ(s.Timewatch(), "4 day(s) remaining");
  s.Totalspeed = 0;  // no speed: no estimate
  EXPECT_EQ(s.Timewatch(), "calculating time...");
}

TEST(Statistics, LinesWithoutASpeedChangeNothing) {
  Statistics s;
  s.Bytes = 5000;
  s.Totalreceived = 1000;
  s.Totalspeed = 300;
  const QStringList lines[] = {
      QStringList{"10", "5000", "10", "2000", "0", "0", "900", "0", "-", "-", "-", "0"},
      QStringList{"10", "5000", "10", "2000"},
      QStringList{},
  };
  for (const QStringList& fields : lines) {
    s.Proliferate(fields, -1, false, -1);
    EXPECT_EQ(s.Totalreceived, 1000u);
    EXPECT_EQ(s.Totalspeed, 300);
    EXPECT_TRUE(s.Remaining.isEmpty());
  }
  // A cut download with no segment left: its speed halves, its bytes stay at what finished.
  s.Downloaded = 4000;
  s.Prevtotalspeed = 400;
  s.Proliferate({}, -1, true, -1);
  EXPECT_EQ(s.Totalspeed, 200);
  EXPECT_EQ(s.Totalreceived, 4000u);
  s.Proliferate({}, -1, true, -1);
  EXPECT_EQ(s.Totalspeed, 100);
}

class Cleanup : public DownloadTest {
 protected:
  void insert(const QString& handle, const QVariant& processed) {
    Dataflow::MaxDB->execute("INSERT INTO " + Main::get().selectedTable() + " (fHandle, fTitle, fProcessed) VALUES (?, ?, ?)",
                             {handle, handle, processed});
  }
  QStringList handlesLeft() {
    QStringList out;
    auto rs = Dataflow::MaxDB->select("SELECT fHandle FROM " + Main::get().selectedTable() + " ORDER BY rowid");
    for (; rs && !rs->eof(); rs->moveNext()) out << rs->idxField(0).toString();
    return out;
  }
  void fill() {
    // A shelf of this run carries the running download's handle.
    Box::Resize(0);
    Box::Handle[0] = "running";
    insert("done", 1);
    insert("running", QVariant());
    insert("failed", 1);
    insert("earlier", QVariant());
    insert("zero", 0);
    Main::get().DebriefList();
  }
};

TEST_F(Cleanup, DownloadsViewKeepsWhatRunsAndWhatNeverStarted) {
  fill();
  Main::get().Cleanup();
  EXPECT_EQ(handlesLeft(), QStringList({"running", "zero"}));
  EXPECT_EQ(Main::get().Bookmarks->rowCount(), 2);
}

TEST_F(Cleanup, BookmarksViewKeepsOnlyCompletedBookmarks) {
  Tabs::Swap("Bookmarks");
  ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
  fill();
  Main::get().Cleanup();
  EXPECT_EQ(handlesLeft(), QStringList({"done", "failed"}));
  EXPECT_EQ(Main::get().Bookmarks->rowCount(), 2);
}

TEST_F(Cleanup, EmptyCategoryStaysEmpty) {
  Main::get().Cleanup();
  EXPECT_EQ(handlesLeft(), QStringList());
  EXPECT_EQ(Main::get().Bookmarks->rowCount(), 0);
}

class PauseList : public DownloadTest {
 protected:
  QString file() { return program.home().supportFolder() + "/pause.data"; }
};

TEST_F(PauseList, RefusedWhileAccelerationIsOn) {
  pref("QVDownloadAcceleration", true);
  QFile old(file());
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("kept");
  old.close();
  Main::get().PauseAll();
  ASSERT_EQ(answers.count(), 1);
  EXPECT_TRUE(answers.texts()[0].startsWith(
      "Sorry, Resumable Downloads is not compatible with the Download Acceleration feature in this version.\n\n"
      "To use Resumable Downloads, turn Download Acceleration off in Preferences > Network > Acceleration"));
  EXPECT_EQ(readAll(file()), "kept");
}

TEST_F(PauseList, ListsTheRunningDownloadsForTheUserAlone) {
  QFile old(file());
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old text");
  old.close();
  Main::get().PauseAll();
  EXPECT_EQ(readAll(file()), "");
  EXPECT_EQ(mode(file()), 0600);

  server.route("/quick.bin", HttpReply::Text(200, "q"));
  server.route("/slow.bin", throttled(randomBytes(300 * 1024, 9), 32 * 1024));
  const QString quick = QString::fromLatin1(server.url("/quick.bin"));
  const QString slow = QString::fromLatin1(server.url("/slow.bin"));
  paste({quick, slow});
  ASSERT_TRUE(spinUntil([] { return curlOf(0) && curlOf(0)->Performed && curlOf(1) && curlOf(1)->Stats &&
                                    curlOf(1)->Stats->Totalreceived > 0; }, kTransferMs));
  Main::get().PauseAll();
  const QByteArray text = readAll(file());
  const QList<QByteArray> lines = text.split('\r');
  ASSERT_EQ(lines.size(), 4) << text.toStdString();
  EXPECT_EQ(lines[0], slow.toUtf8());
  EXPECT_GT(lines[1].toULongLong(), 0u);
  EXPECT_EQ(lines[2], Box::Handle[1].toUtf8());
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(mode(file()), 0600);
  EXPECT_FALSE(curlOf(1)->Performed);  // the list stops nothing
}

}  // namespace
