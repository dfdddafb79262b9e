// The bookmark list's context menu: launch, copy the address, paste, delete and properties,
// acting on the list's first selected row.
#include "app/Dataflow.h"
#include "platform/Browser.h"
#include "ui/chrome/NewMenu.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QClipboard>

namespace zol {

bool Main::SelectedAddress(QString& address) {
  const int row = BookmarkList->listIndex();
  const int category = CategoryList->listIndex();
  if (row < 0 || category < 0 || !Dataflow::HasDatabases()) return false;
  const QString table = CategoryList->cellTag(category, 1).toString();
  auto found = Dataflow::RecordsByHandle(table, BookmarkList->cellTag(row, 0).toString());
  Dataflow::SetDBRecord(found ? *found : RecordSet());
  if (Dataflow::DBRecord().eof()) return false;
  address = Dataflow::DBRecord().field("fAddress").toString();
  return true;
}

void Main::Subcontext_Open() {
  Subcontext->setTextSize(11);
  for (const char* text : {"Safari", "Firefox", "Opera"}) Subcontext->Append(text);
}

void Main::Context_Open() {
  Context->setTextSize(11);
  for (const char* text : {"Launch", "Launch In", "Properties...", "-", "Copy Address", "Paste", "Duplicate",
                           "Delete", "Make Favorite", "Refresh"}) {
    Context->Append(text);
  }
  for (int item : {2, 7, 9, 10}) Context->setEnabled(item, false);
  Context->setSubmenu(2, Subcontext);
}

void Main::Context_Action(NewMenu* menu, int item) {
  // Only the menu's own items act; the submenu's have no action of their own.
  if (!menu || menu->Ref() != Context->Ref()) return;
  const QString text = Context->Text(item);
  if (text == "Launch") {
    QString address;
    if (SelectedAddress(address)) Launch(address);
  } else if (text == "Copy Address") {
    // A record that is gone leaves the clipboard as it was.
    QString address;
    if (SelectedAddress(address)) QApplication::clipboard()->setText(address);
  } else if (text == "Paste") {
    Receptacle();
  } else if (text == "Delete") {
    Dataflow::DeleteMark(-1);
  } else if (text == "Properties...") {
    _Info_Action();
  }
}

bool Main::Launch(QString address) { return platform::OpenAddress(address); }

}  // namespace zol
