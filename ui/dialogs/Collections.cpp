/*
 * Lets the user tick which of the found collections to import, then has the preferences window
 * carry out the import. The list is built empty here and its rows are added from outside.
 * pImport_Action goes ahead only if at least one row is ticked, and the picker stays open until
 * Settings::Import has returned.
 */
#include "ui/dialogs/Collections.h"

#include "platform/WindowSystem.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Reentry.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/dialogs/AlternateRows.h"
#include "ui/prefs/Settings.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>

namespace zol {

// The picker belongs to the preferences window if there is one, so it can be closed along with it.
Collections::Collections() : SingleWindow(Settings::exists() ? &Settings::get() : nullptr, Qt::Dialog) {
  setObjectName("Collections");
  setWindowTitle("Untitled");
  setAccessibleName("Collections to import");
  WindowBuilder build(this, {300, 337});
  build.add({
      {.name = "Collist", .kind = "Listbox", .place = {15, 44, 272, 253}, .count = 1, .accessible = "Collections",
       .setup = [](QWidget* w) { AlternateRows::Apply(static_cast<ListBox*>(w)); }},
      {.name = "StaticText1", .kind = "StaticText", .place = {15, 8, 273, 28},
       .text = "The following collection were found.\nCheck the collections you want to import:", .multiline = true,
       .color = QColor(0x3F3F3F)},
      {.name = "pImport", .kind = "PushButton", .place = {222, 306, 65, 20}, .text = "Import",
       .setup = [](QWidget* w) { static_cast<QPushButton*>(w)->setDefault(true); }},
      {.name = "pCancel", .kind = "PushButton", .place = {150, 306, 65, 20}, .text = "Cancel"},
      {.name = "CheckBox1", .kind = "CheckBox", .place = {18, 306, 120, 20}, .value = true,
       .text = "Toggle selection"},
  });
  // Taller or shorter only; the controls keep their places.
  setMinimumSize(300, 64);
  setMaximumSize(300, 800);
  resize(300, 337);
  Collist = build.control<ListBox>("Collist");
  pImport = build.control<QPushButton>("pImport");
  pCancel = build.control<QPushButton>("pCancel");
  CheckBox1 = build.control<QCheckBox>("CheckBox1");
  connect(pImport, &QPushButton::clicked, this, &Collections::pImport_Action);
  connect(pCancel, &QPushButton::clicked, this, &Collections::pCancel_Action);
  // Connected after the box was built ticked, so that starting value does not run the handler.
  connect(CheckBox1, &QCheckBox::toggled, this, &Collections::CheckBox1_Action);
  connect(this, &QWindow::KeyDown, this, &Collections::Event_KeyDown);
}

// Gives each row the box's state, overwriting single choices. It works one way only: ticking rows
// by hand does not change the box here.
void Collections::CheckBox1_Action() {
  const bool ticked = CheckBox1->isChecked();
  for (int i = 0; i < Collist->rowCount(); ++i) Collist->setCellCheck(i, 0, ticked);
}

void Collections::pImport_Action() {
  const Reentry once(this, "Import");
  if (!once) return;
  bool any = false;
  // Stays true once a ticked row is found: rows off, on, off give false, true, true. An empty list
  // leaves it false and is refused like one with no ticks.
  for (int i = 0; i < Collist->rowCount(); ++i) any = Collist->cellCheck(i, 0) || any;
  if (!any) {
    platform::beep();
    return;
  }
  // The import's message waits for its answer: the preferences window, and this picker with it
  // as its sheet, may have been closed meanwhile.
  const QPointer<Collections> self = this;
  Settings::get().Import();
  // If the picker is gone, its members must not be touched, and there is nothing left to close.
  if (!self) return;
  close();
  // The preferences window is looked up again, because it may have gone since the import began.
  QWindow::keyboardBack(Settings::exists() ? &Settings::get() : nullptr);
}

void Collections::pCancel_Action() { close(); }

void Collections::Event_KeyDown(const QString& key) {
  if (key == QLatin1String("\x1b")) pCancel->click();
}

}  // namespace zol
