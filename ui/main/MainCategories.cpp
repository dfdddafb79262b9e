// The category commands: the new-category button, the gear button with its category menu
// (rename and delete), and what they open or change.
#include "app/Additions.h"
#include "app/Dataflow.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/Pressable.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/main/Main.h"

#include <utility>

namespace zol {

void Main::CreateCategoryCommands() {
  Gear_Open();
  connect(Gear, &NewMenu::Action, this, &Main::Gear_Action);
  handlePress(Canvas22, [this] { Canvas22_MouseDown(); }, [this] { Canvas22_MouseUp(); });
  handlePress(Canvas23, [this] { Canvas23_MouseDown(false); }, [this] { Canvas23_MouseUp(); });
  // A contextual click on the new-category button is a press like any other; on the gear
  // button it only darkens the button.
  handleContextualPress(Canvas22, [this] { Canvas22_MouseDown(); }, [this] { Canvas22_MouseUp(); });
  handleContextualPress(Canvas23, [this] { Canvas23_MouseDown(true); }, [this] { Canvas23_MouseUp(); });
  // Sees the press before the button's handler does, which the keyboard and screen readers also
  // run: the menu of a click opens at the pointer, the other presses' at the button.
  Canvas23->installEventFilter(this);
}

void Main::Gear_Open() {
  Gear->setTextSize(11);
  for (const char* text : {"Properties...", "Delete", "-", "Smart Folders...", "Sort Order..."}) Gear->Append(text);
  Gear->setEnabled(4, false);
  Gear->setEnabled(5, false);
}

void Main::Gear_Action(NewMenu* menu, int item) {
  Q_UNUSED(menu);
  const QString text = Gear->Text(item);
  const int r = CategoryList->listIndex();
  // The menu of a contextual click keeps the items' state of the last press of the gear
  // button; with no row selected there is nothing to act on.
  if (r < 0) return;
  const QString table = CategoryList->cellTag(r, 1).toString();
  if (text == QLatin1String("Properties...")) {
    // The row picture at its own size, with its mask, cut at 16 by 16.
    const QImage row = CategoryList->rowPicture(r);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    if (!row.isNull()) icon = row.convertToFormat(QImage::Format_ARGB32).copy(0, 0, 16, 16);
    Catwindow::get().ShowAnd("Rename category:", "Rename", table, CategoryList->cell(r, 1), icon);
  } else if (text == QLatin1String("Delete")) {
    Dataflow::DeleteTable(table);
  }
}

bool Main::Canvas22_MouseDown() {
  Canvas22->setBackdrop(Additions::Overlay(Canvas22->Backdrop(), Additions::Black, 30));
  return true;
}

void Main::Canvas22_MouseUp() {
  // Wherever the mouse is released, the sheet opens; the button stays dark until it closes.
  _BookmarksNewCategory_Action();
  Canvas22->setBackdrop(Pictures::folder_add());
}

bool Main::Canvas23_MouseDown(bool contextual) {
  const std::optional<QPoint> pointer = std::exchange(gearPointer_, std::nullopt);
  Canvas23->setBackdrop(Additions::Overlay(Canvas23->Backdrop(), Additions::Black, 30));
  if (contextual) return true;
  const bool selected = CategoryList->listIndex() != -1;
  Gear->setEnabled(1, selected);
  Gear->setEnabled(2, selected);
  // The menu's left edge at the pointer, the top of its first item 10 pixels above it. Pressed
  // by a key, the button's middle stands for the pointer, wherever the pointer rests.
  const QPoint at =
      pointer ? content()->mapFromGlobal(*pointer) : Canvas23->mapTo(content(), Canvas23->rect().center());
  Gear->Show(at.x(), at.y() - 10);
  // The menu takes the mouse: neither a release made in it nor the press that closes it (a
  // second click on the button, a click beside it) reaches the button, which would stay dark.
  // Once the menu (and any sheet opened from it) is gone, it is undone, however it went.
  Canvas23_MouseUp();
  return true;
}

void Main::Canvas23_MouseUp() { Canvas23->setBackdrop(Pictures::folder_smart()); }

}  // namespace zol
