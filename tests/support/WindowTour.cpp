// Opens every window of the program in turn, as it shows with a few bookmarks and downloads,
// and takes its picture: the window pictures and the walks over every window share it.
//
// A new window is one line in kWindows: its file name and how to open it.

#include "tests/support/WindowTour.h"

#include "app/Additions.h"
#include "app/Dataflow.h"
#include "app/Objects.h"
#include "prefs/Cache.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/ChromeKinds.h"
#include "ui/chrome/Iconbox.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/PagePanel.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/Swatch.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/TabPanel.h"
#include "ui/chrome/Tablet.h"
#include "ui/chrome/Undertab.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/details/Details.h"
#include "ui/details/Showcase.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/Bookmark.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/dialogs/Collections.h"
#include "ui/dialogs/Columns.h"
#include "ui/dialogs/Legends.h"
#include "ui/dialogs/Messenger.h"
#include "ui/dialogs/Permission.h"
#include "ui/dialogs/Processing.h"
#include "ui/dialogs/Service.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/CacheBinding.h"
#include "ui/prefs/CookieSheet.h"
#include "ui/prefs/Help.h"
#include "ui/prefs/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace zol::test {

namespace {

// One callback shared by the whole tour: setWindowVisit assigns through the returned reference and
// visit() reads it. Being a local static, it is made empty at the first call, so no order of
// static initialisation matters.
WindowVisit& visitor() {
  static WindowVisit visit;
  return visit;
}

// The window before its picture is taken, to whoever walks the windows.
void visit(QWidget& window) {
  // Calling an empty std::function throws, so the test lets the tour run with no visitor set, as
  // the picture writer does.
  if (visitor()) visitor()(window);
}

// Shows the window, lets it lay itself out, takes its picture and puts it away again.
QImage grabbed(QWidget& window) {
  window.show();
  spinUntil([&] { return window.isVisible(); });
  // Being visible does not mean laid out or painted: events still queued from the show are
  // delivered here, so that the visitor and the picture meet a settled window.
  QCoreApplication::processEvents();
  // The visit comes before the grab, so whatever the visitor changes in the window is in the
  // picture too.
  visit(window);
  const QImage picture = window.grab().toImage();
  // A dialog run by exec() holds its caller in a loop of its own. reject() ends that loop with the
  // answer for "cancelled", which is what lets the open() of grabbedModal return. Other windows
  // are only hidden, for the next stop to show again.
  if (auto* dialog = qobject_cast<QDialog*>(&window)) {
    dialog->reject();
  } else {
    window.hide();
  }
  return picture;
}

// Finds the dialog that blocks the program just now. Dialogs that were put away may still be among
// the top-level widgets, hence the test for visible as well as modal. Null when none is up yet,
// which grabbedModal takes as a reason to ask again.
QDialog* openModal() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(w);
    if (dialog && dialog->isVisible() && dialog->isModal()) return dialog;
  }
  return nullptr;
}

// Runs what opens a modal window and takes the window's picture while it waits.
// The preferences window on one of its sections.
QImage settingsSection(const QString& section) {
  // The section is chosen on each call because the preferences window is one shared object and
  // still stands where the stop before left it.
  input::clickControl(&Settings::get(), section);
  return grabbed(Settings::get());
}

// The preferences window on a page of one of a section's page or tab panels.
QImage settingsPage(const QString& section, const char* panel, int page) {
  input::clickControl(&Settings::get(), section);
  // Nothing here turns the panel back afterwards, so in kWindows the stop for a plain section
  // comes before the stops for its pages.
  if (auto* pages = findControl<PagePanel>(&Settings::get(), QString::fromLatin1(panel))) pages->setValue(page);
  return grabbed(Settings::get());
}

// The Sections section with the pop-up menu turned to another kind of list.
QImage sectionsFor(int item) {
  Settings& settings = Settings::get();
  input::clickControl(&settings, "ToolSections");
  auto* menu = findControl<QComboBox>(&settings, "PopupMenu38");
  if (menu) menu->setCurrentIndex(item);
  QImage picture = grabbed(settings);
  // Back to the first kind of list, since the later stops use the same window and menu.
  if (menu) menu->setCurrentIndex(0);
  return picture;
}

