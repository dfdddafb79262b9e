#include "ui/dialogs/Messenger.h"

#include "app/Additions.h"
#include "platform/Fonts.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/Rectangle.h"
#include "ui/dialogs/Messages.h"
#include "ui/dialogs/Processing.h"
#include "ui/main/Main.h"

#include <QFontMetricsF>
#include <QLabel>

namespace zol::Messenger {

QString Foldername;
QPointer<Messages> Win;

namespace {

struct Message {
  QString heading;
  QString text;
  QString ok;
  bool cancel = false;
  int icon = 0;
};

bool known(const QString& key, Message& m) {
  if (key == "Dropped Nil") {
    m = {"Oops, There's a Problem.", "The data you entered could not be processed.", "Hmmm...", false, 1};
    return true;
  }
  if (key == "Overwrite") {
    m = {"File Exists", QString("The file you're downloading already exists. ") + "Do you want to overwrite or cancel?",
         "Overwrite", true, 0};
    return true;
  }
  if (key == "No Folder") {
    m = {"Oops, There's a Problem.",
         Foldername + " is a folder. " + "Dropping folders is not supported in this version. " + "\r" + Foldername +
             " will be skipped.",
         "Hmmm...", false, 1};
    return true;
  }
  return false;
}

QPointer<Messages> present(QWidget* parent, const QString& mainText, const QString& explanatory, bool showCancel,
                           const QString& okCaption, int icon);

bool show(const Message& m) {
  if (Processing::exists()) Processing::get().hide();
  QString text = m.text;
  text.replace('\r', '\n');
  // This message's own sheet: another message may have come and gone meanwhile.
  const QPointer<Messages> sheet =
      present(Main::exists() ? &Main::get() : nullptr, m.heading, text, m.cancel, m.ok, m.icon);
  return sheet && sheet->Confirm;
}

QPointer<Messages> present(QWidget* parent, const QString& mainText, const QString& explanatory, bool showCancel,
                           const QString& okCaption, int icon) {
  // The caption is measured at 13 and drawn at 11: the button has room to spare.
  const int w = static_cast<int>(QFontMetricsF(platform::font("System", 13)).horizontalAdvance(okCaption));
  // The sheet answered last goes; one still waiting for its answer stays.
  if (Win && !Win->isVisible()) Win->deleteLater();
  Win = new Messages(parent);
  const QPointer<Messages> shown = Win;
  Messages& sheet = *Win;
  sheet.MainText->setText(mainText);
  sheet.Explanatory->setText(explanatory);
  sheet.OKCaption->setText(okCaption);
  QRect ok = sheet.OKRound->geometry();
  ok.setWidth(w + 30);
  ok.moveLeft(sheet.width() - ok.width() - 17);
  sheet.OKRound->setGeometry(ok);
  sheet.OKCaption->setGeometry(0, sheet.OKCaption->y(), ok.width(), sheet.OKCaption->height());
  sheet.CanRound->move(ok.left() - 85, sheet.CanRound->y());
  if (showCancel || mainText == "An Error Occured.") {
    sheet.CanRound->setVisible(true);
    sheet.Cancel = "Cancel";
  } else {
    sheet.CanRound->setVisible(false);
    sheet.Cancel = "OK";
  }
  static const char* const kIcons[] = {"Caution.png", "Stop.png", "Note.png"};
  if (icon >= 0 && icon <= 2) {
    if (icon > 0) sheet.Cancel = "Cancel";
    sheet.Canvas1->setBackdrop(Additions::DrawPNG(kIcons[icon]));
  }
  sheet.setAccessibleName(mainText);
  sheet.ShowModalWithin(parent);
  return shown;
}

}  // namespace

void ShowMessage(QWidget* parent, const QString& mainText, const QString& explanatory, bool showCancel,
                 const QString& okCaption, int icon) {
  present(parent, mainText, explanatory, showCancel, okCaption, icon);
}

void Display(const QString& key) {
  Message m;
  if (known(key, m)) show(m);
}

bool Ask(const QString& key) {
  Message m;
  return known(key, m) && show(m);
}

}  // namespace zol::Messenger
