#include "app/Errors.h"
#include "app/Items.h"
#include "app/RowView.h"
#include "tests/support/EngineProgram.h"

#include <gtest/gtest.h>

using namespace zol;

TEST(Texts, RetrievalErrorCodes) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {403, "Error 403 - Forbidden"},
      {404, "Error 404 - "},
      {103, "Error 103 - "},
      {22, "Error - Server Not Responding"},
      {1105, "Error - Too Many Redirects"},
      {1130, "Error - No DNS Records Found"},
      {1100, "Error - SSL Required (Not Supported yet)"},
      {999, "Unknown Error"},
      {300, "Unknown Error"},
      {-1, "Unknown Error"},
  };
  for (const Case& c : cases) EXPECT_EQ(Manager::HTTPCodes(c.code), QString::fromUtf8(c.text)) << c.code;
}

TEST(Texts, SeriousErrorAlertsThatDoNotQuit) {
  test::PromptAnswerer answers;
  Manager::MaxError(1142, false);
  Manager::MaxError(1021, false);
  Manager::MaxError(5555, false);
  Manager::MaxError(QString("A text of its own"), false);
  EXPECT_EQ(answers.texts(),
            (QStringList{"Error MX1142\n\nThread running with unrecognized parameters.\nThe operation you initiated "
                         "was probably canceled.\nPlease quit as soon as possible. ",
                         "Error MX1021\n\nCategory couldn't be created.", "Error MX5555\n\n",
                         "A text of its own\n\n"}));
}

TEST(Texts, EveryItemEndsOnceAndTheRunClosesItsStatusLine) {
  test::PromptAnswerer answers;
  test::EngineProgram program;
  ASSERT_TRUE(program.start());
  ItemRun& run = Manager::items();
  for (int shelf = 0; shelf < 3; ++shelf) run.Add(shelf).Flow = Manager::Flow::Admitted;
  Manager::items().AdmittedUpTo(2);
  for (int i = 0; i < 3; ++i) Manager::items().CountToProcess();
  Manager::items().Socketflow(3);
  HeadlessView& main = test::view();
  main.StatusShown = true;
  Manager::items().EndItem(0);
  Manager::items().EndItem(0);  // a second end of the same item counts for nothing
  EXPECT_EQ(main.StatusText, "Retrieved 1 of 3");
  EXPECT_EQ(Manager::items().Sockets(), 2);
  Manager::items().DropItem(1);  // dropped at its start: the total goes down, its place comes back
  Manager::items().DropItem(1);
  EXPECT_EQ(main.StatusText, "Retrieved 1 of 2");
  EXPECT_EQ(Manager::items().Sockets(), 1);
  EXPECT_TRUE(main.StatusShown);
  Manager::items().EndItem(2);
  EXPECT_EQ(main.StatusText, "Retrieved 2 of 2");
  EXPECT_FALSE(main.StatusShown);
  EXPECT_EQ(Manager::items().Toprocess(), 0);
  EXPECT_EQ(Manager::items().Current(), 0);
  EXPECT_EQ(Manager::items().Sockets(), 0);
}