// Takes the picture of a dialog whose opening call does not return while the dialog is up. The
// timer fires inside the dialog's own event loop, finds the dialog through openModal() and has
// grabbed() picture and reject it; then open() returns and the picture is ready. The picture stays
// null when no dialog was found.
QImage grabbedModal(const std::function<void()>& open) {
  QImage picture;
  int polls = 0;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QDialog* dialog = openModal();
    if (dialog) {
      // Stopped before grabbed(), which processes events itself: a poll still running could fire
      // there and start on the same dialog a second time.
      poll.stop();
      picture = grabbed(*dialog);
    } else if (++polls > 1000) {
      poll.stop();  // nothing came; what opened it returns on its own or never waited
    }
  });
  // The timer has to run before open() is called, because nothing after that call is reached until
  // the dialog has gone.
  poll.start();
  open();
  return picture;
}

// A sheet as it stands on its window: the window's picture with the sheet's drawn over it.
QImage onItsWindow(QWidget& sheet) {
  // A sheet without a parent widget has no window to stand on; its own picture is returned then.
  // The sheet is left showing in every case, and closing it is up to the caller.
  QWidget* parent = sheet.parentWidget() ? sheet.parentWidget()->window() : nullptr;
  sheet.show();
  spinUntil([&] { return sheet.isVisible(); });
  QCoreApplication::processEvents();
  visit(sheet);
  QImage picture = parent ? parent->grab().toImage() : QImage();
  const QImage body = sheet.grab().toImage();
  // Covers both a missing parent and an empty grab of it, and comes before the painter, which
  // cannot draw on a null image.
  if (picture.isNull()) return body;
  QPainter p(&picture);
  // The sheet's corner is taken to screen coordinates and back into those of the parent window: a
  // sheet at (300, 200) over a window at (100, 50) is drawn at (200, 150).
  p.drawImage(parent->mapFromGlobal(sheet.mapToGlobal(QPoint())), body);
  return picture;
}

// Like grabbedModal, for a message that stands on a window: Ask() waits for its answer, so the
// timer takes the picture in the meantime. Closing the sheet ends the wait, and the answer is not
// used.
QImage messageOnItsWindow() {
  QImage picture;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* sheet = qobject_cast<zol::QWindow*>(QApplication::activeModalWidget());
    if (!sheet || !sheet->isVisible()) return;
    // Stopped first because onItsWindow processes events, in which another poll could come round.
    poll.stop();
    picture = onItsWindow(*sheet);
    sheet->close();
  });
  poll.start();
  Messenger::Ask("Overwrite");
  return picture;
}

// No timer is needed here: showWithin() returns while the sheet is up, so the address can be
// written and the picture taken in plain order.
QImage processingOnItsWindow() {
  Processing::showWithin();
  Processing::get().Write("http://www.example.com/downloads/archive.tar.gz");
  const QImage picture = onItsWindow(Processing::get());
  Processing::closeSheet();
  return picture;
}

// The sheet is not opened by a request for a password; onItsWindow shows it, with made-up entries
// in its two fields.
QImage permissionOnItsWindow() {
  Permission& sheet = Permission::get();
  sheet.EditField1->setText("alice");
  sheet.EditField2->setText("secret");
  const QImage picture = onItsWindow(sheet);
  sheet.close();
  return picture;
}

// The new-entry sheet as it opens in a view, with "Auto retrieval" on or off.
QImage newEntryOnMain(const QString& view, bool retrieval) {
  Tabs::Swap(view);
  // The switch is set before the sheet opens, so that the sheet comes up in the state the stop
  // asks for.
  Main::get().Dryswitch->setValue(retrieval);
  Bookmark& sheet = Bookmark::get();
  sheet.ShowWithin(&Main::get());
  sheet.EditField1->setText("http://www.example.com/");
  const QImage picture = onItsWindow(sheet);
  sheet.close();
  // On again whatever the stop had asked for, because the main window is shared with the stops
  // that follow.
  Main::get().Dryswitch->setValue(true);
  return picture;
}

// The view is swapped first, as the stop before may have left the main window on the downloads.
QImage columnsOnMain() {
  Tabs::Swap("Bookmarks");
  Columns::get().ShowWithin(&Main::get());
  const QImage picture = onItsWindow(Columns::get());
  Columns::get().close();
  return picture;
}

