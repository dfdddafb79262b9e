#include "app/EngineRun.h"
#include "app/Prompts.h"
#include "platform/Fiber.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/dialogs/Messenger.h"
#include "ui/dialogs/Permission.h"
#include "ui/dialogs/PlainAlert.h"
#include "ui/dialogs/Processing.h"
#include "ui/dialogs/PromptSheets.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>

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

// Once a quit is asked nothing waits for the user any more: every prompt, the engines' and the
// windows' own, answers at once as with no window, and the question about the network lets the
// batch be taken in. Only the close routine asks, and only what it asks itself: not what runs while its
// own question waits.
TEST_F(PromptsTest, OnceAQuitIsAskedOnlyTheCloseRoutineItselfAsks) {
  EngineRun::get().Quit.asked = true;  // as Main::AskToQuit marks the run
  {
    const test::ModalAnswerer answerer;
    EXPECT_FALSE(Prompts::Ask("Overwrite"));
    EXPECT_EQ(Prompts::NoNetwork("No Internet Connection."), Prompts::NetworkAnswer::Ignore);
    EXPECT_FALSE(Prompts::ShowProcessing());
    Prompts::Display("Dropped Nil");
    Prompts::NoFolder("\"Folder\"");
    Prompts::Alert("This category name already exists.");
    Prompts::LogIn("ftp://example.com/file");
    Prompts::CategorySheet();
    EXPECT_FALSE(Prompts::NotSaved(3));
    EXPECT_FALSE(Messenger::Ask("Overwrite"));
    PlainAlert::Show("Shown by a window itself.");
    EXPECT_EQ(answerer.count(), 0) << answerer.texts().join(" / ").toStdString();
    EXPECT_FALSE(Processing::exists());
    EXPECT_FALSE(Permission::exists());
    EXPECT_FALSE(Catwindow::exists() && Catwindow::get().isVisible());
  }

  const Prompts::ClosingAsks closing;
  {
    const test::ModalAnswerer answerer("Try Again");
    EXPECT_TRUE(Prompts::NotSaved(3));
    ASSERT_EQ(answerer.count(), 1);
    EXPECT_EQ(answerer.texts().front(), Prompts::NotSavedText(3));
  }
  {
    // A message of other work: a timer or a fiber that runs in the loop of the close routine's
    // question, or a fiber the close routine ends, which unwinds at the close routine's own
    // level of the event loop, on its own stack.
    const test::ModalAnswerer answerer("Quit");
    int told = 0;
    struct TellsAtItsEnd {
      int& told;
      ~TellsAtItsEnd() {
        Prompts::Alert("Told as a fiber ends.");
        ++told;
      }
    };
    QPointer<Fiber> ended = Fiber::spawn(qApp, [&told] {
      const TellsAtItsEnd tells{told};
      Fiber::sleep(test::kHangMs);
    });
    ASSERT_TRUE(test::spinUntil([&] { return ended && ended->state() == Fiber::State::Sleeping; }));
    delete ended.data();
    EXPECT_EQ(told, 1);
    QTimer::singleShot(0, [&told] {
      Prompts::Alert("Told while the question waits.");
      ++told;
    });
    Fiber::spawn(qApp, [&told] {
      Prompts::Alert("Told by a fiber while the question waits.");
      ++told;
    });
    EXPECT_FALSE(Prompts::NotSaved(3));
    EXPECT_EQ(told, 3);
    ASSERT_EQ(answerer.count(), 1);
    EXPECT_EQ(answerer.texts().front(), Prompts::NotSavedText(3));
  }
}

// The question about the network waits when a quit comes, which dismisses it as it dismisses every
// message waiting: that is no Abort, and the batch behind the question is taken in.
TEST_F(PromptsTest, AQuestionAboutTheNetworkThatAQuitDismissesTakesTheBatchIn) {
  QTimer dismiss;
  QObject::connect(&dismiss, &QTimer::timeout, [&dismiss] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->objectName() != "NoNetwork") return;
    dismiss.stop();
    EngineRun::get().Quit.asked = true;  // as Main::AskToQuit marks the run
    box->reject();                       // not input: the quit's own dismissal of what waits
  });
  dismiss.start(10);
  EXPECT_EQ(Prompts::NoNetwork("No Internet Connection."), Prompts::NetworkAnswer::Ignore);
  EXPECT_FALSE(dismiss.isActive());
}

}  // namespace
