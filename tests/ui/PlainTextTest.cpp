// Text from outside (a dropped folder's name, an address being processed, a message's text) is
// shown as the characters it holds: markup in it stays text.
#include "app/Additions.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "ui/dialogs/Messages.h"
#include "ui/dialogs/Messenger.h"
#include "ui/dialogs/PlainAlert.h"
#include "ui/dialogs/Processing.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zol;
using test::spinUntil;

namespace {

const QString kMarkup =
    R"(<b>bold</b> <img src="/nonexistent/picture.png" width="300"> <a href="http://x.example/">link</a>)";

// The label lays its text out as a plain label of the same text and face does, which differs
// from how the same text looks as markup.
void expectShownAsCharacters(const QLabel* label) {
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(label->text().contains(kMarkup)) << label->text().toStdString();
  const auto like = [&](Qt::TextFormat format) {
    auto* other = new QLabel;
    other->setTextFormat(format);
    other->setFont(label->font());
    other->setWordWrap(label->wordWrap());
    other->setAlignment(label->alignment());
    other->setText(label->text());
    return std::unique_ptr<QLabel>(other);
  };
  const auto plain = like(Qt::PlainText);
  const auto markup = like(Qt::RichText);
  ASSERT_NE(plain->sizeHint(), markup->sizeHint());
  EXPECT_EQ(label->sizeHint(), plain->sizeHint()) << label->objectName().toStdString();
  EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

class PlainText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(test::loaderDone());
    Main::get().show();
  }
  void TearDown() override { Messenger::SetFoldername({}); }

  test::Program program_;
};

// Runs `open`, which waits until its window closes, and looks at the labels once it is up.
void whileOpen(const std::function<void()>& open, const std::function<QWidget*()>& window,
               const std::function<void(QWidget*)>& look) {
  bool looked = false;
  std::function<void()> poll;
  poll = [&] {
    QWidget* w = window();
    if (!w || !w->isVisible()) {
      QTimer::singleShot(5, poll);
      return;
    }
    look(w);
    looked = true;
    w->close();
  };
  QTimer::singleShot(0, poll);
  open();
  EXPECT_TRUE(looked);
}

}  // namespace

TEST_F(PlainText, OutsideTextInLabelsAndMessagesStaysText) {
  // The "No Folder" message names the dropped folder twice.
  Messenger::SetFoldername(kMarkup);
  whileOpen([] { Messenger::Ask("No Folder"); }, [] { return static_cast<QWidget*>(Messenger::Win.data()); },
            [](QWidget* w) { expectShownAsCharacters(static_cast<Messages*>(w)->Explanatory); });
  // A message sheet's own texts, as callers hand them over.
  whileOpen([] { Messenger::ShowMessage(&Main::get(), kMarkup, kMarkup, false, "OK", 0); },
            [] { return static_cast<QWidget*>(Messenger::Win.data()); },
            [](QWidget* w) {
              expectShownAsCharacters(static_cast<Messages*>(w)->MainText);
              expectShownAsCharacters(static_cast<Messages*>(w)->Explanatory);
            });
  // The processing sheet's address line.
  Processing::showWithin();
  Processing::get().Write("http://host.example/" + kMarkup);
  expectShownAsCharacters(Processing::get().URLNow);
  Processing::closeSheet();
  // The plain alert.
  whileOpen([] { Additions::Alert("Could not read " + kMarkup); }, [] { return QApplication::activeModalWidget(); },
            [](QWidget* w) {
              auto* alert = qobject_cast<PlainAlert*>(w);
              ASSERT_NE(alert, nullptr);
              EXPECT_TRUE(alert->Message->text().contains(kMarkup));
              EXPECT_EQ(alert->Message->textFormat(), Qt::PlainText);
            });
}
