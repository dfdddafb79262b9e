/*
 * Checks the texts users see for failures and the counting of items in a run, with no page
 * fetched. The text tests compare the wording for error codes and the alerts recorded by the
 * answerer. The run tests put items into the admitted state by hand, then set the total and the
 * places in use to match, since the later counts are only meaningful if the three agree. From
 * there they end, drop or park items and read the counts and the status line.
 */
#include "app/Errors.h"
#include "app/Items.h"
#include "app/RowView.h"
#include "tests/support/EngineProgram.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zol;

TEST(Texts, RetrievalErrorCodes) {
  // A known code without a wording of its own keeps its number and an empty reason, as 404 does;
  // 300, 999 and -1 fall to the general text.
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
  // A number with no text still raises an alert, with the heading and an empty body.
  Manager::MaxError(5555, false);
  Manager::MaxError(QString("A text of its own"), false);
  EXPECT_EQ(answers.texts(),
            (QStringList{"Error MX1142\n\nThread running with unrecognized parameters.\nThe operation you initiated "
                         "was probably canceled.\nPlease quit as soon as possible. ",
                         "Error MX1021\n\nCategory couldn't be created.", "Error MX5555\n\n",
                         "A text of its own\n\n"}));
}

TEST(Texts, EveryItemEndsOnceAndTheRunClosesItsStatusLine) {
  // Declared before the program, so it is destroyed after it.
  test::PromptAnswerer answers;
  test::EngineProgram program;
  ASSERT_TRUE(program.start());
  ItemRun& run = Manager::items();
  for (int shelf = 0; shelf < 3; ++shelf) run.Add(shelf).Flow = Manager::Flow::Admitted;
  Manager::items().AdmittedUpTo(2);
  for (int i = 0; i < 3; ++i) Manager::items().CountToProcess();
  Manager::items().Socketflow(3);
  HeadlessView& main = test::view();
  // Set by hand, so that finding it false at the end shows that the run closed the line.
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
  // The closing run sets its counts back to zero, while the status text keeps the final 2 of 2.
  EXPECT_EQ(Manager::items().Toprocess(), 0);
  EXPECT_EQ(Manager::items().Current(), 0);
  EXPECT_EQ(Manager::items().Sockets(), 0);
}

// A page waiting for its look-up gives its connection back for the wait: however it then goes,
// the place is given back once and the counts stay within their totals.
TEST(Texts, AParkedItemGivesItsPlaceBackOnce) {
  test::PromptAnswerer answers;
  test::EngineProgram program;
  ASSERT_TRUE(program.start());
  ItemRun& run = Manager::items();
  // One item stays admitted throughout, so that the run never closes between the rows.
  constexpr int kStays = 100;
  // The shelf number lies well clear of the rows' own, which count up from 0.
  run.Add(kStays).Flow = Manager::Flow::Admitted;
  run.CountToProcess();
  run.Socketflow(1);
  enum class Step { Park, Unpark, End, Drop };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int ended;    // counted as done
    int dropped;  // taken out of the total
  };
  const Case cases[] = {
      {"parked, then ends", {Step::Park, Step::Park, Step::End, Step::End, Step::Unpark}, 1, 0},
      {"parked, then dropped", {Step::Park, Step::Drop, Step::Drop, Step::Unpark, Step::End}, 0, 1},
      {"parked, taken up again, then ends", {Step::Park, Step::Unpark, Step::Unpark, Step::End}, 1, 0},
      {"parked twice, then dropped", {Step::Park, Step::Unpark, Step::Park, Step::Unpark, Step::Drop}, 0, 1},
      {"ended before it could park", {Step::End, Step::Park, Step::Unpark}, 1, 0},
  };
  int shelf = 0;
  for (const Case& c : cases) {
    run.Add(shelf).Flow = Manager::Flow::Admitted;
    run.CountToProcess();
    run.Socketflow(1);
    // Ended items stay counted from row to row, so each row is measured against its own start. The
    // first starts at 0 done of 2 and ends at 1 of 2; the second starts at 1 of 3 and its drop
    // leaves 1 of 2.
    const int current = run.Current();
    const int toprocess = run.Toprocess();
    for (const Step step : c.steps) {
      if (step == Step::Park) run.Park(shelf);
      if (step == Step::Unpark) run.Unpark(shelf);
      if (step == Step::End) run.EndItem(shelf);
      if (step == Step::Drop) run.DropItem(shelf);
      // The staying item holds one place and the row's item at most one more. A place given back
      // twice would show here as 0, even if a later step made up for it.
      EXPECT_GE(run.Sockets(), 1) << c.name;
      EXPECT_LE(run.Sockets(), 2) << c.name;
      EXPECT_GE(run.Parked(), 0) << c.name;
      EXPECT_LE(run.Parked(), 1) << c.name;
    }
    EXPECT_EQ(run.Sockets(), 1) << c.name;
    EXPECT_EQ(run.Parked(), 0) << c.name;
    EXPECT_EQ(run.Current(), current + c.ended) << c.name;
    EXPECT_EQ(run.Toprocess(), toprocess - c.dropped) << c.name;
    ++shelf;
  }
}
