/*
 * Asks for a category name and passes it to Dataflow, either to add a category or to rename one.
 * ShowAnd fills the sheet and shows it modally, and the caption it puts on PushButton1 later tells
 * PushButton1_Action which of the two to do. TableCode carries the category to rename between
 * those two calls.
 */
#include "ui/dialogs/Catwindow.h"

#include "app/Dataflow.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/Reentry.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace zol {

// The main window is asked for only if it already exists; otherwise the sheet has no parent.
Catwindow::Catwindow() : SingleWindow(Main::exists() ? &Main::get() : nullptr, Qt::Dialog) {
  setObjectName("Catwindow");
  // Blanks instead of an empty title, for which the window system would show the program's name.
  setWindowTitle("      ");
  setAccessibleName("Category name");
  WindowBuilder build(this, {260, 156});
  build.add({
      {.name = "EditField1", .kind = "EditField", .place = {21, 82, 219, 22}, .size = 0,
       .accessible = "Category name"},
      {.name = "PushButton1", .kind = "PushButton", .place = {180, 115, 64, 20}, .text = "Add",
       .setup = [](QWidget* w) { static_cast<QPushButton*>(w)->setDefault(true); }},
      {.name = "PushButton2", .kind = "PushButton", .place = {108, 115, 62, 20}, .text = "Cancel"},
      {.name = "StaticText1", .kind = "StaticText", .place = {21, 65, 220, 14}, .text = "Category name:"},
      {.name = "Rectangle1", .kind = "Rectangle", .place = {21, 33, 22, 22}, .fill = QColor(0xFFFFFF),
       .setup = [](QWidget* w) { static_cast<Rectangle*>(w)->setBorderColor(QColor(0xBFBFBF)); }},
      {.name = "Canvas1", .kind = "Canvas", .parent = "Rectangle1", .place = {24, 36, 16, 16},
       .accessible = "Category icon"},
      {.name = "StaticText2", .kind = "StaticText", .place = {21, 15, 110, 14}, .text = "Category icon:"},
      {.name = "BevelButton1", .kind = "BevelButton", .place = {50, 33, 122, 20}, .enabled = false,
       .text = "  Choose new icon..."},
  });
  setFixedSize(260, 156);
  EditField1 = build.control<QLineEdit>("EditField1");
  PushButton1 = build.control<QPushButton>("PushButton1");
  PushButton2 = build.control<QPushButton>("PushButton2");
  StaticText1 = build.control<QLabel>("StaticText1");
  Canvas1 = build.control<Canvas>("Canvas1");
  BevelButton1 = build.control<QPushButton>("BevelButton1");
  connect(PushButton1, &QPushButton::clicked, this, &Catwindow::PushButton1_Action);
  connect(PushButton2, &QPushButton::clicked, this, &Catwindow::PushButton2_Action);
  connect(this, &QWindow::KeyDown, this, &Catwindow::Event_KeyDown);
  Canvas1_Open();
}

void Catwindow::Canvas1_Open() {
  QImage blank(16, 16, QImage::Format_ARGB32);
  // A new QImage of a given size holds undefined pixels, so it must be filled before it is shown.
  blank.fill(Qt::transparent);
  Canvas1->setBackdrop(blank);
}

void Catwindow::ShowAnd(const QString& prompt, const QString& caption, const QString& table, const QString& name,
                        const QImage& icon) {
  // Already up (a second request while it waits): it takes the new texts and goes on waiting.
  const bool waiting = isVisible();
  StaticText1->setText(prompt);
  // More than a label: PushButton1_Action compares this text with "Add" and "Rename". With any
  // other caption, a translated one for example, confirming would change nothing and just close
  // the sheet.
  PushButton1->setText(caption);
  TableCode = table;
  EditField1->setText(name);
  // With the old name selected, typing replaces it at once.
  EditField1->selectAll();
  EditField1->setFocus();
  Canvas1->setBackdrop(icon);
  // The first call is still inside ShowModalWithin, so this one returns at once and its caller
  // does not wait for the answer.
  if (waiting) return;
  ShowModalWithin(Main::exists() ? &Main::get() : nullptr);
}

void Catwindow::PushButton1_Action() {
  const Reentry once(this, "Add");
  if (!once) return;
  const QString name = EditField1->text();
  // Returning before close keeps the sheet open until a name is entered or it is cancelled.
  if (name.isEmpty()) return;
  // Either may tell why it failed and wait: the sheet may be closed meanwhile.
  const QPointer<Catwindow> self = this;
  if (PushButton1->text() == QLatin1String("Add")) {
    Dataflow::AddTable(name, Tabs::Active());
  } else if (PushButton1->text() == QLatin1String("Rename")) {
    Dataflow::RenameTable(TableCode, name);
  }
  // Closes whether or not the store succeeded, as neither result is looked at; a failed name has
  // to be entered anew.
  if (self) close();
}

void Catwindow::PushButton2_Action() { close(); }

void Catwindow::Event_KeyDown(const QString& key) {
  // Takes the same path as the button. Return needs no case here because PushButton1 is the
  // default button.
  if (key == QLatin1String("\x1b")) PushButton2->click();
}

}  // namespace zol
