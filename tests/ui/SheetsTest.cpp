#include "platform/Fonts.h"
#include "retrieval/Manager.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/Rectangle.h"
#include "ui/dialogs/Messages.h"
#include "ui/dialogs/Messenger.h"
#include "ui/dialogs/Permission.h"
#include "ui/dialogs/Processing.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zol;
using test::spinUntil;

namespace {

class Sheets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
    Main::get().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main::get()));
  }

  // Where a sheet of the main window belongs: the top centre of its content.
  static QPoint topCentre(const QWidget* sheet) {
    Main& main = Main::get();
    const int top = main.centralWidget()->mapTo(&main, QPoint()).y();
    return main.mapToGlobal(QPoint((main.width() - sheet->width()) / 2, top));
  }

  // Runs what shows a message and does `answer` to the sheet once it is up.
  template <class Show>
  void whileShown(Show show, const std::function<void(Messages&)>& answer) {
    bool answered = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* sheet = qobject_cast<Messages*>(QApplication::activeModalWidget());
      if (!sheet || !sheet->isVisible() || answered) return;
      answered = true;
      answer(*sheet);
    });
    poll.start(5);
    show();
    EXPECT_TRUE(answered);
  }

  test::Program program;
};

}  // namespace

TEST_F(Sheets, AMessageIsADarkSheetAtTheTopOfTheMainWindow) {
  QPoint at;
  QPoint expected;
  QImage picture;
  whileShown([] { Messenger::Ask("Overwrite"); },
             [&](Messages& sheet) {
               at = sheet.pos();
               expected = topCentre(&sheet);
               picture = sheet.grab().toImage().convertToFormat(QImage::Format_ARGB32);
               QTest::mouseClick(sheet.OKCaption, Qt::LeftButton);
             });
  EXPECT_EQ(at, expected);
  ASSERT_EQ(picture.size(), QSize(400, 140));
  EXPECT_EQ(QColor(picture.pixel(200, 95)).rgb(), QColor(50, 50, 50).rgb());
  EXPECT_EQ(qAlpha(picture.pixel(0, 139)), 0);
}

TEST_F(Sheets, MessagesAnswerByTheirCaptionsAndEscape) {
  struct Case {
    const char* key;
    std::function<void(Messages&)> answer;
    bool result;
  } cases[] = {
      {"Overwrite", [](Messages& s) { QTest::mouseClick(s.OKCaption, Qt::LeftButton); }, true},
      {"Overwrite", [](Messages& s) { QTest::mouseClick(s.CanCaption, Qt::LeftButton); }, false},
      {"Overwrite", [](Messages& s) { QTest::keyClick(&s, Qt::Key_Escape); }, false},
      // Released anywhere, a press on a caption answers.
      {"Overwrite",
       [](Messages& s) {
         QTest::mousePress(s.OKCaption, Qt::LeftButton, {}, QPoint(5, 5));
         QTest::mouseRelease(s.OKCaption, Qt::LeftButton, {}, QPoint(-60, 90));
       },
       true},
      // No Cancel button, yet Escape answers Cancel: its icon is the stop sign.
      {"No Folder", [](Messages& s) { QTest::keyClick(&s, Qt::Key_Escape); }, false},
      {"No Folder", [](Messages& s) { QTest::mouseClick(s.OKCaption, Qt::LeftButton); }, true},
  };
  for (const Case& c : cases) {
    bool result = !c.result;
    whileShown([&] { result = Messenger::Ask(c.key); }, c.answer);
    EXPECT_EQ(result, c.result) << c.key;
  }
}

TEST_F(Sheets, ReturnAndEnterLeaveAMessageOpen) {
  bool stillOpen = false;
  whileShown([] { Messenger::Ask("Overwrite"); },
             [&](Messages& s) {
               QTest::keyClick(&s, Qt::Key_Return);
               QTest::keyClick(&s, Qt::Key_Enter);
               stillOpen = s.isVisible();
               QTest::mouseClick(s.CanCaption, Qt::LeftButton);
             });
  EXPECT_TRUE(stillOpen);
}

