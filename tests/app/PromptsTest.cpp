#include "app/Prompts.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "ui/dialogs/Permission.h"
#include "ui/dialogs/Processing.h"
#include "ui/dialogs/PromptSheets.h"
#include "ui/main/Main.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace zol;

namespace {

class PromptsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program.start()); }
  void TearDown() override { registerPromptSheets(); }
  test::Program program;
};

// With no window to answer, nothing waits for a user: questions are declined, the network is
// ignored, no sheet is waited for, and nothing opens.
TEST_F(PromptsTest, WithNoWindowsRegisteredEachGivesTheAnswerThatGoesOnWithoutAUser) {
  Prompts::Register(nullptr);
  const test::ModalAnswerer answerer;
  EXPECT_FALSE(Prompts::Ask("Overwrite"));
  EXPECT_EQ(Prompts::NoNetwork("No Internet Connection."), Prompts::NetworkAnswer::Ignore);
  EXPECT_FALSE(Prompts::ShowProcessing());
  EXPECT_FALSE(Prompts::ProcessingShown());
  Prompts::WriteProcessing("http://example.com/");
  Prompts::Display("Dropped Nil");
  Prompts::NoFolder("\"Folder\"");
  Prompts::Alert("This category name already exists.");
  Prompts::LogIn("ftp://example.com/file");
  Prompts::CloseProcessing();
  EXPECT_EQ(answerer.count(), 0);
  EXPECT_FALSE(Processing::exists());
  EXPECT_FALSE(Permission::exists());
}

// The sheets the engines name are the ones that open, with the values handed over.
TEST_F(PromptsTest, TheRegisteredSheetsShowWhatTheEnginesHandOver) {
  EXPECT_TRUE(Prompts::ShowProcessing());
  ASSERT_TRUE(test::spinUntil([] { return Prompts::ProcessingShown(); }));
  Prompts::WriteProcessing("Loading cookies...");
  EXPECT_EQ(Processing::get().URLNow->text(), "Loading cookies...");
  Prompts::CloseProcessing();
  EXPECT_TRUE(test::spinUntil([] { return !Prompts::ProcessingShown(); }));

  Prompts::LogIn("ftp://example.com/file");
  ASSERT_TRUE(Permission::exists());
  EXPECT_EQ(Permission::get().Address, "ftp://example.com/file");
  EXPECT_EQ(Permission::get().parentWidget(), &Main::get());
  Permission::get().close();

  {
    const test::ModalAnswerer answerer("Overwrite");
    EXPECT_TRUE(Prompts::Ask("Overwrite"));
    ASSERT_EQ(answerer.count(), 1);
    EXPECT_TRUE(answerer.texts().front().contains("already exists")) << answerer.texts().front().toStdString();
  }
  {
    const test::ModalAnswerer answerer("Cancel");
    EXPECT_FALSE(Prompts::Ask("Overwrite"));
  }
  {
    const test::ModalAnswerer answerer("Ignore");
    EXPECT_EQ(Prompts::NoNetwork("No Internet Connection."), Prompts::NetworkAnswer::Ignore);
  }
  {
    const test::ModalAnswerer answerer("Abort");
    EXPECT_EQ(Prompts::NoNetwork("No Internet Connection."), Prompts::NetworkAnswer::Abort);
  }
  {
    const test::ModalAnswerer answerer;
    Prompts::NoFolder("\"Pictures\"");
    ASSERT_EQ(answerer.count(), 1);
    EXPECT_TRUE(answerer.texts().front().contains("\"Pictures\" is a folder."))
        << answerer.texts().front().toStdString();
  }
}

}  // namespace
