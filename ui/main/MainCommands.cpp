// The window's own commands that are not the list's: "Get Info…" and the category commands'
// set-up.
#include "ui/main/Main.h"

#include "ui/chrome/MenuHandlers.h"
#include "ui/main/Tabs.h"

namespace zol {

void Main::CreateCommands() {
  MenuHandlers::registerWindow(this, "Info", [this] { return _Info_Action(); });
  CreateCategoryCommands();
}

bool Main::_Info_Action() {
  // Downloads have no details; nothing selected, nothing to show. Neither beeps.
  if (Tabs::isDownloads(Tabs::Active())) return false;
  const int row = BookmarkList->listIndex();
  if (row >= 0) Editmark(BookmarkList->cellTag(row, 0).toString());
  return false;
}

}  // namespace zol