TEST_F(Sheets, TheOKButtonFitsItsCaptionAndTheCancelButtonKeepsItsDistance) {
  const QFontMetricsF measure(platform::font("System", 13));
  for (const char* caption : {"OK", "Overwrite", "Damn those betas"}) {
    QRect ok, cancel;
    bool cancelShown = false;
    whileShown([&] { Messenger::ShowMessage(&Main::get(), "File Exists", "", true, caption, 0); },
               [&](Messages& s) {
                 ok = s.OKRound->geometry();
                 cancel = s.CanRound->geometry();
                 cancelShown = s.CanRound->isVisible();
                 EXPECT_EQ(s.OKCaption->geometry(), QRect(0, 1, ok.width(), 20)) << caption;
                 EXPECT_EQ(s.OKCaption->text(), caption);
                 QTest::mouseClick(s.OKCaption, Qt::LeftButton);
               });
    const int w = int(measure.horizontalAdvance(caption));
    EXPECT_EQ(ok.width(), w + 30) << caption;
    EXPECT_EQ(ok.right() + 1, 400 - 17) << caption;
    EXPECT_EQ(cancel.left(), ok.left() - 85) << caption;
    EXPECT_EQ(cancel.width(), 77);
    EXPECT_TRUE(cancelShown);
  }
  // Without Cancel; an error heading always offers it.
  for (auto [heading, shown] : {std::pair{"Oops", false}, {"An Error Occured.", true}}) {
    bool cancelShown = !shown;
    whileShown([&] { Messenger::ShowMessage(&Main::get(), heading, "", false, "OK", 9); },
               [&](Messages& s) {
                 cancelShown = s.CanRound->isVisible();
                 EXPECT_EQ(s.Cancel, shown ? "Cancel" : "OK");
                 EXPECT_TRUE(s.Canvas1->Backdrop().isNull()) << "an icon number that names no icon";
                 QTest::mouseClick(s.OKCaption, Qt::LeftButton);
               });
    EXPECT_EQ(cancelShown, shown) << heading;
  }
}

TEST_F(Sheets, TheProcessingSheetIsADarkSheetThatOnlyCloses) {
  Tabs::Swap("Downloads");
  Processing::showWithin();
  Processing& sheet = Processing::get();
  ASSERT_TRUE(spinUntil([&] { return sheet.isVisible(); }, 2000));
  EXPECT_EQ(sheet.pos(), topCentre(&sheet));
  EXPECT_EQ(sheet.size(), QSize(357, 133));
  EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
  EXPECT_TRUE(sheet.URLNow->text().isEmpty());
  sheet.activateWindow();
  ASSERT_TRUE(spinUntil([] { return Manager::WindowFront == "Processing"; }, 2000));
  EXPECT_EQ(sheet.StaticText1->text(), "Processing download(s)");
  sheet.Write("http://example.com/file.zip");
  EXPECT_EQ(sheet.URLNow->text(), "http://example.com/file.zip");
  QTest::keyClick(&sheet, Qt::Key_Return);
  EXPECT_TRUE(sheet.isVisible());
  QPointer<Processing> gone = &sheet;
  QTest::keyClick(&sheet, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return gone.isNull(); }, 2000));
  // A fresh one starts without an address.
  Processing::showWithin();
  EXPECT_TRUE(Processing::get().URLNow->text().isEmpty());
  Processing::closeSheet();
}

TEST_F(Sheets, TheLogInSheetRefusesEmptyFieldsAndCancelsByEscape) {
  Permission& sheet = Permission::get();
  ASSERT_TRUE(spinUntil([&] { return sheet.isVisible(); }, 2000));
  EXPECT_EQ(sheet.pos(), topCentre(&sheet));
  EXPECT_EQ(sheet.EditField2->echoMode(), QLineEdit::Password);
  EXPECT_EQ(sheet.EditField1->accessibleName(), "Username");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(sheet.OKCaption)->role(), QAccessible::Button);
  sheet.EditField1->setFocus();
  QTest::keyClick(sheet.EditField1, Qt::Key_Return);  // nothing typed: refused, stays
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(sheet.OKRound->FillColor(), QColor(64, 64, 64));
  QPointer<Permission> gone = &sheet;
  QTest::keyClick(&sheet, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return gone.isNull(); }, 2000));
  EXPECT_FALSE(Permission::exists());
}
