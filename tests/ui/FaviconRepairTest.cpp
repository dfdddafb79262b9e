// The main list drawn: rows whose favicon does not decode are noted for the background job's
// repair.
#include "app/Dataflow.h"
#include "app/Objects.h"
#include "retrieval/PageEngine.h"
#include "tests/retrieval/JobsFixture.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "ui/main/Main.h"

#include <gtest/gtest.h>

using namespace zol;
using namespace zol::test;

namespace {

class Repair : public RepairIn<Program, ModalAnswerer> {
 protected:
  // The start-up thread comes first; tests then name the window in front.
  void started() override { ASSERT_TRUE(loaderDone()); }
};

}  // namespace

TEST_F(Repair, RecordsWhoseFaviconDoesNotDecodeLoseTheirCustomIcon) {
  record("11", true, "not a picture");
  record("12", true, png());
  record("13", false, "not a picture either");
  record("14", true, QByteArray());
  Main& main = Main::get();
  main.DebriefList();
  // Drawn, the rows show the default bookmark icon for them and note them for the repair,
  // which runs once the drawing is done.
  main.BookmarkList->viewport()->grab();
  ASSERT_EQ(Dataflow::BrokenHandle().size(), 2u);
  EXPECT_EQ(Dataflow::BrokenHandle()[0], (std::array<QString, 3>{"11", table, "fCustomIcon"}));
  EXPECT_EQ(Dataflow::BrokenHandle()[1], (std::array<QString, 3>{"14", table, "fCustomIcon"}));
  ASSERT_TRUE(spinUntil([] { return Dataflow::BrokenHandle().empty(); }));
  EXPECT_EQ(test::pages().RunWhat(), "Repairmarks");
  EXPECT_EQ(customIcon("11"), 0);
  EXPECT_EQ(customIcon("12"), 1);
  EXPECT_EQ(customIcon("13"), 0);
  EXPECT_EQ(customIcon("14"), 0);

  // The next fill shows the generic icon and notes nothing: no job starts after this one.
  test::pages().RunGeneral("Binary");
  main.DebriefList();
  main.BookmarkList->viewport()->grab();
  EXPECT_TRUE(Dataflow::BrokenHandle().empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(test::pages().RunWhat(), "Binary");
  ASSERT_EQ(main.BookmarkList->rowCount(), 4);
  EXPECT_EQ(main.BookmarkList->rowPicture(0).pixel(8, 8), Objects::Icon4Now().pixel(8, 8));
  EXPECT_EQ(main.BookmarkList->rowPicture(1).pixel(8, 8), qRgb(255, 0, 0));
  EXPECT_EQ(answers.count(), 0);
}
