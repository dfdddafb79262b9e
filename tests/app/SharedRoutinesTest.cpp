/*
 * Checks small routines shared across the program: turning byte counts into short texts and back,
 * stepping a number in a field, centring a window, shrinking a control's font and deleting
 * folders. The first ones run through tables of inputs and results chosen at rounding and limit
 * boundaries. The deletion tests work on real files under a temporary root, with App's support
 * folder pointed into it, because DeleteFolder takes that setting as the boundary of what it may
 * delete.
 */
#include "app/Additions.h"
#include "app/App.h"
#include "ui/chrome/ControlRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

using namespace zol;

namespace {

constexpr quint64 KB = 1024;
constexpr quint64 MB = KB * KB;
constexpr quint64 GB = MB * KB;
constexpr quint64 TB = GB * KB;

}  // namespace

// The unit is chosen from the raw count before rounding, so one byte under a megabyte shows as
// "1024K" and not "1.0M". K has no decimals, M one, G and T two. T is the largest unit, so the
// highest 64-bit count, about 2^64 / 2^40, gives 16777216.
TEST(ByteTexts, EnformatAtEachUnitBoundary) {
  const struct {
    quint64 bytes;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1023, "1023"},
      {1024, "1K"},
      {1535, "1K"},
      {1536, "2K"},  // an exact half goes up
      {MB - 1, "1024K"},
      {MB, "1.0M"},
      {MB + MB / 2, "1.5M"},
      {GB - 1, "1024.0M"},
      {GB, "1.00G"},
      {GB + GB / 2, "1.50G"},
      {MB + MB / 4, "1.3M"},          // exact halves go up, not to even
      {GB + GB / 8, "1.13G"},
      {TB - 1, "1024.00G"},
      {TB, "1.00T"},
      {TB * 1000, "1000.00T"},
      {std::numeric_limits<quint64>::max(), "16777216.00T"},
  };
  for (const auto& c : cases) EXPECT_EQ(Additions::Enformat(c.bytes), QString(c.text)) << c.bytes;
}

// The number is read from the front as far as it makes sense, and the unit from the letter:
// "1.2.3M" counts as 1.2 megabytes. Text without a leading number gives 0, and so does a negative
// one. In the last two rows single precision has steps of 8: 67108869 lies 5 above 67108864 and
// goes up to 67108872, while 100000003 lies 3 above a step and goes down.
TEST(ByteTexts, DeformatReadsNumberAndUnitLetter) {
  const struct {
    const char* text;
    quint64 bytes;
  } cases[] = {
      {"", 0},
      {"100", 100},
      {"512", 512},
      {"1k", 1024},
      {"1K", 1024},
      {"0.5k", 512},
      {"1.5M", MB + MB / 2},
      {"1.5m", MB + MB / 2},
      {"1.00G", GB},
      {"2.5g", GB * 5 / 2},
      {"1.00T", TB},
      {"97.6k", 99942},  // 97.6 in single precision times 1024, fraction dropped
      {"2.5x", 2},       // an unknown letter is factor 1
      {"k", 0},
      {"abc", 0},
      {"--:--:--", 0},
      {".5k", 512},
      {"  12k", 12 * KB},
      {"-3k", 0},
      {"3.k", 3 * KB},
      {"1.2.3M", static_cast<quint64>(double(1.2f) * MB)},
      // A plain count between 2^26 and 2^27 keeps single precision: a multiple of 8.
      {"67108869", 67108872},
      {"100000003", 100000000},
  };
  for (const auto& c : cases) EXPECT_EQ(Additions::Deformat(c.text), c.bytes) << c.text;
}

// Only sizes that their short text holds without loss belong in this list. 3 * MB / 2 becomes
// "1.5M" and returns exactly, but 1536 would become "2K" and return as 2048.
TEST(ByteTexts, ShortTextsOfRoundSizesReadBackExactly) {
  for (const quint64 bytes : {quint64(0), quint64(1), quint64(1023), KB, 7 * KB, MB, 3 * MB / 2, 640 * MB, GB,
                              5 * GB / 2, TB, 3 * TB}) {
    EXPECT_EQ(Additions::Deformat(Additions::Enformat(bytes)), bytes) << Additions::Enformat(bytes).toStdString();
  }
}

