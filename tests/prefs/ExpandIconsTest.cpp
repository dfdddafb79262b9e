// The installation of the icon collection.

#include "tests/prefs/PrefsTestSupport.h"

#include "app/EngineRun.h"
#include "platform/Fiber.h"
#include "ui/main/Main.h"
#include "ui/prefs/CacheBinding.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

using namespace zol;

namespace {

// Exercises Cache::ExpandIcons, which copies the pictures in the program's Showcase resource
// folder into the icons folder below the support folder, and reports through a progress bar and a
// label. Each test prepares Showcase before the program starts, waits for the start-up work to
// end, then runs the copy and compares folder listings. Lambdas on the bar's valueChanged signal
// look into the copy while it is still running.
QStringList namesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

void makeShowcase(const QString& resources, int count) {
  const QString showcase = resources + "/Showcase";
  QDir().mkpath(showcase);
  for (int i = 0; i < count; ++i) {
    // The number is padded to two digits so that sorting by name keeps the order of creation. Size
    // and filler differ for each picture, so a mixed-up copy shows: i = 2 gives "Icon 02.png" with
    // 102 bytes of 'c'.
    test::writeBytes(showcase + QString("/Icon %1.png").arg(i, 2, 10, QChar('0')), QByteArray(100 + i, char('a' + i)));
  }
}

}  // namespace

TEST(ExpandIcons, CopiesTheCollectionWithProgress) {
  test::PrefsProgram program;
  makeShowcase(program.resources(), 5);
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  const QString icons = program.home().supportFolder() + "/icons";
  QDir(icons).removeRecursively();  // a missing folder is made

  QProgressBar bar;
  QLabel label;
  QStringList labels;
  QList<int> values;
  // Runs inside the copy each time the bar moves, so it catches the label as it stands at that
  // moment, one item behind the bar.
  QObject::connect(&bar, &QProgressBar::valueChanged, [&](int v) {
    values << v;
    labels << label.text();
  });
  Cache::ExpandIcons(&bar, &label);
  EXPECT_EQ(namesIn(icons), namesIn(program.resources() + "/Showcase"));
  for (const QString& name : namesIn(icons)) {
    EXPECT_EQ(test::readBytes(icons + "/" + name), test::readBytes(program.resources() + "/Showcase/" + name));
  }
  EXPECT_EQ(bar.maximum(), 5);
  EXPECT_EQ(bar.value(), 5);
  EXPECT_EQ(values, (QList<int>{1, 2, 3, 4, 5}));
  // The third item's label (read when the bar moved to 4, before the label changes again).
  EXPECT_EQ(labels.value(3), "Target: " + QDir(icons).absolutePath() + "/Icon 02.png");
  EXPECT_EQ(label.text(), "Target: " + QDir(icons).absolutePath() + "/Icon 04.png");

  // An existing folder is used, and what it already holds stays.
  test::writeBytes(icons + "/Mine.png", "mine");
  Cache::ExpandIcons(&bar, &label);
  EXPECT_EQ(test::readBytes(icons + "/Mine.png"), QByteArray("mine"));
  // The five names copied before are there again, not doubled, plus Mine.png.
  EXPECT_EQ(namesIn(icons).size(), 6);
}

// Stopped by the program's quit or by the icon chooser's own stop, before the next item.
TEST(ExpandIcons, StopsWhenTheProgramQuitsOrTheCopyIsStopped) {
  for (const bool quit : {true, false}) {
    test::PrefsProgram program;
    makeShowcase(program.resources(), 6);
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
    const QString icons = program.home().supportFolder() + "/icons";
    QProgressBar bar;
    QLabel label;
    bool stopped = false;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int v) {
      // Value 2 comes up while the second item is in hand. That item is still finished, and the
      // third is not begun.
      if (v != 2) return;
      if (quit) {
        EngineRun::get().Quit.asked = true;  // as a quit asked marks the run
      } else {
        stopped = true;
      }
    });
    Cache::ExpandIcons(&bar, &label, [&stopped] { return stopped; });
    EXPECT_EQ(namesIn(icons), (QStringList{"Icon 00.png", "Icon 01.png"})) << quit;
    EXPECT_EQ(bar.value(), 2) << quit;
    EXPECT_EQ(App::get().Quitting(), quit);
  }
}

TEST(ExpandIcons, EmptyOrMissingCollectionCopiesNothing) {
  test::PrefsProgram program;
  QDir().mkpath(program.resources() + "/Showcase");
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  QProgressBar bar;
  bar.setMaximum(50);
  QLabel label("before");
  Cache::ExpandIcons(&bar, &label);
  // With nothing to copy the old maximum of 50 gives way to 0, while the label keeps its text.
  EXPECT_EQ(bar.maximum(), 0);
  EXPECT_EQ(label.text(), "before");
  EXPECT_TRUE(namesIn(program.home().supportFolder() + "/icons").isEmpty());
  QDir(program.resources() + "/Showcase").removeRecursively();
  // Covers two conditions at once: no widgets to report to, and no Showcase folder to read.
  Cache::ExpandIcons(nullptr, nullptr);
  EXPECT_TRUE(namesIn(program.home().supportFolder() + "/icons").isEmpty());
}
