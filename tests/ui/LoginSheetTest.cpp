// A download behind a log-in, as a user meets it: typed into the new-entry sheet, refused
// by the server, asked for in the log-in sheet, and then downloaded. The password reaches
// curl on its standard input only, and nothing the program keeps or shows holds it. A refused
// log-in brings up the log-in sheet.
#include "platform/Paths.h"
#include "tests/downloads/DownloadFixture.h"
#include "tests/support/FtpServer.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/WindowInput.h"
#include "ui/dialogs/Bookmark.h"
#include "ui/dialogs/Permission.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace zol::test {
// The view switched through the main window's tab strip.
inline void showView(Program&, const QString& view) { Tabs::Swap(view); }
}  // namespace zol::test

using namespace zol;
using namespace zol::test;

namespace {

// Downloads with the main window and its sheets, answered as the user answers them.
using WindowDownloadTest = DownloadIn<Program, ModalAnswerer>;

class Secrets : public WindowDownloadTest {};

TEST_F(Secrets, RefusedLogInAsksForOneAndTriesAgainWithIt) {
  FtpServer ftp;
  const QString url = ftp.url("/pub/file.bin");
  paste({url});
  ASSERT_TRUE(spinUntil([] { return Permission::exists() && Permission::get().isVisible(); }, kTransferMs));
  EXPECT_EQ(Permission::get().Address, url);
  EXPECT_EQ(answers.count(), 0);  // no alert for a refused log-in
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  EXPECT_EQ(statusCell(0), "Error CURL67");
  EXPECT_EQ(ftp.users, QStringList{"anonymous"});

  Permission& sheet = Permission::get();
  EXPECT_EQ(sheet.EditField2->echoMode(), QLineEdit::Password);
  test::input::click(sheet.EditField1);
  test::input::typeText("alice");
  test::input::click(sheet.OKCaption);  // no password: refused, the sheet stays
  EXPECT_TRUE(Permission::exists());
  EXPECT_EQ(Manager::items().Count(), 0);

  ftp.hold = true;
  test::input::click(sheet.EditField2);
  test::input::typeText("s3cret-pw");
  test::input::click(sheet.OKCaption);
  ASSERT_TRUE(spinUntil([&] { return ftp.passwords.size() == 2; }, kTransferMs));
  // While curl waits for the answer to the password, no command line holds it.
  EXPECT_EQ(ftp.users.last(), "alice");
  EXPECT_EQ(ftp.passwords.last(), "s3cret-pw");
  EXPECT_EQ(commandLinesWith("s3cret-pw"), QStringList());
  EXPECT_EQ(Manager::items().Find(1)->URL, url);
  EXPECT_EQ(Manager::items().Count(), 1);
  ftp.release();

  ASSERT_TRUE(spinUntil([] { return allEnded() && Permission::exists(); }, kTransferMs));
  EXPECT_EQ(statusCell(1), "Error CURL67");
  EXPECT_EQ(Permission::get().Address, url);
  EXPECT_TRUE(Permission::get().EditField2->text().isEmpty());
  // A failed attempt leaves no file behind, so the second one starts without asking.
  EXPECT_EQ(answers.count(), 0);
  EXPECT_EQ(files(), QStringList());
  auto rs = Dataflow::MaxDB()->select("SELECT * FROM " + Main::get().selectedTable());
  for (; rs && !rs->eof(); rs->moveNext()) {
    for (int i = 0; i < rs->record().count(); ++i) EXPECT_FALSE(rs->idxField(i).toString().contains("s3cret"));
  }
  Permission::get().close();
}

class LoginSheet : public WindowDownloadTest {
 protected:
  void SetUp() override {
    WindowDownloadTest::SetUp();
    ASSERT_TRUE(loaderDone());
    Main::get().show();
    front(&Main::get());
  }

  // The window in front, as the window manager leaves it.
  static void front(QWidget* window) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
};

}  // namespace

