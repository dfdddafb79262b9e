// The main window's keys, its list's presses, info icon and double-click, and its own menu
// commands.
#include "ui/main/Main.h"

#include "app/Additions.h"
#include "app/Dataflow.h"
#include "prefs/Cache.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/MenuHandlers.h"
#include "ui/chrome/NewMenu.h"
#include "ui/dialogs/Bookmark.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/dialogs/Columns.h"
#include "ui/details/Details.h"
#include "ui/main/Tabs.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <optional>

namespace zol {

namespace {

// The keys that open the focused list's contextual menu, as a right-click on its row does.
bool isMenuKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
  return (key.key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
         (key.key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

// The keys of Listbox > Delete and Delete All. The items have no command of their own: on a
// list the keys are the list's, and choosing an item from the menu does nothing.
bool isListDeleteKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
  return key.key() == Qt::Key_Backspace &&
         (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier));
}

// Where a key opens a list's menu, in its viewport: the first selected row, on which the menu's
// commands act, brought into view. Without a selection the current row becomes it first, as a
// right-click on a row outside the selection makes it, so that the commands act on the row the
// menu opens at. A list without either (an empty one) gets no menu, as a right-click beside its
// rows gets none.
std::optional<QPoint> menuKeyPoint(ListBox* list) {
  int row = list->listIndex();
  if (row < 0 && list->currentIndex().isValid()) {
    row = list->currentIndex().row();
    if (row < list->rowCount()) list->setListIndex(row);
  }
  if (row < 0 || row >= list->rowCount()) return std::nullopt;
  list->scrollTo(list->store().index(row, 0));
  return list->rowRect(row).center();
}

}  // namespace

void Main::CreateInput() {
  BookmarkList->installEventFilter(this);
  BookmarkList->viewport()->installEventFilter(this);
  CategoryList->installEventFilter(this);
  connect(BookmarkList, &QAbstractItemView::doubleClicked, this, [this] { Bookmarks_DoubleClick(); });
  // The contextual click is the list's press; no context-menu event follows it.
  BookmarkList->setContextMenuPolicy(Qt::PreventContextMenu);
  Subcontext_Open();
  Context_Open();
  connect(Context, &NewMenu::Action, this, &Main::Context_Action);
  CategoryList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(CategoryList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (const int row = CategoryList->rowAt(pos); row >= 0) {
      Categories_CellClick(row, CategoryList->viewport()->mapToGlobal(pos));
    }
  });
  MenuHandlers::registerWindow(this, "BookmarksNewCategory", [this] { return _BookmarksNewCategory_Action(); });
  // Window > Bookmarks (Ctrl+1) and Window > Downloads (Ctrl+2) switch the view, as a click on
  // the view's tab does.
  MenuHandlers::registerWindow(this, "WindowBookmarks", [] { return _WindowView_Action("Bookmarks"); });
  MenuHandlers::registerWindow(this, "WindowDownloads", [] { return _WindowView_Action("Downloads"); });
  MenuHandlers::registerWindow(this, "FileNewBookmark", [this] { return _FileNewBookmark_Action(); });
  MenuHandlers::registerWindow(this, "ViewOptions", [this] { return _ViewOptions_Action(); });
}

// The selected category goes at once, with its table, and asks nothing.
void Main::Categories_Delete() {
  const int row = CategoryList->listIndex();
  if (row >= 0) Dataflow::DeleteTable(CategoryList->cellTag(row, 1).toString());
}

bool Main::_WindowView_Action(const QString& view) {
  // The view in front stays as it is, like its selected tab.
  if (Tabs::Active().compare(view, Qt::CaseInsensitive) != 0) Tabs::Swap(view);
  return true;
}

bool Main::eventFilter(QObject* watched, QEvent* event) {
  // The first column takes half the main list's visible width, read once the viewport has taken
  // its new size; the last column takes the rest.
  if (watched == BookmarkList->viewport() && event->type() == QEvent::Resize) {
    BookmarkList->setColumnWidth(0, BookmarkList->viewport()->width() / 2);
  }
  const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  const bool mouse = press || event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease;
  if (watched == BookmarkList->viewport() && mouse && infoPressed_ &&
      InfoPressHolds(*static_cast<QMouseEvent*>(event))) {
    return true;
  }
  if (watched == BookmarkList->viewport() && press) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool contextual = mouse->button() == Qt::RightButton;
    if ((mouse->button() == Qt::LeftButton || contextual) &&
        Bookmarks_MouseDown(mouse->position().toPoint(), contextual)) {
      return true;
    }
    // The list's own press would select afresh what the contextual click has just chosen,
    // or clear the selection below the last row.
    if (contextual) return true;
  }
  if (watched == BookmarkList->viewport() && event->type() == QEvent::MouseButtonRelease && infoPressed_) {
    infoPressed_ = false;
    Bookmarks_MouseUp(static_cast<QMouseEvent*>(event)->position().toPoint());
    return true;
  }
  const bool aList = watched == BookmarkList || watched == CategoryList;
  // Taken here, the key goes on to the list as a key press instead of to the menu item.
  if (aList && event->type() == QEvent::ShortcutOverride && isListDeleteKey(*static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  // The window system may follow the Menu key with a context-menu event of its own; the key
  // alone opens the menu, once.
  if (aList && event->type() == QEvent::ContextMenu &&
      static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
    return true;
  }
  if (watched == Canvas23 && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) gearPointer_ = mouse->globalPosition().toPoint();
  }
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == BookmarkList) return Bookmarks_KeyDown(*key);
    if (watched == CategoryList && isMenuKey(*key)) {
      Categories_MenuKey();
      return true;
    }
    const bool erase = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
    if (watched == CategoryList && erase && key->modifiers().testFlag(Qt::ControlModifier)) {
      Categories_Delete();
      return true;
    }
  }
  return UnifiedWindow::eventFilter(watched, event);
}

