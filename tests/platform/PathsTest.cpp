/*
 * Checks the folders derived from the home folder, and the lookup of a child by name without
 * regard to case, against a temporary home.
 */
#include "platform/Paths.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zol;

TEST(Paths, FoldersFollowTheHomeFolder) {
  test::TempHome home;
  EXPECT_EQ(platform::applicationDataFolder(), home.path() + "/.local/share");
  EXPECT_EQ(platform::preferencesFolder(), home.path() + "/.config");
  EXPECT_EQ(platform::homeFolder(), home.path());
}

TEST(Paths, ChildIsFoundIgnoringCase) {
  test::TempHome home;
  QDir(home.path()).mkdir("data");
  QFile f(home.path() + "/Bookmark Icon.PNG");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  struct Case {
    const char* asked;
    const char* found;
  } cases[] = {{"Data", "data"}, {"data", "data"}, {"bookmark icon.png", "Bookmark Icon.PNG"}, {"missing", "missing"}};
  for (const Case& c : cases) {
    // The name comes back as the disk spells it; where nothing matches, as for "missing", the
    // asked name is joined on unchanged.
    EXPECT_EQ(platform::childIgnoringCase(home.path(), c.asked), home.path() + "/" + c.found) << c.asked;
  }
}
