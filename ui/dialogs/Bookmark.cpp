/*
 * Turns a typed or pasted address, with an optional title, into an intake batch for the selected
 * category. The constructor builds the controls at their full-height places, and Event_Open then
 * hides or moves some of them to suit the view and the switch. Button and keys lead to Submit,
 * which checks the address and settles the category before it fills a Processor and runs it.
 * Submit also looks at whether the title field is hidden, so the layout chosen at opening decides
 * whether a title is passed on.
 */
#include "ui/dialogs/Bookmark.h"

#include "app/Additions.h"
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "platform/WindowSystem.h"
#include "retrieval/Processor.h"
#include "ui/chrome/ChromeKinds.h"
#include "ui/chrome/OneLine.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/Reentry.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/dialogs/RoundButtons.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace zol {

Bookmark::Bookmark() : SingleWindow(&Main::get()) {
  setObjectName("Bookmark");
  setWindowTitle("Untitled");
  const QColor white(0xFFFFFF);
  WindowBuilder build(this, {400, 222}, chromeKinds());
  build.add({
      {.name = "EditField2", .kind = "EditField", .place = {15, 65, 368, 22}, .size = 0, .accessible = "Title"},
      // The intake reads one address a line: lines pasted or dropped here stay lines. A paste too
      // big for memory is told as the list tells it.
      {.name = "EditField1", .kind = "EditField", .place = {15, 111, 368, 22}, .size = 0, .accessible = "Address",
       .setup =
           [](QWidget* w) { keepOneLine(static_cast<QLineEdit*>(w), LineBreaks::Marked, &Main::PasteOutOfMemory); }},
      {.name = "StaticText2", .kind = "StaticText", .place = {16, 143, 365, 38}, .multiline = true,
       .color = QColor(0xBFBFBF)},
      {.name = "StaticText4", .kind = "StaticText", .place = {15, 10, 292, 23}, .text = "New Bookmark:", .size = 16,
       .bold = true, .color = white},
      {.name = "StaticText1", .kind = "PrefsLink", .place = {17, 186, 115, 20}, .text = "Title preferences...",
       .underline = true, .color = QColor(0xB2FF00)},
      {.name = "StaticText5", .kind = "StaticText", .place = {15, 45, 34, 20}, .text = "Title:", .color = white},
      {.name = "StaticText6", .kind = "StaticText", .place = {15, 89, 51, 20}, .text = "Address:", .color = white},
  });
  build.add(roundButtonRows({310, 188}, "Submit", {226, 188}));
  setFixedSize(400, 222);
  EditField2 = build.control<QLineEdit>("EditField2");
  EditField1 = build.control<QLineEdit>("EditField1");
  StaticText2 = build.control<QLabel>("StaticText2");
  StaticText4 = build.control<QLabel>("StaticText4");
  StaticText1 = build.control<PrefsLink>("StaticText1");
  StaticText5 = build.control<QLabel>("StaticText5");
  StaticText6 = build.control<QLabel>("StaticText6");
  takeRoundButtons(build);
  // The first function only darkens the button and the second does the work; Submit darkens it
  // again itself because the keyboard reaches it without a press.
  handlePress(OKCaption, [this] { OKRound->setFillColor(Additions::Gray(128)); }, [this] { Submit(); });
  handlePress(
      CanCaption,
      [this] {
        CanRound->setFillColor(Additions::Gray(128));
        CanRound->repaint();
      },
      [this] { close(); });
  // The sheet sees the field's key events before the field does, which is what lets eventFilter
  // swallow a space.
  EditField1->installEventFilter(this);
  connect(StaticText1, &PrefsLink::Clicked, this, &Bookmark::StaticText1_Clicked);
  connect(this, &QWindow::KeyDown, this, &Bookmark::Event_KeyDown);
}