QImage collectionsOnSettings() {
  Settings& settings = Settings::get();
  // The window has to be up before its sheet, which is drawn over it. onItsWindow puts neither
  // away, so both are closed by hand at the end.
  settings.show();
  std::vector<Settings::BrowserCollection> found;
  for (const char* title : {"Bookmarks Bar", "Bookmarks Menu", "News", "Reading", "Work", "Travel"}) {
    found.push_back({title, true, {}});
  }
  settings.ListCollections(found);
  // Rows count from 0: with the titles in the order given above, "News" loses its check mark and
  // "Reading" is the row selected, so the picture shows both states of a row.
  Collections::get().Collist->setCellCheck(2, 0, false);
  Collections::get().Collist->setListIndex(3);
  const QImage picture = onItsWindow(Collections::get());
  Collections::get().close();
  settings.hide();
  return picture;
}

QImage cookiezOnSettings() {
  Settings& settings = Settings::get();
  settings.show();
  // The section comes first, since the button clicked next is on it and clickShown wants it
  // showing.
  input::clickControl(&settings, "ToolNetwork");
  input::clickShown(&settings, "BevelButton24");
  const QImage picture = onItsWindow(Cookiez::get());
  Cookiez::get().close();
  settings.hide();
  return picture;
}

// The details window on one of its tabs, filled from the first bookmark of "Reading".
QImage detailsOn(int tab) {
  Tabs::Swap("Bookmarks");
  // The handle is worked out from the address just as addWindowFixture does it. The two addresses
  // must stay equal to the letter, or the update below matches no record.
  const QString handle = QString::number(qHash(QStringLiteral("http://example.com/")));
  // The values fill the question marks in order, the handle last. They are fixed, dates included,
  // so that the picture does not change from one run to the next, and they are stored before
  // LoadMark reads the record.
  Dataflow::MaxDB()->execute(
      "UPDATE Table_1 SET fKeywords = ?, fDescription = ?, fServer = ?, fPowered = ?, fDomain = ?, fIPAddress = ?,"
      " fProcessed = 1, fCustomIcon = 0, fCreated = ?, fModified = ?, fNote = ? WHERE fHandle = ?",
      {"example, domain, illustration, documents", "This domain is for use in illustrative examples in documents.",
       "ECS (nyb/1D2E)", "Express", "example.com", "93.184.216.34", "2007-09-30 14:05:00", "2008-01-02 03:04:05", "",
       handle});
  Details::LoadMark("Table_1", handle);
  Details& w = Details::get();
  w.TabPanel1->setValue(tab);
  // This text goes straight into the field after the record is loaded, so the picture needs no
  // lookup over the network.
  if (tab == 2) {
    w.EditField4->setPlainText("Domain Name: EXAMPLE.COM\nRegistry Domain ID: 2336799_DOMAIN_COM-VRSN\n"
                               "Updated Date: 2024-08-14T07:01:34Z\nCreation Date: 1995-08-14T04:00:00Z\n");
  }
  if (tab == 4) {
    // Only the first pair names its type: the list's type is deduced from it and the others are
    // converted. Each name makes a new row, and its value then goes into column 1 of that last
    // row.
    for (const auto& [name, value] : {std::pair{"session", "8f2c1a"}, {"theme", "dark"}, {"lang", "en"}}) {
      w.ListBox1->addRow(name);
      w.ListBox1->setCell(w.ListBox1->lastIndex(), 1, value);
    }
    w.StaticText68->setText("Total of ALL Safari Cookies: 212");
  }
  return grabbed(w);
}

// The icon chooser on the details window, the bundled collection installed, one icon chosen.
QImage showcaseOnDetails() {
  // Installed before the chooser opens, so that it has icons to show.
  Cache::ExpandIcons(nullptr, nullptr);
  Tabs::Swap("Bookmarks");
  Details::LoadMark("Table_1", QString::number(qHash(QStringLiteral("http://example.com/"))));
  Details& w = Details::get();
  w.show();
  w.TabPanel1->setValue(5);
  // The button sits on a tab, which must be in front before a click can reach it.
  input::showTabsOf(w.BevelButton2);
  // Skipped when it is checked already, so that the click cannot undo it.
  if (!w.UseFavicon->isChecked()) input::click(w.UseFavicon);
  input::click(w.BevelButton2);
  Showcase& sheet = Showcase::get();
  // Without a cell at that place the chooser is pictured with nothing chosen.
  if (Squarel* cell = sheet.Cell(7)) sheet.Choose(cell, 100, true);
  const QImage picture = onItsWindow(sheet);
  sheet.close();
  w.hide();
  return picture;
}

