// The program ended from outside while a number field of the preferences window holds a number
// its arrow stepped out of the field's range: the number is stored within the range. The run is
// the program's own start-up, event loop and shut-down in a child process, which alone ends on
// SIGTERM as the program does.
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/support/Program.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/SettingsControls.h"
#include "ui/chrome/ListBox.h"
#include "ui/main/Main.h"

#include <csignal>

#include <unistd.h>

using namespace zol;
using namespace zol::test;

TEST(QuitWithAFieldOutOfRange, SigtermStoresTheNumberWithinTheFieldsRange) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempHome home;
  EXPECT_EXIT(runProgramHere([] {
                showInFront();
                reveal("BookmarkSize");
                typeInto("BookmarkSize", "");
                // The up arrow on an empty field gives 1, which the list takes at once.
                reveal("UpDownArrows10");
                QWidget* arrows = ctrl("UpDownArrows10");
                input::click(arrows, QPoint(arrows->width() / 2, arrows->height() / 4));
                if (Main::get().BookmarkList->TextSize() != 1) std::_Exit(3);
                ::kill(::getpid(), SIGTERM);
              }),
              testing::ExitedWithCode(0), "");
  EXPECT_EQ(valueIn(readPairs(prefsPath()), "QVMainListTextSize"), "9");
}
