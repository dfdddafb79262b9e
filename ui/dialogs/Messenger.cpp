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

QPointer<Messages> Win;

void Reset() {
  delete Win.data();
  Win = nullptr;
}

namespace {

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
                           const QString& okCaption, int icon, bool destroys = false) {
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
  // A question whose OK destroys the user's data is not answered by the first key pressed.
  if (destroys && sheet.CanRound->isVisibleTo(&sheet)) sheet.CanCaption->setFocus(Qt::OtherFocusReason);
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
  const QPointer<Messages> sheet = present(window(m.parent), m.heading, text, m.cancel, m.ok, m.icon, m.destroys);
  return sheet && sheet->Confirm;
}

}  // namespace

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
