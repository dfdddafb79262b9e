#include "ui/dialogs/Messenger.h"

#include "app/Additions.h"
#include "platform/Fonts.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/Rectangle.h"
#include "ui/dialogs/Messages.h"
#include "ui/dialogs/Processing.h"
#include "ui/main/Main.h"
#include "ui/prefs/Settings.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>

namespace zol::Messenger {

QString Foldername;
QPointer<Messages> Win;

void Reset() {
  Foldername.clear();
  delete Win.data();
  Win = nullptr;
}

namespace {

const char* const kError = "An Error Occured.";
const char* const kUnknown = "An unknown error occured, check your data and settings.";

Message fallback() { return {{}, Parent::Main, kError, kUnknown, false, "OK", 0}; }

QWidget* mainWindow() { return Main::exists() ? &Main::get() : nullptr; }

QWidget* window(Parent parent) {
  switch (parent) {
    case Parent::Settings:
      return &Settings::get();
    case Parent::Details:
      // The details window, when one has been made; the main window until then.
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("Details")) return w;
      }
      return mainWindow();
    case Parent::Main:
      break;
  }
  return mainWindow();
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
  if (showCancel || mainText == QLatin1String(kError)) {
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

// Shows the message and gives its answer: false when the sheet went without one.
bool show(const Message& m) {
  // The progress sheet is a sheet of the main window too; these two messages take its place.
  if ((m.key == QLatin1String("No Folder") || m.key == QLatin1String("Dropped Nil")) && Processing::exists()) {
    Processing::get().hide();
  }
  QString text = m.text;
  text.replace('\r', '\n');
  // This message's own sheet: another message may have come and gone meanwhile.
  const QPointer<Messages> sheet = present(window(m.parent), m.heading, text, m.cancel, m.ok, m.icon);
  return sheet && sheet->Confirm;
}

}  // namespace

std::vector<Message> Table(EntryPoint entry) {
  switch (entry) {
    case EntryPoint::Ask:
      return {
          {"Reset", Parent::Settings, "Are You Sure?",
           QString("Resseting Zol Tarnquill, will destroy all information entered, ") +
               "and reset all your preferences.",
           true, "I'm Sure", 0},
          {"Defaults", Parent::Settings, "Are You Sure?", "Do you really want to restore all preferences?", true,
           "I'm Sure", 0},
          {"Overwrite", Parent::Main, "File Exists",
           QString("The file you're downloading already exists. ") + "Do you want to overwrite or cancel?", true,
           "Overwrite", 0},
          {"No Folder", Parent::Main, "Oops, There's a Problem.",
           Foldername + " is a folder. " + "Dropping folders is not supported in this version. " + "\r" +
               Foldername + " will be skipped.",
           false, "Hmmm...", 1},
          fallback(),
      };
    case EntryPoint::Display:
      return {
          {"Dropped Nil", Parent::Main, "Oops, There's a Problem.", "The data you entered could not be processed.",
           false, "Hmmm...", 1},
          {"Choose City", Parent::Settings, "Please Choose Closest City.",
           QString("In order to figure out your speed, ") +
               "Tarnquill needs to connect to a server close to your geographical location.",
           false, "Alright", 0},
          {"Choose Speed", Parent::Settings, "Please Choose Nearest Speed.",
           "Tarnquill needs an approximate speed in order to choose the right speed test for you.", false, "Okay", 0},
          {"Select Cookie", Parent::Details, "Please Select a Cookie to Copy.", "", false, "No Problem", 1},
          fallback(),
      };
    case EntryPoint::Affirm:
      return {
          {"Wrong Speed", Parent::Settings, "Speed Could Not Be Determined.",
           QString("We tried to connect but returned speed was Zero. ") +
               "Check your internet connection or choose another city.",
           false, "Yeah Well", 0},
          {"Only Safari", Parent::Settings, "Only Safari is Supported now.",
           "To enter bookmarks from other browsers, you can try to drag the URL's into Zol Tarnquill.", false,
           "Damn those betas", 1},
          fallback(),
      };
  }
  return {fallback()};
}

Message Lookup(EntryPoint entry, const QString& key) {
  const std::vector<Message> rows = Table(entry);
  for (const Message& m : rows) {
    if (!m.key.isEmpty() && m.key == key) return m;
  }
  return rows.back();
}

void ShowMessage(QWidget* parent, const QString& mainText, const QString& explanatory, bool showCancel,
                 const QString& okCaption, int icon) {
  present(parent, mainText, explanatory, showCancel, okCaption, icon);
}

bool Ask(const QString& key) { return show(Lookup(EntryPoint::Ask, key)); }

void Display(const QString& key) { show(Lookup(EntryPoint::Display, key)); }

bool Affirm(const QString& key) {
  show(Lookup(EntryPoint::Affirm, key));
  return true;
}

}  // namespace zol::Messenger