TEST_F(LoginSheet, AfterUserAndPasswordTheFileArrivesAndThePasswordIsKeptNowhere) {
  // A password with a colon, quotes and a backslash: it must reach the server as typed.
  const QString password = "s3cr:t \"pw\"\\x";
  FtpServer ftp;
  ftp.accept("alice", password);
  const QByteArray body = randomBytes(96 * 1024, 31);
  ftp.addFile("/pub/report.bin", body);
  const QString url = ftp.url("/pub/report.bin");

  // Ctrl+N in the Downloads view, the address typed and Return.
  test::input::activateAsWindowManager(&Main::get());
  test::input::key(&Main::get(), Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([] { return Bookmark::exists() && Bookmark::get().isVisible(); }));
  test::input::typeText(url);
  test::input::key(Bookmark::get().EditField1, Qt::Key_Return);

  // Refused as anonymous: the log-in sheet, and no alert.
  ASSERT_TRUE(spinUntil([] { return Permission::exists() && Permission::get().isVisible(); }, kTransferMs));
  Permission& sheet = Permission::get();
  EXPECT_EQ(sheet.Address, url);
  EXPECT_EQ(sheet.StaticText4->text(), "Permission denied.");
  EXPECT_EQ(ftp.users, QStringList{"anonymous"});
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  EXPECT_EQ(statusCell(0), "Error CURL67");
  EXPECT_EQ(answers.count(), 0);

  // The user types the log-in; curl waits for the server's answer to the password.
  ftp.hold = true;
  front(&sheet);
  test::input::click(sheet.EditField1);
  test::input::typeText("alice");
  test::input::click(sheet.EditField2);
  test::input::typeText(password);
  EXPECT_EQ(sheet.EditField2->text(), password);
  EXPECT_FALSE(sheet.EditField2->displayText().contains("s3cr")) << "masked";
  test::input::key(sheet.EditField2, Qt::Key_Return);
  EXPECT_FALSE(Permission::exists());
  ASSERT_TRUE(spinUntil([&] { return ftp.passwords.size() == 2; }, kTransferMs));
  EXPECT_EQ(ftp.users.last(), "alice");
  EXPECT_EQ(ftp.passwords.last(), password);
  // The look covers the curl that the program started, held by the server now.
  EXPECT_FALSE(commandLinesWith("curl").isEmpty());
  EXPECT_EQ(commandLinesWith("s3cr"), QStringList());
  ftp.release();

  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  EXPECT_EQ(readAll(folder + "/report.bin"), body);
  EXPECT_TRUE(statusCell(1).startsWith("Download complete")) << statusCell(1).toStdString();
  EXPECT_FALSE(Permission::exists()) << "no second refusal";

  // Nothing kept or shown holds the password: records, rows, the shelf's address, the
  // preferences file.
  auto rs = Dataflow::MaxDB()->select("SELECT * FROM " + Main::get().selectedTable());
  int records = 0;
  for (; rs && !rs->eof(); rs->moveNext(), ++records) {
    for (int i = 0; i < rs->record().count(); ++i) {
      EXPECT_FALSE(rs->idxField(i).toString().contains("s3cr")) << rs->record().fieldName(i).toStdString();
    }
  }
  EXPECT_EQ(records, 2);
  ListBox* list = Main::get().BookmarkList;
  for (int r = 0; r < list->rowCount(); ++r) {
    for (int c = 0; c < 2; ++c) {
      EXPECT_FALSE(list->cell(r, c).contains("s3cr"));
      EXPECT_FALSE(list->cellTag(r, c).toString().contains("s3cr"));
    }
  }
  for (const QString& address : Manager::items().Addresses())
    EXPECT_FALSE(address.contains("s3cr")) << address.toStdString();
  Cache::Save();
  const QByteArray prefs = readAll(platform::preferencesFolder() + "/com.zolvane.tarnquill04.plist");
  EXPECT_FALSE(prefs.isEmpty());
  EXPECT_FALSE(prefs.contains("s3cr"));
  EXPECT_FALSE(readAll(program.home().supportFolder() + "/pause.data").contains("s3cr"));
}

TEST_F(LoginSheet, ALogInWithOddCharactersNeverBreaksTheConfigurationCurlReads) {
  // Quotes in a password stay inside its quoted value, and a pasted one's CR LF never gets into
  // the field; a user name with a colon goes as typed (curl, as in an address, takes what
  // follows the first colon as password).
  FtpServer ftp;
  ftp.addFile("/f.bin", "x");
  const QString url = ftp.url("/f.bin");
  paste({url});
  ASSERT_TRUE(spinUntil([] { return Permission::exists() && Permission::get().isVisible(); }, kTransferMs));
  ASSERT_TRUE(spinUntil(allEnded, kTransferMs));
  Permission& sheet = Permission::get();
  front(&sheet);
  test::input::click(sheet.EditField1);
  test::input::typeText("bob:smith");
  // Line breaks cannot be typed into the field, and a paste's are left out: it is one line.
  const QByteArray mark = uniqueMark();
  QApplication::clipboard()->setText(QString::fromLatin1(mark) + "\r\nline2 \"q\"");
  test::input::click(sheet.EditField2);
  test::input::key(sheet.EditField2, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(sheet.EditField2->text(), QString::fromLatin1(mark) + "line2 \"q\"");
  test::input::key(sheet.EditField2, Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return ftp.passwords.size() == 2; }, kTransferMs));
  EXPECT_EQ(commandLinesWith(mark), QStringList());
  ASSERT_TRUE(spinUntil([] { return allEnded() && Permission::exists(); }, kTransferMs));
  EXPECT_EQ(statusCell(1), "Error CURL67");
  EXPECT_TRUE(Permission::get().EditField2->text().isEmpty()) << "a new sheet for the next try";
  Permission::get().close();
}
