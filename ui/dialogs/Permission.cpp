/*
 * Asks for a user name and password for one FTP address and starts its download again. Address
 * must be set before Submit runs. Submit checks both fields and the selected category, leaves the
 * log-in with Downloads, and then runs a Processor on the address. A refused submit goes through
 * Reset and keeps the sheet open; an accepted one closes it.
 */
#include "ui/dialogs/Permission.h"

#include "app/Additions.h"
#include "app/EngineRun.h"
#include "app/Items.h"
#include "app/Logins.h"
#include "platform/WindowSystem.h"
#include "retrieval/Processor.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/Reentry.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/dialogs/RoundButtons.h"
#include "ui/main/Main.h"

#include <QLabel>
#include <QLineEdit>

namespace zol {

void Permission::Event_Open() { ShowWithin(parentWidget()); }

Permission::Permission() : SingleWindow(Main::exists() ? &Main::get() : nullptr) {
  setObjectName("Permission");
  setAccessibleName("Permission denied");
  // Closing also destroys the sheet, and what was typed goes with it.
  setAttribute(Qt::WA_DeleteOnClose);
  const QColor white(0xFFFFFF);
  WindowBuilder build(this, {353, 198});
  build.add({
      {.name = "EditField1", .kind = "EditField", .place = {19, 81, 314, 22}, .size = 0, .accessible = "Username"},
      {.name = "EditField2", .kind = "EditField", .place = {19, 124, 314, 22}, .size = 0, .accessible = "Password",
       .setup = [](QWidget* w) { static_cast<QLineEdit*>(w)->setEchoMode(QLineEdit::Password); }},
      {.name = "StaticText1", .kind = "StaticText", .place = {66, 39, 227, 15},
       .text = "Please enter a username & password.", .color = white},
      {.name = "StaticText2", .kind = "StaticText", .place = {19, 61, 100, 20}, .text = "Username:", .color = white},
      {.name = "StaticText3", .kind = "StaticText", .place = {19, 104, 100, 20}, .text = "Password:", .color = white},
      {.name = "Canvas1", .kind = "Canvas", .place = {18, 20, 32, 32}},
      {.name = "StaticText4", .kind = "StaticText", .place = {66, 21, 227, 16}, .text = "Permission denied.",
       .size = 16, .bold = true, .color = white},
  });
  build.add(roundButtonRows({256, 164}, "Submit", {172, 164}));
  setFixedSize(353, 198);
  EditField1 = build.control<QLineEdit>("EditField1");
  EditField2 = build.control<QLineEdit>("EditField2");
  StaticText4 = build.control<QLabel>("StaticText4");
  takeRoundButtons(build);
  build.control<Canvas>("Canvas1")->setBackdrop(Additions::DrawPNG("lock.png"));
  handlePress(OKCaption, [this] { OKRound->setFillColor(Additions::Gray(128)); }, [this] { Submit(); });
  handlePress(CanCaption, [this] { CanRound->setFillColor(Additions::Gray(128)); }, [this] { close(); });
  connect(this, &QWindow::KeyDown, this, &Permission::Event_KeyDown);
  // The sheet beeps once, when it opens.
  connect(this, &Blackwidow::Open, this, [] { platform::beep(); });
}

void Permission::Event_KeyDown(const QString& key) { answerKey(this, key, [this] { Submit(); }); }

// Puts the resting fill back after a press, so the button looks ready for another try; the fields
// stay as typed. The result is true each time, and Submit ignores it.
bool Permission::Reset() {
  OKRound->setFillColor(Additions::Gray(64));
  platform::beep();
  return true;
}

void Permission::Submit() {
  // Turns away a Submit that arrives while an earlier one on this sheet is still running, so one
  // log-in does not start two runs.
  const Reentry once(this, "Submit");
  if (!once) return;
  const QString user = EditField1->text();
  const QString password = EditField2->text();
  if (user.isEmpty() || password.isEmpty()) {
    Reset();
    return;
  }
  // The new download needs a category to go into, so having no main window or no selected table is
  // refused just as an empty field is.
  const QString category = Main::exists() ? Main::get().selectedTable() : QString();
  if (category.isEmpty()) {
    Reset();
    return;
  }
  OKRound->setFillColor(Additions::Gray(128));
  if (!Address.startsWith("ftp://", Qt::CaseInsensitive)) Address = "ftp://" + Address;
  // The log-in waits beside the batch for the download it makes of this address.
  Downloads::HoldLogin(Address, {user, password}, Manager::items().Count());
  auto* processor = new Processor(RunPages());
  processor->Nondrop = Address;
  processor->Category = category;
  Main::TakeInBeforeQuit(processor, {QStringLiteral("the address of the log-in sheet")});
  processor->Run();
  // Empties the field before closing, so the password does not stay in the widget until the sheet
  // is destroyed.
  EditField2->clear();
  close();
}

}  // namespace zol
