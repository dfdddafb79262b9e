// Property-list files that would hold the window or take its memory: a binary list whose shared
// references expand without end, a huge file that is no property list, a FIFO or a device in the
// file's place, and a converter that takes its time.
#include "formats/plist/plist.h"
#include "formats/plist/plistBinary.h"
#include "tests/formats/plist/PlistTestSupport.h"
#include "tests/support/Spin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zol {
namespace {

// A binary list of arrays, each naming the one before it twice: a few bytes that expand to
// 2^levels entries once every reference becomes a copy.
QByteArray doublingArrays(int levels, bool loop = false) {
  QByteArray bytes = "bplist00";
  QList<int> offsets;
  offsets << int(bytes.size());
  bytes += char(0xa0);  // the empty array at the bottom
  for (int i = 1; i < levels; ++i) {
    offsets << int(bytes.size());
    bytes += char(0xa2);
    bytes += char(i - 1);
    bytes += char(loop && i == levels - 1 ? i : i - 1);  // the top names itself when it loops
  }
  const int table = int(bytes.size());
  for (int offset : offsets) bytes += char(offset);
  QByteArray trailer(32, '\0');
  trailer[6] = 1;  // offset size
  trailer[7] = 1;  // reference size
  trailer[15] = char(levels);
  trailer[23] = char(levels - 1);  // the top object
  trailer[30] = char(table >> 8);
  trailer[31] = char(table & 0xff);
  return bytes + trailer;
}

// The program's temporary folder holds no copy of a property list.
QStringList leftInTemp() {
  return QDir(QDir::tempPath()).entryList({QStringLiteral("zoltarnquill-plist-*")}, QDir::AllEntries | QDir::Hidden);
}

class HostileFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    tmp_ = qgetenv("TMPDIR");
    QDir().mkpath(dir_.filePath(QStringLiteral("tmp")));
    qputenv("TMPDIR", QFile::encodeName(dir_.filePath(QStringLiteral("tmp"))));
  }
  void TearDown() override {
    if (tmp_.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", tmp_);
  }
  QString file() const { return dir_.filePath(QStringLiteral("Bookmarks.plist")); }

  QTemporaryDir dir_;
  QByteArray tmp_;
};

TEST_F(HostileFile, SharedReferencesThatExpandWithoutEndAreNotAPlistFile) {
  const QByteArray small = doublingArrays(8);
  ASSERT_TRUE(binaryPlistFits(small));  // 255 arrays once expanded: a sane list
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"doubling arrays", doublingArrays(40)},
      {"an array inside itself", doublingArrays(6, true)},
      {"a reference past the objects", QByteArray(small).replace(9 + 1, 1, "\x7f")},
      {"a trailer that names more objects than bytes", QByteArray(small).replace(small.size() - 17, 1, "\x7f")},
      {"an offset table outside the file", QByteArray(small).replace(small.size() - 2, 1, "\x7f")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(test::writeFile(file(), c.bytes));
    {
      plist document(file());
      EXPECT_TRUE(document.error);
      EXPECT_EQ(document.errorMessage, QStringLiteral("Not a plist file"));
      EXPECT_EQ(document.root->count(), 0);
    }
    // Followed unguarded, 40 levels of doubled arrays would not end.
    EXPECT_EQ(leftInTemp(), QStringList());
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("Bookmarks.plist")});
    plist fromMemory;
    fromMemory.LoadData(c.bytes);
    EXPECT_TRUE(fromMemory.error);
    EXPECT_EQ(leftInTemp(), QStringList());
  }
  EXPECT_LT(doublingArrays(40).size(), 200);
}

TEST_F(HostileFile, AHugeFileThatIsNoPropertyListIsReadOnlyAsFarAsItsHeaders) {
  QByteArray lines;
  lines.reserve(20 * 1024 * 1024);
  while (lines.size() < 20 * 1024 * 1024) lines += "x\n";
  ASSERT_TRUE(test::writeFile(file(), lines));
  plist document(file());
  EXPECT_TRUE(document.error);
  EXPECT_EQ(document.errorMessage, QStringLiteral("Not a plist file"));
  EXPECT_LE(document.headers.size(), 300);
}

TEST_F(HostileFile, AFifoOrADeviceInTheFilesPlaceIsNeverWaitedOn) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
  const QString device = dir_.filePath(QStringLiteral("Device.plist"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
  for (const QString& path : {file(), device}) {
    SCOPED_TRACE(path.toStdString());
    plist document(path);
    // Read unguarded, the FIFO would wait for a writer and the device would never end.
    EXPECT_TRUE(document.error);
    EXPECT_EQ(document.errorMessage, QStringLiteral("Not a plist file"));
  }
}

// plistutil runs while the event loop goes on: read in a fiber, a converter that takes a second
// of its own leaves the timers of the window running.
class SlowConverter : public test::BookmarksFiles {};

TEST_F(SlowConverter, TheEventLoopKeepsRunningWhileTheConverterWorks) {
  QTemporaryDir tools;
  const QString real = QStandardPaths::findExecutable(QStringLiteral("plistutil"));
  ASSERT_FALSE(real.isEmpty());
  const QString slow = tools.filePath(QStringLiteral("plistutil"));
  ASSERT_TRUE(test::writeFile(slow, "#!/bin/sh\nsleep 1\nexec '" + QFile::encodeName(real) + "' \"$@\"\n"));
  ASSERT_TRUE(QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(tools.path()) + ":" + path);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(20);
  test::inFiber([&] {
    plist document(binary_);
    timer.stop();
    EXPECT_FALSE(document.error) << document.errorMessage.toStdString();
    EXPECT_EQ(test::bookmarkWalk(document).count(QLatin1Char('\n')), 10);
  });
  qputenv("PATH", path);
  EXPECT_GE(ticks, 10);
}

}  // namespace
}  // namespace zol
