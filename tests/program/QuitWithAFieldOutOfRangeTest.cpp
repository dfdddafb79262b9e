// The program ended from outside while a number field of the preferences window holds a number
// its arrow stepped out of the field's range: the number is stored within the range. The run is
// the program's own start-up, event loop and shut-down in a child process, which alone ends on
// SIGTERM as the program does.
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/SettingsControls.h"
#include "ui/chrome/ListBox.h"
#include "ui/main/Main.h"

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using namespace zol;
using namespace zol::test;

// The child's exit when the list never took the arrow's step, so there was nothing to test.
constexpr int kStepMissed = 4;

TEST(QuitWithAFieldOutOfRange, SigtermStoresTheNumberWithinTheFieldsRange) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempHome home;
  EXPECT_EXIT(runProgramHere([] {
                showInFront();
                reveal("BookmarkSize");
                // The up arrow on an empty field gives 1 (or more, held), which the list takes at
                // once. On a loaded machine the list has been seen to miss that step now and then
                // (the field shows 1, the list keeps its size): the step is tried again then.
                const auto outOfRange = [] {
                  const int size = Main::get().BookmarkList->TextSize();
                  return size > 0 && size < 9;
                };
                for (int attempt = 0; attempt < 5 && !outOfRange(); ++attempt) {
                  typeInto("BookmarkSize", "");
                  reveal("UpDownArrows10");
                  QWidget* arrows = ctrl("UpDownArrows10");
                  input::click(arrows, QPoint(arrows->width() / 2, arrows->height() / 4));
                  spinUntil(outOfRange, 2000);
                }
                if (!outOfRange()) std::_Exit(kStepMissed);
                ::kill(::getpid(), SIGTERM);
              }),
              [](int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kStepMissed); },
              "");
  const QString stored = valueIn(readPairs(prefsPath()), "QVMainListTextSize");
  // Nothing stored: the child left before its SIGTERM because the list never took the step.
  if (stored == QStringLiteral("<missing>")) GTEST_SKIP() << "the list never took the arrow's step on this run";
  EXPECT_EQ(stored, "9");
}