// The small controls side by side on a plain window, the tabs in both tab colours.
QImage controls() {
  // The window lives only in this function and goes with it, so it does not pass through grabbed()
  // and has to call visit() itself.
  QWidget window;
  window.setObjectName("Controls");
  window.setAutoFillBackground(true);
  QPalette grey = window.palette();
  grey.setColor(QPalette::Window, QColor(0x9B9B9B));
  window.setPalette(grey);
  WindowBuilder build(&window, {420, 120}, chromeKinds());
  // The tabs start at 3 and are 18 high, so they end at 21, where the strip under them begins. The
  // two switches fill the right end: 330 + 45 = 375, and 375 + 45 = 420, the window's width.
  build.add({
      {.name = "RoundBKG", .kind = "Undertab", .place = {0, 21, 420, 22}, .fill = QColor(0x5D5D5D)},
      {.name = "Tabbed", .index = 1, .kind = "Tablet", .place = {10, 3, 100, 18}},
      {.name = "Tabbed", .index = 2, .kind = "Tablet", .place = {110, 3, 100, 18}},
      {.name = "Dryswitch", .kind = "Switchex", .place = {330, 0, 45, 19}, .accessible = "Auto retrieval"},
      {.name = "Dryswitch2", .kind = "Switchex", .place = {375, 0, 45, 19}, .accessible = "Off"},
      {.name = "Revertlet1", .kind = "Revertlet", .place = {10, 60, 14, 14}},
      {.name = "Lock1", .kind = "Lock", .place = {34, 60, 12, 13}},
      {.name = "Note1", .kind = "Note", .place = {56, 58, 18, 18}},
      {.name = "Swatch1", .kind = "Swatch", .place = {84, 56, 40, 22}},
      {.name = "Iconbox1", .kind = "Iconbox", .place = {134, 56, 22, 22}},
      {.name = "TabLink", .kind = "PrefsLink", .place = {166, 60, 78, 13}, .text = QString::fromUtf8("Tab options\u2026"),
       .underline = true, .color = QColor(0x0000FF)},
  });
  build.control<Undertab>("RoundBKG")->setKolor(Cache::GetColor("QVActiveTabColor"));
  for (int i : {1, 2}) {
    auto* tab = build.control<Tablet>("Tabbed", i);
    tab->Text = i == 1 ? "BOOKMARKS" : "DOWNLOADS";
    tab->Icon = i == 1 ? Pictures::bookmark_icon() : Pictures::downloads_icon();
    tab->Selected = i == 1;
    tab->Assemble();
    // The second tab is placed by the first one's width, so the first must be assembled before it.
    // With a width of 100 it starts at 10 + 100 - 27 = 83 and lies 27 under the first one's right
    // end at 110.
    if (i == 2) tab->move(10 + build.control<Tablet>("Tabbed", 1)->Tabwidth - 27, 3);
  }
  // Of two siblings Qt draws the later one on top; the selected tab has to be raised to cover the
  // overlap.
  build.control<Tablet>("Tabbed", 1)->raise();
  build.control<Switchex>("Dryswitch")->setValue(true);
  build.control<Switchex>("Dryswitch2")->setValue(false);
  build.control<Swatch>("Swatch1")->setHue(QColor(0x555F70));
  build.control<Iconbox>("Iconbox1")->Icon()->setBackdrop(Objects::Default());
  window.show();
  QCoreApplication::processEvents();
  visit(window);
  return window.grab().toImage();
}

