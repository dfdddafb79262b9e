// The preferences window's Save on a full configuration folder: told, the window and the
// user's choice kept, and nothing later puts the old values back.
#include "app/Dataflow.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/support/Modal.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/SettingsControls.h"
#include "ui/chrome/WindowFront.h"
#include "ui/main/Main.h"
#include "ui/prefs/Settings.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace zol;
using test::ctrl;
using test::S;
using test::spinUntil;

namespace {

QString stored(const QString& key) { return test::valueIn(test::readPairs(test::prefsPath()), key); }

// Shows the window as the user opens it and waits until it shows the stored values.
void open() {
  test::showInFront();
  const auto active = [] { return !S().Releasing && Manager::WindowFront == "Settings"; };
  if (!spinUntil(active, 1000)) test::bringToFront();
  ASSERT_TRUE(active());
}

// Types the value into the redirect limit's field and presses Save with the disk full.
void saveOnAFullDisk(test::SmallDisk& disk, const QString& value) {
  test::reveal("EditField20");
  test::typeInto("EditField20", value);
  disk.fill();
  test::reveal("PushButton1");
  test::clickOn("PushButton1");
}

// The program on a small disk of its own under the configuration folder, started.
class PrefsFullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
  }

  test::ModalAnswerer answers;
  test::PrefsProgram program;
  test::SmallDisk disk{program.home().configFolder(), 256 * 1024};
};

}  // namespace

TEST_F(PrefsFullDisk, ASaveThatCannotWriteIsToldKeepsTheChoiceAndQuitDoesNotPutTheOldValueBack) {
  open();
  // A first Save writes the whole file.
  test::reveal("PushButton1");
  test::clickOn("PushButton1");
  ASSERT_TRUE(spinUntil([] { return !S().isVisible(); }));
  ASSERT_EQ(stored("QVMaximumRedirects"), "10");
  const QByteArray before = test::readBytes(test::prefsPath());
  ASSERT_EQ(test::readPairs(test::prefsPath()).size(), 39u);

  open();
  saveOnAFullDisk(disk, "12");
  ASSERT_TRUE(spinUntil([&] { return answers.count() == 1; })) << "the user is told";
  EXPECT_EQ(answers.texts().first(), "Error MX2023\n\nCan't write file.");
  EXPECT_TRUE(S().isVisible()) << "the window stays open";
  EXPECT_EQ(ctrl<QLineEdit>("EditField20")->text(), "12");
  EXPECT_EQ(test::readBytes(test::prefsPath()), before) << "the file keeps its old content whole";

  // With room again, Save stores the choice and the window goes; Quit keeps it.
  disk.makeRoom();
  test::input::activateAsWindowManager(&S());
  test::clickOn("PushButton1");
  ASSERT_TRUE(spinUntil([] { return !S().isVisible(); }));
  EXPECT_EQ(stored("QVMaximumRedirects"), "12");
  test::input::activateAsWindowManager(&Main::get());
  test::input::keyToFocus(Qt::Key_Q, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([] { return Main::QuitDone(); }));
  EXPECT_EQ(stored("QVMaximumRedirects"), "12");
  EXPECT_EQ(answers.count(), 1) << answers.texts().join(" | ").toStdString();
}

// The close routine after a Save that found no room writes what the user chose, not the
// values the file still held.
TEST_F(PrefsFullDisk, QuitAfterASaveThatFoundNoRoomWritesTheChoice) {
  open();
  saveOnAFullDisk(disk, "7");
  ASSERT_TRUE(spinUntil([&] { return answers.count() == 1; })) << "the user is told";
  disk.makeRoom();
  test::input::activateAsWindowManager(&S());
  test::input::keyToFocus(Qt::Key_Q, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([] { return Main::QuitDone(); }));
  EXPECT_EQ(stored("QVMaximumRedirects"), "7");
}