// The sheet is 140 high for downloads, 180 with automatic retrieval on and 222 otherwise. Each
// branch only hides or moves controls from the places the constructor gave them and restores
// nothing, so a second run under another view would leave a mixed layout.
void Bookmark::Event_Open() {
  int height = 222;
  if (Tabs::isDownloads(Tabs::Active())) {
    height = 140;
    StaticText4->setText("New Download:");
    for (QWidget* w : std::initializer_list<QWidget*>{StaticText2, StaticText5, EditField2, StaticText1}) w->hide();
    // The address and its label take the places of the title row hidden above, 65 and 45.
    EditField1->move(EditField1->x(), 65);
    StaticText6->move(StaticText6->x(), 45);
  } else if (Main::get().Dryswitch->Value()) {
    height = 180;
    StaticText5->hide();
    EditField2->hide();
    StaticText2->setText(
        "Bookmark entry is set to AUTO. Title, favicon and other information will be retrieved automatically. "
        "To enter bookmark manually, move the 'Auto retrieval' switch to the OFF position.");
    // Moved into the room of the hidden title row: 38 high from 35, the text ends at 73, clear of
    // the address label at 89.
    StaticText2->move(StaticText2->x(), 35);
  } else {
    StaticText2->setText(
        "To retreive title, description, favicon and other information automatically - slide the 'Auto "
        "retrieval' switch to the ON position.");
  }
  setFixedSize(400, height);
  // The bottom row keeps its distance from the lower edge: y is 105 at height 140, 145 at 180 and
  // 187 at 222.
  for (QWidget* w : std::initializer_list<QWidget*>{StaticText1, OKRound, CanRound}) w->move(w->x(), height - 35);
  // The heading without its colon, so "New Download:" is announced as "New Download".
  setAccessibleName(StaticText4->text().chopped(1));
  EditField1->setFocus();
}

bool Bookmark::eventFilter(QObject* watched, QEvent* event) {
  // A typed space never reaches the address.
  if (watched == EditField1 && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->text() == QLatin1String(" ")) {
    // True ends the event here, so the field never receives the key. Only a key whose text is
    // exactly one space is caught; pasted text does not come this way.
    return true;
  }
  return Blackwidow::eventFilter(watched, event);
}

void Bookmark::StaticText1_Clicked() {
  Settings& settings = Settings::get();
  settings.Director("ToolInterface");
  settings.Selection("Titles");
  settings.ShowInFront();
}

void Bookmark::Event_KeyDown(const QString& key) { answerKey(this, key, [this] { Submit(); }); }

void Bookmark::Submit() {
  // Submit can wait on a message, and a second Return or click in that time must not start another
  // batch.
  const Reentry once(this, "Submit");
  if (!once) return;
  OKRound->setFillColor(Additions::Gray(128));
  OKRound->repaint();
  const QString address = EditField1->text();
  // A message waits for its answer, and the sheet may be closed meanwhile (its Cancel, a quit).
  const QPointer<Bookmark> self = this;
  // Line ends alone, pasted, hold no address either.
  if (QString(address).remove(kLineMark).isEmpty()) {
    Additions::Alert("Address cannot be empty.");
    if (!self) return;
    // Back to the normal shade, since the sheet stays open for another try.
    OKRound->setFillColor(Additions::Gray(64));
    OKRound->repaint();
    return;
  }
  Main& main = Main::get();
  // The view has no category: "Untitled" is made and selected; when that fails, the sheet stays.
  if (main.CategoryList->rowCount() == 0 && !Dataflow::AddTable("Untitled", Tabs::Active())) return;
  // Making the category may have waited as well, so the sheet is checked again before its fields
  // are read.
  if (!self) return;
  const QString category = main.selectedTable();
  if (category.isEmpty()) {
    // Categories, none selected: no category to receive the entry.
    platform::beep();
    OKRound->setFillColor(Additions::Gray(64));
    return;
  }
  // The batch gets its addresses, title and category before Run, which starts the work with them.
  // An address field holding two marked lines gives one batch with two addresses.
  auto* processor = new Processor(RunPages());
  processor->Nondrop = linesOf(address);
  // Asks whether the field itself was hidden in the sheet, not whether the sheet is on screen. For
  // downloads and automatic retrieval the field is hidden, so the title is empty.
  processor->EnteredTitle = EditField2->isVisibleTo(this) ? EditField2->text() : QString();
  processor->Category = category;
  Main::TakeInBeforeQuit(processor, {QStringLiteral("the addresses of the new-entry sheet")});
  processor->Run();
  close();
}

}  // namespace zol