// The category menu as it pops up, with a line and a disabled item.
QImage popUpMenu() {
  NewMenu menu(&Main::get());
  menu.setTextSize(11);
  for (const char* t : {"New Category", "Rename Category", "-", "Delete Category"}) menu.Append(t);
  // Items count from 1 and the line counts as one, so 4 is "Delete Category".
  menu.setEnabled(4, false);
  QImage picture;
  const NewMenu::PopUp saved = NewMenu::popUp();
  // Stands in for the step that shows the menu and waits for a choice. popup() returns at once,
  // where exec() would wait for the user, so the menu can be grabbed and closed here; null says
  // that nothing was chosen.
  NewMenu::popUp() = [&](QMenu& shown, const QPoint& at, QAction*) -> QAction* {
    shown.popup(at);
    QCoreApplication::processEvents();
    picture = shown.grab().toImage();
    shown.close();
    return nullptr;
  };
  menu.Show(10, 300);
  // Must be put back before returning, because the replacement refers to the local picture.
  NewMenu::popUp() = saved;
  return picture;
}

// The stops in the order they are walked. Each opens its window only when its function is called,
// and as the windows are shared objects, a stop that depends on a view, section or tab sets it
// itself. The names must differ: the picture writer makes file names of them, and a second use
// would overwrite the first picture.
const WindowStop kWindows[] = {
    {"Main-Bookmarks", [] { Tabs::Swap("Bookmarks"); return grabbed(Main::get()); }},
    {"Main-Downloads", [] { Tabs::Swap("Downloads"); return grabbed(Main::get()); }},
    {"About", [] { return grabbed(About::get()); }},
    {"Legends", [] { return grabbed(Legends::get()); }},
    {"Service", [] { return grabbed(Service::get()); }},
    {"Settings", [] { return grabbed(Settings::get()); }},
    {"Settings-General", [] { return settingsSection("ToolGeneral"); }},
    {"Settings-Network", [] { return settingsSection("ToolNetwork"); }},
    {"Settings-Sections", [] { return settingsSection("ToolSections"); }},
    {"Settings-Appearance", [] { return settingsSection("ToolInterface"); }},
    {"Settings-Advanced", [] { return settingsSection("ToolAdvanced"); }},
    {"Settings-Initial", [] { return settingsSection("ToolInitial"); }},
    {"Settings-Initial-Speed", [] { return settingsPage("ToolInitial", "InitialPanel", 1); }},
    {"Settings-Initial-Import", [] { return settingsPage("ToolInitial", "InitialPanel", 2); }},
    {"Settings-General-Menus", [] { return settingsPage("ToolGeneral", "TabPanel2", 1); }},
    {"Settings-General-Hotkeys", [] { return settingsPage("ToolGeneral", "TabPanel2", 2); }},
    {"Settings-General-Defaults", [] { return settingsPage("ToolGeneral", "TabPanel2", 3); }},
    {"Settings-Appearance-1", [] { return settingsPage("ToolInterface", "pPanel1", 1); }},
    {"Settings-Appearance-2", [] { return settingsPage("ToolInterface", "pPanel1", 2); }},
    {"Settings-Appearance-3", [] { return settingsPage("ToolInterface", "pPanel1", 3); }},
    {"Settings-Appearance-4", [] { return settingsPage("ToolInterface", "pPanel1", 4); }},
    {"Settings-Appearance-5", [] { return settingsPage("ToolInterface", "pPanel1", 5); }},
    {"Settings-Appearance-6", [] { return settingsPage("ToolInterface", "pPanel1", 6); }},
    {"Settings-Appearance-7", [] { return settingsPage("ToolInterface", "pPanel1", 7); }},
    {"Settings-Network-Connections", [] { return settingsPage("ToolNetwork", "Connections", 1); }},
    {"Settings-Network-Cookies", [] { return settingsPage("ToolNetwork", "Connections", 2); }},
    {"Settings-Sections-Auto-Retrieval", [] { return settingsPage("ToolSections", "Booktabs", 1); }},
    {"Settings-Sections-Downloads", [] { return sectionsFor(1); }},
    {"Settings-About", [] { return settingsSection("ToolAbout"); }},
    {"Help", [] {
       Help::Explain(Help::concurrentTitle(), Help::concurrentBody());
       return grabbed(Help::get());
     }},
    {"Catwindow", [] {
       return grabbedModal([] {
         Catwindow::get().ShowAnd("Enter new category name:", "Add", "Blank", "Untitled",
                                Additions::DrawPNG("Folder Standard.png"));
       });
     }},
    {"Bookmark-Auto-On-Main", [] { return newEntryOnMain("Bookmarks", true); }},
    {"Bookmark-Manual-On-Main", [] { return newEntryOnMain("Bookmarks", false); }},
    {"Bookmark-Download-On-Main", [] { return newEntryOnMain("Downloads", true); }},
    {"Columns-On-Main", [] { return columnsOnMain(); }},
    {"Collections-On-Settings", [] { return collectionsOnSettings(); }},
    {"Cookiez-On-Settings", [] { return cookiezOnSettings(); }},
    {"Messages", [] { return grabbedModal([] { Messenger::Display("Dropped Nil"); }); }},
    {"Alert", [] { return grabbedModal([] { Additions::Alert("Error CURL22"); }); }},
    {"Messages-On-Main", [] { Tabs::Swap("Downloads"); return messageOnItsWindow(); }},
    {"Processing-On-Main", [] { Tabs::Swap("Bookmarks"); return processingOnItsWindow(); }},
    {"Permission-On-Main", [] { Tabs::Swap("Downloads"); return permissionOnItsWindow(); }},
    {"Details-General", [] { return detailsOn(0); }},
    {"Details-Website", [] { return detailsOn(1); }},
    {"Details-Domain", [] { return detailsOn(2); }},
    {"Details-Server", [] { return detailsOn(3); }},
    {"Details-Cookies", [] { return detailsOn(4); }},
    {"Details-Options", [] { return detailsOn(5); }},
    {"Details-Notes", [] { return detailsOn(6); }},
    {"Showcase-On-Details", [] { return showcaseOnDetails(); }},
    {"Controls", [] { return controls(); }},
    {"NewMenu", [] { return popUpMenu(); }},
};

}  // namespace