// The step's sign decides which end the limit guards: a ceiling going up, a floor going down. Text
// that is no number counts as 0, so "abc" stepped by -1 gives -1 and is raised to the floor of 9.
// Fractions and trailing letters are dropped before the step, so "7.9" becomes 8.
TEST(NumberStepping, StaysWithinTheLimit) {
  const struct {
    const char* before;
    int step;
    int limit;
    const char* after;
  } cases[] = {
      {"1", -1, 1, "1"},   {"0", -1, 1, "1"},     {"50", 1, 50, "50"},  {"", 1, 50, "1"},
      {"49", 1, 50, "50"}, {"51", 1, 50, "50"},   {"5", -1, 1, "4"},    {"-7", -1, 1, "1"},
      {"12", 1, 32, "13"}, {"12px", 1, 32, "13"}, {"7.9", 1, 32, "8"},  {"abc", -1, 9, "9"},
      {"95", 1, 95, "95"}, {"10", -1, 10, "10"},  {"1024", 1, 1024, "1024"},
      {"99999999999", 1, 1024, "1024"},  // more than 32 bits still ends at the limit
      {"20", 0, 9, "20"},                // no step, no clamp
  };
  QLineEdit field;
  for (const auto& c : cases) {
    field.setText(c.before);
    ControlRoutines::Numeric(&field, c.step, c.limit);
    EXPECT_EQ(field.text(), QString(c.after)) << c.before << " step " << c.step << " limit " << c.limit;
    // The whole number is left selected, so that typing replaces it. setText clears the selection
    // on each pass, so this sees only what Numeric selected.
    EXPECT_EQ(field.selectedText(), field.text()) << c.before;
  }
}

TEST(WindowPlacement, CenterUsesTheMainScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QWidget window;
  // The odd size catches halving in whole numbers: on a screen 800 wide, 400 - 200.5 is 199.5 and
  // cuts to 199, where integer halves would give 200. The size wider than the screen must give a
  // left edge 50 pixels outside it, not one held at the border.
  for (const QSize size : {QSize(400, 300), QSize(401, 301), QSize(screen.width() + 100, 200)}) {
    window.resize(size);
    ControlRoutines::Center(&window);
    const double left = screen.width() / 2.0 - size.width() / 2.0;
    const double top = screen.height() / 2.0 - size.height() / 2.0;
    EXPECT_EQ(window.geometry().topLeft(), screen.topLeft() + QPoint(int(left), int(top))) << size.width();
    EXPECT_EQ(window.size(), size);
  }
  // Fixed numbers back up the loop, whose expected values come from a formula: 800 / 2 - 400 / 2
  // is 200, and 600 / 2 - 300 / 2 is 150.
  if (screen.size() == QSize(800, 600)) {
    window.resize(400, 300);
    ControlRoutines::Center(&window);
    EXPECT_EQ(window.geometry().topLeft(), screen.topLeft() + QPoint(200, 150));
  }
}

TEST(SmallControls, ShrinkMakesTheTextSmallerOnce) {
  QLineEdit control;
  const QFont before = control.font();
  ControlRoutines::Shrink(&control);
  const double once = control.font().pointSizeF();
  EXPECT_LT(once, before.pointSizeF());
  // Every open of the control asks again; the size stays the small one.
  ControlRoutines::Shrink(&control);
  EXPECT_EQ(control.font().pointSizeF(), once);
  // Nothing is checked afterwards; a null control passes if the call returns.
  ControlRoutines::Shrink(nullptr);
}