bool Main::Bookmarks_KeyDown(const QKeyEvent& key) {
  // Tab still moves the focus on to the next control.
  if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) return false;
  if (isMenuKey(key)) {
    Bookmarks_MenuKey();
    return true;
  }
  const int row = BookmarkList->listIndex();
  switch (key.key()) {
    case Qt::Key_Up:
      if (row > 0) BookmarkList->setListIndex(row - 1);
      break;
    case Qt::Key_Down:
      if (row != BookmarkList->rowCount() - 1) BookmarkList->setListIndex(row + 1);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (row >= 0 && Tabs::isBookmarks(Tabs::Active())) Editmark(BookmarkList->cellTag(row, 0).toString());
      break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      // Many keyboards' delete key is the backspace; the key named Delete does the same.
      if (!(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) Dataflow::DeleteMark(-1);
      break;
    default:
      break;
  }
  // Every other key is swallowed: the list's own keys (letters, pages, select all) do nothing.
  return true;
}

// The list's menu, by a key, at the row its commands act on; 10 pixels above that row's middle
// as above the pointer of a right-click there.
void Main::Bookmarks_MenuKey() {
  const std::optional<QPoint> row = menuKeyPoint(BookmarkList);
  if (!row) return;
  const QPoint at = BookmarkList->viewport()->mapTo(content(), *row);
  Context->Show(at.x(), at.y() - 10);
}

// The category menu, by a key, at the selected category as a right-click there shows it.
void Main::Categories_MenuKey() {
  const std::optional<QPoint> row = menuKeyPoint(CategoryList);
  if (!row) return;
  const QPoint at = CategoryList->viewport()->mapTo(content(), *row);
  Gear->Show(at.x(), at.y() - 5);
}

void Main::Bookmarks_DoubleClick() {
  if (Tabs::isDownloads(Tabs::Active())) return;
  QString address;
  if (SelectedAddress(address)) Launch(address);
}

// A press in a row's info-icon zone is kept for the release, which opens the row under it.
// A contextual click on a row pops up the list's menu, 10 pixels above the pointer, over the
// rows shown selected: a row outside the selection becomes the selection first, so that no
// command acts on a row the pointer is not on; a row inside it keeps the selection.
bool Main::Bookmarks_MouseDown(const QPoint& at, bool contextual) {
  const int row = BookmarkList->indexAt(at).isValid() ? BookmarkList->indexAt(at).row() : -1;
  // The zone is measured in the list's own coordinates, scroll bar included.
  const int x = BookmarkList->viewport()->mapTo(BookmarkList, at).x();
  const int width = BookmarkList->width();
  if (row >= 0 && x >= width - 32 && x < width - 18 && Cache::HeldBoolean(Cache::Showlinks(), "QVShowHotzoneLinks")) {
    Hotzone = row;
    infoPressed_ = true;
    // A contextual click on the icon is a press of it too: its own button's release opens the row.
    infoButton_ = contextual ? Qt::RightButton : Qt::LeftButton;
    BookmarkList->viewport()->update();
    return true;
  }
  if (contextual && row >= 0) {
    if (!BookmarkList->isRowSelected(row))
      BookmarkList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QPoint pointer = BookmarkList->viewport()->mapTo(content(), at);
    Context->Show(pointer.x(), pointer.y() - 10);
  }
  return false;
}

// From a press on an info icon to its release the list sees nothing of the mouse: a move of a
// pixel or two would drag a selection from the row clicked before. A release that never came
// (the press's button is up again) lets the next event through, so no click is lost.
bool Main::InfoPressHolds(const QMouseEvent& mouse) {
  switch (mouse.type()) {
    case QEvent::MouseMove:
      if (mouse.buttons() & infoButton_) return true;
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      // Another button pressed while the icon is held changes nothing either.
      if (mouse.button() != infoButton_ && (mouse.buttons() & infoButton_)) return true;
      break;
    case QEvent::MouseButtonRelease:
      return mouse.button() != infoButton_;
    default:
      break;
  }
  infoPressed_ = false;
  return false;
}

void Main::Bookmarks_MouseUp(const QPoint& at) {
  const QModelIndex under = BookmarkList->indexAt(at);
  if (under.isValid()) {
    // The row opened is the selection alone: a selection kept from before would go with it at
    // the next Delete, unseen behind the details window.
    BookmarkList->setCurrentRow(under.row(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else if (const int current = BookmarkList->listIndex(); current >= 0) {
    // Released beside the rows, only the current row (the first selected) is deselected.
    BookmarkList->setRowSelected(current, false);
  }
  BookmarkList->setFocus();
  if (under.isValid() && BookmarkList->listIndex() >= 0) Editmark(BookmarkList->cellTag(under.row(), 0).toString());
}

// The record comes from the category whose rows the list shows.
void Main::Editmark(const QString& handle) {
  if (Nowcatz < 0 || Nowcatz >= CategoryList->rowCount()) return;
  Details::LoadMark(CategoryList->cellTag(Nowcatz, 1).toString(), handle);
}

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