// The span only points at the array, which lasts as long as the program, so callers may keep it.
std::span<const WindowStop> windowStops() { return kWindows; }

// A few categories with bookmarks and downloads in them.
bool addWindowFixture() {
  // The table's name is joined into the statement because SQL takes no placeholder there; the
  // values are bound. The handle is the hash of the address, by which detailsOn and
  // showcaseOnDetails find the record again.
  const auto add = [](const QString& table, const QString& title, const QString& host, const QString& address) {
    return Dataflow::MaxDB()->execute(
        "INSERT INTO " + table + " (fTitle, fHostname, fAddress, fHandle) VALUES (?, ?, ?, ?)",
        {title, host, address, QString::number(qHash(address))});
  };
  Tabs::Swap("Bookmarks");
  // The inserts count on the tables being numbered as the categories are made: "Reading" as
  // Table_1, "Tools" as Table_2, "Files" as Table_3. So the order of the AddTable calls matters.
  // After a first failure, && skips the remaining additions and the result is false.
  bool ok = Dataflow::AddTable("Reading", "Bookmarks") && Dataflow::AddTable("Tools", "Bookmarks");
  ok = ok && add("Table_1", "Example Domain", "example.com", "http://example.com/") &&
       add("Table_1", "Welcome to nginx!", "nginx.example.org", "http://nginx.example.org/") &&
       add("Table_1", "\u2716 Error - No DNS Records Found", "nowhere.invalid", "http://nowhere.invalid/") &&
       add("Table_1", "Data not retrieved...", "slow.example.net", "http://slow.example.net/");
  Tabs::Swap("Downloads");
  ok = ok && Dataflow::AddTable("Files", "Downloads") &&
       add("Table_3", "archive.tar.gz", "Download complete - 12.4 MB", "http://files.example.com/archive.tar.gz") &&
       add("Table_3", "notes.pdf", "Error CURL22", "http://files.example.com/notes.pdf");
  return ok;
}

// Replaces the visitor before it; an empty one turns the visits off. Whatever the callback refers
// to must outlive the walk.
void setWindowVisit(WindowVisit visit) { visitor() = std::move(visit); }

// A widget named "Tabbed" whose controlIndex is 2 gives "Tabbed(2)". The test is for a valid
// property, not for a value above zero, so index 0 is told apart from no index at all. Null stands
// for the window itself.
QString controlName(const QWidget* w) {
  if (!w) return QStringLiteral("(window)");
  QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
  const QVariant index = w->property("controlIndex");
  if (index.isValid()) name += QLatin1Char('(') + index.toString() + QLatin1Char(')');
  return name;
}

}  // namespace zol::test
