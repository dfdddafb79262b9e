/*
 * Builds the application's menu bar from tables of entries, one menu for each step of the
 * constructor. newMenu adds a top-level menu to the bar, and addItems turns each table row into an
 * action named after the row. Choosing an action passes that name to MenuHandlers::dispatch, so
 * the name alone ties an item to its handler. The same names let item and menu find what was
 * built.
 */
#include "ui/chrome/MUBookmark.h"

#include "ui/chrome/MenuHandlers.h"

#include <QAction>
#include <QMenu>

namespace zol {

namespace {
// Selects the action's menu role. On macOS Qt uses the role to move About, Quit and Preferences
// items into the application menu.
enum class Kind { Item, AppleItem, Quit, Prefs };

struct Entry {
  // Both the action's object name and the key its handler is looked up by, so a rename here must
  // be matched where the handler is registered.
  const char* name;
  Kind kind;
  // A text of "-" makes a separator, which dispatches nothing.
  const char* text;
  const char* shortcut;  // nullptr: left unset
};

QAction::MenuRole roleOf(Kind kind) {
  switch (kind) {
    case Kind::AppleItem: return QAction::AboutRole;
    case Kind::Quit: return QAction::QuitRole;
    case Kind::Prefs: return QAction::PreferencesRole;
    case Kind::Item: break;
  }
  // Set explicitly because Qt's default role guesses from the text on macOS and could move an
  // ordinary item out of its menu.
  return QAction::NoRole;
}

QMenu* newMenu(QMenuBar* bar, const char* name, const char* text) {
  QMenu* m = bar->addMenu(QString::fromUtf8(text));
  m->setObjectName(name);
  // The menu's action shares its name, which is why item skips actions that own a menu.
  m->menuAction()->setObjectName(name);
  return m;
}

void addItems(QMenu* menu, std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) {
    const QString text = QString::fromUtf8(e.text);
    QAction* a = nullptr;
    if (text == "-") {
      a = menu->addSeparator();
    } else {
      a = menu->addAction(text);
      const QString name = QString::fromLatin1(e.name);
      // The lambda keeps its own copy of the name, and with the action as context the connection
      // ends when the action is deleted.
      QObject::connect(a, &QAction::triggered, a, [name] { MenuHandlers::dispatch(name); });
    }
    a->setObjectName(e.name);
    a->setMenuRole(roleOf(e.kind));
    if (e.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
  }
}
}  // namespace

MUBookmark::MUBookmark() {
  setObjectName("MUBookmark");
  Untitled0();
  Untitled1();
  Untitled2();
  Untitled3();
  Untitled4();
}

void MUBookmark::Untitled0() {
  QMenu* file = newMenu(this, "FileMenu", "&File");
  addItems(file, {{"FileAbout", Kind::AppleItem, "About Tarnquill", ""},
                  {"UntitledItem", Kind::AppleItem, "-", nullptr},
                  {"BookmarksNewCategory", Kind::Item, "New Category\u2026", "Ctrl+Shift+N"},
                  {"FileNewBookmark", Kind::Item, "Add Bookmark", "Ctrl+N"},
                  {"UntitledItem", Kind::Item, "-", nullptr}});
  // Made between the two addItems calls because each appends at the end: the submenu lands after
  // the second separator and before Backup.
  QMenu* exporting = file->addMenu("Export Bookmarks");
  exporting->setObjectName("BookmarksExportBookmarks");
  exporting->menuAction()->setObjectName("BookmarksExportBookmarks");
  addItems(exporting, {{"ExportBookmarksAsHTML", Kind::Item, "As HTML", ""},
                       {"ExportBookmarksAsCommaDelimited", Kind::Item, "As Text File", ""}});
  addItems(file, {{"FileBackup", Kind::Item, "Backup", ""},
                  {"FileClose", Kind::Item, "Close", "Ctrl+W"},
                  {"FileAppkFileQuit", Kind::Quit, "Quit", "Ctrl+Q"}});
}

void MUBookmark::Untitled1() {
  QMenu* edit = newMenu(this, "EditMenu", "&Edit");
  addItems(edit, {{"EditUndo", Kind::Item, "&Undo", "Ctrl+Z"},
                  {"UntitledMenu1", Kind::Item, "-", nullptr},
                  {"EditCut", Kind::Item, "Cu&t", "Ctrl+X"},
                  {"EditCopy", Kind::Item, "&Copy", "Ctrl+C"},
                  {"EditPaste", Kind::Item, "&Paste", "Ctrl+V"},
                  {"EditClear", Kind::Item, "Clear", ""},
                  {"UntitledMenu0", Kind::Item, "-", nullptr},
                  {"EditSelectAll", Kind::Item, "Select &All", "Ctrl+A"},
                  {"EditSettings", Kind::Prefs, "Preferences", ""}});
}

void MUBookmark::Untitled2() {
  QMenu* list = newMenu(this, "BookmarksMenu", "&Listbox");
  addItems(list, {{"ViewOptions", Kind::Item, "Show Columns\u2026", "Ctrl+J"},
                  {"Info", Kind::Item, "Get Info\u2026", "Ctrl+I"},
                  {"UntitledSeparator", Kind::Item, "-", nullptr},
                  {"BookmarksDelete", Kind::Item, "Delete", "Ctrl+Backspace"},
                  {"BookmarksDeleteAll", Kind::Item, "Delete All", "Ctrl+Shift+Backspace"}});
}

void MUBookmark::Untitled3() {
  QMenu* window = newMenu(this, "WindowsMenu", "Window");
  addItems(window, {{"WindowMinimizy", Kind::Item, "Minimize", "Ctrl+M"},
                    {"WindowZoom", Kind::Item, "Zoom", ""},
                    {"UntitledSeparator0", Kind::Item, "-", nullptr},
                    {"WindowBookmarks", Kind::Item, "Bookmarks", "Ctrl+1"},
                    {"WindowDownloads", Kind::Item, "Downloads", "Ctrl+2"}});
}

void MUBookmark::Untitled4() {
  QMenu* help = newMenu(this, "HelpMenu", "&Help");
  addItems(help, {{"HelpZolvaneForums", Kind::Item, "Zolvane Forum", ""},
                  {"keys", Kind::Item, "Icon Legends", ""}});
}

// Searches nested menus too. BookmarksExportBookmarks names a submenu, so it gives null here and
// is found by menu instead.
QAction* MUBookmark::item(const QString& name) const {
  const QList<QAction*> all = findChildren<QAction*>();
  for (QAction* a : all) {
    if (a->objectName() == name && !a->menu()) return a;
  }
  return nullptr;
}

QMenu* MUBookmark::menu(const QString& name) const { return findChild<QMenu*>(name); }

}  // namespace zol
