/*
 * Draws the message sheet and turns a press or a key into the answer held in Confirm. The
 * constructor puts in placeholder texts and default places; Messenger then sets the texts, the
 * button widths, the icon and Cancel before it shows the sheet. Each button is a rounded rectangle
 * with a caption that takes the press: pressing only changes the fill, and the release stores the
 * answer and closes.
 */
#include "ui/dialogs/Messages.h"

#include "app/Additions.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/ChromeKinds.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/dialogs/RoundButtons.h"

#include <QLabel>

namespace zol {

namespace {

// On the dark body a disabled control is drawn in dim greys, not in the bright white of an
// enabled one.
void dimmedWhenDisabled(QWidget* w) {
  QPalette p = w->palette();
  const QColor face = Additions::Gray(80);
  const QColor ink = Additions::Gray(130);
  // Only the Disabled colour group is changed, so enabling the control brings its normal colours
  // back without another call.
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window}) {
    p.setColor(QPalette::Disabled, role, face);
  }
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, ink);
  }
  w->setPalette(p);
}

}  // namespace

Messages::Messages(QWidget* parent) : Blackwidow(parent) {
  setObjectName("Messages");
  const QColor white(0xFFFFFF);
  WindowBuilder build(this, {400, 140}, chromeKinds());
  build.add({
      {.name = "Rectangle1", .kind = "Rectangle", .place = {13, 18, 64, 64}, .fill = QColor(0x4C4C4C),
       .setup = [](QWidget* w) { static_cast<Rectangle*>(w)->setBorderWidth(0); }},
      {.name = "Canvas1", .kind = "Canvas", .parent = "Rectangle1", .place = {13, 18, 64, 64}},
      {.name = "MainText", .kind = "StaticText", .place = {99, 15, 280, 17}, .text = "What?", .multiline = true,
       .size = 14, .bold = true, .color = white},
      {.name = "Explanatory", .kind = "StaticText", .place = {99, 38, 280, 52}, .text = "", .multiline = true,
       .color = white},
      {.name = "Checkbox1", .kind = "CheckBox", .place = {16, 108, 146, 20}, .enabled = false, .value = false,
       .accessible = "Don't show this again", .setup = dimmedWhenDisabled},
      {.name = "StaticText1", .kind = "StaticText", .place = {38, 108, 130, 20}, .enabled = false,
       .text = "Don't show this again", .color = white, .setup = dimmedWhenDisabled},
  });
  build.add(roundButtonRows({308, 102}, "Submit", {224, 102}));
  setFixedSize(400, 140);
  Rectangle1 = build.control<Rectangle>("Rectangle1");
  Canvas1 = build.control<Canvas>("Canvas1");
  MainText = build.control<QLabel>("MainText");
  Explanatory = build.control<QLabel>("Explanatory");
  // The button members come from the builder here, so their rows must have been added before this
  // call, and handlePress can use the captions only after it.
  takeRoundButtons(build);
  handlePress(OKCaption, [this] { OKCaption_MouseDown(); }, [this] { OKCaption_MouseUp(); });
  handlePress(CanCaption, [this] { CanCaption_MouseDown(); }, [this] { CanCaption_MouseUp(); });
  connect(this, &QWindow::KeyDown, this, &Messages::Event_KeyDown);
  // The keyboard starts on OK, the button that Return presses, unless OK destroys data.
  OKCaption->setFocus(Qt::OtherFocusReason);
}

void Messages::OKCaption_MouseDown() { OKRound->setFillColor(Additions::Gray(128)); }

// Event_KeyDown calls this directly, so it must not depend on a MouseDown having come first.
// Confirm is set before close() because Messenger reads it once the modal sheet has returned.
void Messages::OKCaption_MouseUp() {
  OKRound->setFillColor(Additions::Gray(64));
  Confirm = true;
  close();
}

void Messages::CanCaption_MouseDown() { CanRound->setFillColor(Additions::Gray(128)); }

void Messages::CanCaption_MouseUp() {
  CanRound->setFillColor(Additions::Gray(64));
  Confirm = false;
  close();
}

void Messages::Event_KeyDown(const QString& key) {
  // Return and Enter answer as OK does; a focused button takes its own Return before this.
  if (key == QLatin1String("\r") || key == QLatin1String("\x03")) {
    OKCaption_MouseUp();
    return;
  }
  if (key != QLatin1String("\x1b")) return;
  // Messenger sets Cancel. A sheet with OK alone and icon 0 holds "OK", so Escape gives true; one
  // with a Cancel button, or with icon 1 or 2, holds "Cancel", so Escape gives false.
  Confirm = Cancel == "OK";
  close();
}

}  // namespace zol