// The master reset's deletion, with the support folder in a temporary home.
class FolderDeletion : public ::testing::Test {
 protected:
  // The tree has nested folders, a dot file and files at several depths, so a deletion that skips
  // hidden entries or stops at one level leaves something behind. The folders come first, because
  // opening a file for writing does not create its parents.
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    support_ = root_.path() + "/Zol Tarnquill";
    outside_ = root_.path() + "/Elsewhere";
    App::get().MMSupportFolder = support_;
    for (const QString& folder : {support_ + "/data", support_ + "/icons/deep/deeper", support_ + "/user/icons",
                                  outside_ + "/keep"}) {
      ASSERT_TRUE(QDir().mkpath(folder));
    }
    for (const QString& file : {support_ + "/version", support_ + "/Bookmark Icon.png", support_ + "/.hidden",
                                support_ + "/data/bookmarks.data", support_ + "/icons/deep/deeper/a.png",
                                support_ + "/icons/deep/b.png", outside_ + "/keep/precious.txt"}) {
      write(file);
    }
  }
  // App is shared by all tests in the process, so the temporary path must not outlive this one.
  void TearDown() override { App::reset(); }

  static void write(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  // A new QFileInfo on each call reads the disk again, so the answer is not one cached before the
  // deletion.
  bool outsideIntact() const { return QFileInfo(outside_ + "/keep/precious.txt").isFile(); }

  QTemporaryDir root_;
  QString support_;
  QString outside_;
};

TEST_F(FolderDeletion, DeletesTheSupportFolderWithEverythingInIt) {
  Additions::DeleteFolder(support_);
  EXPECT_FALSE(QFileInfo::exists(support_));
  EXPECT_TRUE(outsideIntact());
}

TEST_F(FolderDeletion, LinksAreDeletedNotFollowed) {
  // QFile::link takes the target first and the new link's path second.
  ASSERT_TRUE(QFile::link(outside_, support_ + "/link to elsewhere"));
  ASSERT_TRUE(QFile::link(outside_ + "/keep/precious.txt", support_ + "/icons/link to file"));
  ASSERT_TRUE(QFile::link(root_.path() + "/nothing here", support_ + "/dangling"));
  Additions::DeleteFolder(support_);
  EXPECT_FALSE(QFileInfo::exists(support_));
  // QFileInfo::exists follows links and says false for a dangling one, so isSymLink is the
  // question that would reveal a leftover.
  EXPECT_FALSE(QFileInfo(support_ + "/dangling").isSymLink());
  EXPECT_TRUE(outsideIntact());
  EXPECT_TRUE(QFileInfo(outside_ + "/keep").isDir());
}

TEST_F(FolderDeletion, DeletesAFolderInsideTheSupportFolder) {
  Additions::DeleteFolder(support_ + "/icons");
  EXPECT_FALSE(QFileInfo::exists(support_ + "/icons"));
  EXPECT_TRUE(QFileInfo(support_ + "/data/bookmarks.data").isFile());
}

TEST_F(FolderDeletion, RefusesEveryFolderOutsideTheSupportFolder) {
  ASSERT_TRUE(QFile::link(outside_, support_ + "/link to elsewhere"));
  ASSERT_TRUE(QDir().mkpath(root_.path() + "/Zol Tarnquill Old/x"));
  // Several of these paths defeat a plain comparison of text: "/../" and the link both start with
  // the support folder's path yet lead outside, and "Zol Tarnquill Old" shares its beginning
  // without being inside it. The parent folder must be refused because deleting it would take the
  // neighbours too. "/" is the machine's real root, so try changes to the refusal with care.
  for (const QString& folder : {outside_, outside_ + "/keep", support_ + "/../Elsewhere", support_ + "/link to elsewhere/keep",
                                root_.path() + "/Zol Tarnquill Old", root_.path(), QString("/"), QString()}) {
    Additions::DeleteFolder(folder);
    EXPECT_TRUE(outsideIntact()) << folder.toStdString();
  }
  EXPECT_TRUE(QFileInfo(root_.path() + "/Zol Tarnquill Old/x").isDir());
  EXPECT_TRUE(QFileInfo(support_ + "/version").isFile());
}

TEST_F(FolderDeletion, RefusesAllWhileNoSupportFolderIsKnown) {
  // Every path starts with an empty string, so an empty support folder has to be refused on its
  // own account and not left to a prefix comparison.
  App::get().MMSupportFolder.clear();
  Additions::DeleteFolder(support_);
  EXPECT_TRUE(QFileInfo(support_ + "/version").isFile());
}
