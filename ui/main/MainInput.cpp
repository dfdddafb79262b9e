// The main window's keys, its list's info icon and double-click, and its own menu commands.
#include "ui/main/Main.h"

#include "app/Additions.h"
#include "app/Dataflow.h"
#include "platform/Browser.h"
#include "prefs/Cache.h"
#include "ui/chrome/MenuHandlers.h"
#include "ui/dialogs/Bookmark.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/dialogs/Columns.h"
#include "ui/details/Details.h"
#include "ui/main/Tabs.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace zol {

void Main::CreateInput() {
  Bookmarks->installEventFilter(this);
  Bookmarks->viewport()->installEventFilter(this);
  Categories->installEventFilter(this);
  connect(Bookmarks, &QTreeWidget::itemDoubleClicked, this, [this] { Bookmarks_DoubleClick(); });
  Categories->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Categories, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    QTreeWidgetItem* item = Categories->itemAt(pos);
    if (item) Categories_CellClick(Categories->indexOfTopLevelItem(item), Categories->viewport()->mapToGlobal(pos));
  });
  MenuHandlers::registerWindow(this, "BookmarksNewCategory", [this] { return _BookmarksNewCategory_Action(); });
  // Window > Bookmarks (Ctrl+1) and Window > Downloads (Ctrl+2) switch the view, as a click on
  // the view's tab does.
  MenuHandlers::registerWindow(this, "WindowBookmarks", [] { return _WindowView_Action("Bookmarks"); });
  MenuHandlers::registerWindow(this, "WindowDownloads", [] { return _WindowView_Action("Downloads"); });
  MenuHandlers::registerWindow(this, "FileNewBookmark", [this] { return _FileNewBookmark_Action(); });
  MenuHandlers::registerWindow(this, "ViewOptions", [this] { return _ViewOptions_Action(); });
}

bool Main::_WindowView_Action(const QString& view) {
  // The view in front stays as it is, like its selected tab.
  if (Tabs::Active.compare(view, Qt::CaseInsensitive) != 0) Tabs::Swap(view);
  return true;
}

bool Main::eventFilter(QObject* watched, QEvent* event) {
  // The first column takes half the main list's width.
  if (watched == Bookmarks && event->type() == QEvent::Resize) {
    Bookmarks->setColumnWidth(0, Bookmarks->viewport()->width() / 2);
  }
  if (watched == Bookmarks->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::LeftButton && Bookmarks_MouseDown(press->position().toPoint())) return true;
  }
  if (watched == Bookmarks->viewport() && event->type() == QEvent::MouseButtonRelease && infoPressed_) {
    infoPressed_ = false;
    Bookmarks_MouseUp(static_cast<QMouseEvent*>(event)->position().toPoint());
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == Bookmarks && enter && Tabs::isBookmarks(Tabs::Active)) {
      const int row = Bookmarks->listIndex();
      if (row >= 0) Editmark(Bookmarks->cellTag(row, 0).toString());
      return true;
    }
    const bool erase = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
    if (watched == Bookmarks && erase && key->modifiers() == Qt::NoModifier) {
      Dataflow::DeleteMark(-1);
      return true;
    }
    if (watched == Categories && erase && key->modifiers().testFlag(Qt::ControlModifier)) {
      const int row = Categories->listIndex();
      if (row >= 0) Dataflow::DeleteTable(Categories->cellTag(row, 1).toString());
      return true;
    }
  }
  return UnifiedWindow::eventFilter(watched, event);
}

void Main::Bookmarks_DoubleClick() {
  if (Tabs::isDownloads(Tabs::Active)) return;
  const int row = Bookmarks->listIndex();
  if (row < 0 || !Dataflow::MaxDB) return;
  const QString table = Categories->cellTag(Categories->listIndex(), 1).toString();
  auto found = Dataflow::RecordsByHandle(table, Bookmarks->cellTag(row, 0).toString());
  Dataflow::DBRecord = found ? *found : RecordSet();
  if (Dataflow::DBRecord.eof()) return;
  QString address = Dataflow::DBRecord.field("fAddress").toString();
  if (!address.contains("://")) address.prepend("http://");
  platform::OpenURL(address);
}

// A press in a row's info-icon zone is kept for the release, which opens the row under it.
bool Main::Bookmarks_MouseDown(const QPoint& at) {
  const int row = Bookmarks->indexAt(at).isValid() ? Bookmarks->indexAt(at).row() : -1;
  // The zone is measured in the list's own coordinates, scroll bar included.
  const int x = Bookmarks->viewport()->mapTo(Bookmarks, at).x();
  const int width = Bookmarks->width();
  if (row < 0 || x < width - 32 || x >= width - 18) return false;
  if (!Cache::HeldBoolean(Cache::Showlinks, "QVShowHotzoneLinks")) return false;
  Hotzone = row;
  infoPressed_ = true;
  Bookmarks->viewport()->update();
  return true;
}

void Main::Bookmarks_MouseUp(const QPoint& at) {
  // Only the current row is deselected; other selected rows stay.
  if (QTreeWidgetItem* current = Bookmarks->currentItem()) current->setSelected(false);
  const QModelIndex under = Bookmarks->indexAt(at);
  if (under.isValid()) {
    Bookmarks->setCurrentItem(Bookmarks->topLevelItem(under.row()), 0,
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  Bookmarks->setFocus();
  if (under.isValid() && Bookmarks->listIndex() >= 0) Editmark(Bookmarks->cellTag(under.row(), 0).toString());
}

void Main::Editmark(const QString& handle) { Details::LoadMark(selectedTable(), handle); }

bool Main::_BookmarksNewCategory_Action() {
  Catwindow::get().ShowAnd("Enter new category name:", "Add", "Blank", "Untitled",
                           Additions::DrawPNG("Folder Standard.png"));
  return false;
}

bool Main::_FileNewBookmark_Action() {
  Bookmark::get().ShowWithin(this);
  return false;
}

bool Main::_ViewOptions_Action() {
  Columns::get().ShowWithin(this);
  return false;
}

}  // namespace zol
