/*
 * Shows one text in an application-modal window whose height follows that text. The constructor
 * measures first, because the button's place and the fixed window size depend on the result, and
 * then builds and connects the controls. Show centres the alert and blocks in exec() until the OK
 * button accepts the dialog; Escape clicks the same button, so both end alike.
 */
#include "ui/dialogs/PlainAlert.h"

#include "app/Additions.h"
#include "platform/Fonts.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/ControlRoutines.h"
#include "ui/chrome/WindowBuilder.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace zol {

namespace {

constexpr int kWidth = 420;
constexpr int kTextLeft = 100;
// Text from 100 to 400 leaves a margin of 20 in the width of 420; the button, at 420 - 20 - 64 =
// 336, ends at 400 as well.
constexpr int kTextWidth = 300;
constexpr int kTop = 16;
constexpr int kIcon = 64;

}  // namespace

PlainAlert::PlainAlert(const QString& text, QWidget* parent)
    : QWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("Alert");
  setWindowTitle(QApplication::applicationDisplayName());
  setAccessibleName(text);
  setWindowModality(Qt::ApplicationModal);
  // The text decides the height: its lines at the text's width, and never less than the icon.
  const QFontMetrics metrics(platform::font("System", 11));
  // The height of 100000 is only ample room for wrapping. One line's height is the least, which
  // covers an empty text.
  const int textHeight =
      std::max(metrics.height(), metrics.boundingRect(QRect(0, 0, kTextWidth, 100000), Qt::TextWordWrap, text).height());
  // A text 30 high gives way to the icon: 16 + 64 + 16 = 96, window height 132. A text 200 high
  // gives 232 and 268.
  const int buttonTop = kTop + std::max(kIcon, textHeight) + 16;
  const int height = buttonTop + 20 + 16;
  WindowBuilder build(this, {kWidth, height});
  build.add({
      {.name = "Canvas1", .kind = "Canvas", .place = {20, kTop, kIcon, kIcon}, .accessible = "Caution"},
      {.name = "Message", .kind = "StaticText", .place = {kTextLeft, kTop, kTextWidth, textHeight}, .text = text,
       .multiline = true},
      {.name = "PushButton1", .kind = "PushButton", .place = {kWidth - 20 - 64, buttonTop, 64, 20}, .text = "OK",
       .setup = [](QWidget* w) { static_cast<QPushButton*>(w)->setDefault(true); }},
  });
  setFixedSize(kWidth, height);
  Canvas1 = build.control<Canvas>("Canvas1");
  Canvas1->setBackdrop(Additions::DrawPNG("Caution.png"));
  Message = build.control<QLabel>("Message");
  Message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  PushButton1 = build.control<QPushButton>("PushButton1");
  connect(PushButton1, &QPushButton::clicked, this, &QDialog::accept);
  connect(this, &QWindow::KeyDown, this, &PlainAlert::Event_KeyDown);
}

void PlainAlert::Show(const QString& text) {
  PlainAlert alert(text);
  ControlRoutines::Center(&alert);
  alert.exec();
}

void PlainAlert::Event_KeyDown(const QString& key) {
  if (key == QLatin1String("\x1b")) PushButton1->click();
}

}  // namespace zol
