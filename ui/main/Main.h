#pragma once

#include "app/Database.h"
#include "app/MainView.h"
#include "retrieval/Processor.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/SingleWindow.h"
#include "ui/chrome/UnifiedWindow.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QMimeData;
class QMouseEvent;
class QPainter;
class QPushButton;

namespace zol {

namespace platform {
struct ClipboardText;
}  // namespace platform

class Canvas;
class Fiber;
class MainTB;
class NewMenu;
class ProgressWheel;
class Rectangle;
class Switchex;
class Tablet;
class Undertab;

// The main window: the tab strip, the category list, the bookmark or download list, the bars
// at its bottom and the status line, laid out as designed at 494 by 359.
// One instance; closing it runs the close routine and keeps it. What the engine reaches of
// it (the lists, the status line, the queues) is its MainView.
class Main : public SingleWindow<Main, UnifiedWindow, Closing::Keeps>, public MainView {
  Q_OBJECT
  friend SingleWindow;

 public:
  using SingleWindow::destroy;
  using SingleWindow::exists;
  using SingleWindow::get;

  // The run's shut-down goes with its window.
  ~Main() override;

  // Made: the open routine, then shown.
  void Event_Open();

  // The controls, in the order they are made. The two lists, the controls "Bookmarks" and
  // "Categories", view the MainView's row stores of those names.
  ListBox* BookmarkList = nullptr;
  ListBox* CategoryList = nullptr;
  NewMenu* Gear = nullptr;
  NewMenu* Subcontext = nullptr;
  NewMenu* Context = nullptr;
  Rectangle* Rectangle3 = nullptr;
  QPushButton* BevelButton1 = nullptr;
  Switchex* Dryswitch = nullptr;   // "Auto retrieval"
  QLabel* StaticText12 = nullptr;  // the caption of Dryswitch
  ProgressWheel* ProgressWheel1 = nullptr;
  PrefsLink* TabLink = nullptr;  // "Tab options…"
  Tablet* Tabbed0 = nullptr;  // the template of the tabs
  Canvas* Interbar = nullptr;  // the sub-category bar
  QLabel* StaticText11 = nullptr;
  QWidget* Subcatblob2 = nullptr;
  Rectangle* Rectangle4 = nullptr;
  Rectangle* Rectangle5 = nullptr;
  Rectangle* Rectangle1 = nullptr;  // the line between the two lists
  Canvas* Canvas20 = nullptr;  // the status bar
  Canvas* Canvas13 = nullptr;  // the splitter grip
  Canvas* Canvas19 = nullptr;  // the action bar
  Canvas* Abaritem0 = nullptr;  // the template of the action-bar buttons
  Canvas* Canvas21 = nullptr;  // the spur at the right end of the tab row
  Canvas* Canvas7 = nullptr;  // the list-options button
  std::array<QLabel*, 20> Favorite{};  // even members the shadows, odd ones the faces
  Rectangle* ExtraLine = nullptr;
  Canvas* Canvas22 = nullptr;  // new category
  Canvas* Canvas23 = nullptr;  // the category menu
  MainTB* MainTB1 = nullptr;  // the toolbar
  // The status line: "Retrieved x of y", its background, and the total download speed.
  QLabel* StatusTXT = nullptr;
  QWidget* Statusbkg = nullptr;
  QLabel* Speedplay = nullptr;
  bool AutoRetrieval() const override;
  void SetStatusText(const QString& text) override;
  void SetStatusShown(bool shown) override;
  void SetSpeedShown(bool shown) override;
  void SetSpeedText(const QString& text) override;

  // A click on a toolbar item, told apart by the item's name.
  void MainTB1_Action(QAction* item);
  // What the toolbar's Clean Up does to the selected category's ended records: the download
  // engine's clean-up, handed in by program/ when the run starts, so that the window names no
  // engine of its own. Without it the item does nothing.
  void SetCleanup(std::function<void()> cleanup) { cleanup_ = std::move(cleanup); }
  Undertab* RoundBKG = nullptr;  // the coloured strip under the tabs
  Fiber* Loader = nullptr;

  bool CategoryFocus = false;
  bool BookmarkFocus = false;
  bool Minimized = false;  // narrow mode
  int Hotzone = -1;  // the row whose info button is pressed
  QImage Boosticon;  // drawn in the accelerated download's row; loaded when first drawn
  bool infoPressed_ = false;
  Qt::MouseButton infoButton_ = Qt::LeftButton;  // the button that holds the info icon
  static constexpr int CriticalMass = 560;  // the width below which the window is narrow
  // One row per action-bar button: its long label, its short label and its icon.
  std::vector<std::array<QVariant, 3>> Abarprops = std::vector<std::array<QVariant, 3>>(5);

  void OpenRoutine();
  // Asks for the close routine, from any window at any moment; see AskToQuit.
  void CloseRoutine() override;
  // Asks for the shut-down, marking the run's quit state (app/QuitState.h). The close routine
  // runs once, from the event loop, when no handler of any window is on the stack and the files
  // handed in have been taken in: a sheet, dialog or menu that waits is dismissed first, so that
  // the handler that opened it returns, and no later message or question of the run is shown
  // but those the close routine asks itself (Prompts::ClosingAsks). `first` runs right before
  // it (Command-Q closes the windows in front of the main window there). Asked for while
  // start-up still runs (see RunsOwnLoop), it runs as soon as the event loop does.
  static void AskToQuit(std::function<void()> first = {});
  // Whether the close routine has begun in this run.
  static bool QuitDone();
  // A batch handed in (files opened with the program or dropped, a paste, the new-entry sheet's
  // addresses), with what it reads: a quit asked before it is taken in waits for it, for
  // kTakeInBeforeQuitMs at most, then names what it did not read whole on standard error.
  static void TakeInBeforeQuit(QObject* batch, QStringList what);
  static constexpr int kTakeInBeforeQuitMs = 20000;
  // The program runs its event loop itself, after start-up: a shut-down asked for before the
  // loop runs waits for it, where exiting takes effect, and one asked for inside a nested loop
  // waits until that has returned to it.
  static void RunsOwnLoop();
  // The program's own loop, once start-up has ended; its exit code.
  static int RunLoop();
  // The tab strip for the active view, and the spur at its right end.
  void Createtabs() override;
  void Createspur();
  // Narrow mode on or off.
  void Shorten(bool narrow);
  // A picture of the colour, shaped by the source's lightness: black opaque, white clear.
  static QImage Colorize(const QImage& source, const QColor& colour);
  // The window's content, below the menu bar and the toolbar.
  QWidget* content() const { return centralWidget(); }
  void DisplayTables(int row) override;
  // Lists the selected category's records afresh: what one read gives at once, a long category
  // the rest between the event loop's turns; a newer refill takes over from one still going.
  void DebriefList() override;
  // Whether a refill is still listing rows.
  bool Refilling() const;
  // DebriefList, unless the list holds every record of the selected category already, as it
  // was listed with the same favicon setting: then it keeps its rows and stands as a refill
  // leaves it (the place kept, the first selected row alone selected), and rows that join it
  // later (a batch's) join without the category being read again.
  void ListUnlessListed();
  // Reads the clipboard, then takes in its text; the window goes on meanwhile.
  void Receptacle() override;
  // Tells that a paste could not get the memory for the clipboard's text and took in nothing.
  static void PasteOutOfMemory();
  void ProcessMe(const std::vector<DropItem>& items);
  // The favicon a row of the list shows, read from its record when the row is drawn.
  QImage ListedFavicon(int row);
  // Opens one record of the selected category in the details window.
  void Editmark(const QString& handle);
  // The stored address of the first selected row, read through the shared cursor; false when
  // no row is selected or its record is gone.
  bool SelectedAddress(QString& address);
  // Hands a stored address to the browser, "http://" put in front when it has no "://".
  static bool Launch(QString address);
  QImage FixRecord(const QString& handle);
  void RBScroller(int position) override;
  QString selectedTable() const override;

  // The bars: the action bar under the list, the favourites bar and narrow mode, the
  // sub-category bar's list-options button and the splitter grip.
  void Actionbar();
  // The action-bar button with that index (from 1); nullptr when there is none.
  Canvas* Abaritem(int index) const;
  void CreateBars();
  void CreateFavourites();
  void CreateInterbar();
  void CreateSplitter();
  void DestroyActionbar();
  int gripPress_ = -1;  // where in the grip it was pressed; -1 while it is not held
  // Category commands and the window's commands: the new-category button, the gear button and
  // its category menu, "Get Info…".
  void CreateCommands();
  void CreateCategoryCommands();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Main();
  // The paste's part once the clipboard's text has come.
  void pasteText(const platform::ClipboardText& read);
  void CreateControls();
  void BoundFrame();
  void CreatePainters();
  void Categories_Change();
  bool Categories_CellClick(int row, const QPoint& global);
  void Loader_Run();
  void CreateInput();
  // The favicons decoded for the rows drawn since the last refill, by their bytes, and the
  // category table those rows come from.
  QCache<QByteArray, QImage> pictures_{512};
  QString listedTable_;
  bool listedWhole_ = false;     // every record of listedTable_ was listed, not stopped halfway
  bool listedFavicons_ = false;  // with favicons read from the records
  bool opening_ = false;  // the window is being made, not shown yet
  std::function<void()> cleanup_;  // the toolbar's Clean Up, see SetCleanup
  // The refill of the list still going, in a thread of its own, and the number of the latest.
  QPointer<Fiber> filler_;
  quint64 fillRuns_ = 0;
  // A refill's reading of the rows, then keepPlace.
  void fillList(quint64 run, const QString& table, bool showFavicons, int current, int scrolled);
  // Back at the position and the row the list had before a refill, as far as it reaches.
  void keepPlace(int current, int scrolled);
  // The close routine's own steps: downloads ended, waiting write-backs written, the
  // preferences saved, the preferences window closed, the program's loop ended with 0.
  void closeNow();
  // Runs the shut-down asked for once no handler is on the stack, else tries again shortly.
  static void tryQuit();

  // The input handlers, named after control and event, and the menu commands of this window.
  void TabLink_Clicked();
  void RoundBKG_Changed(const QColor& colour);
  // The painting hooks of the two lists.
  bool Bookmarks_CellBackgroundPaint(QPainter& g, QSize cell, int row, int column);
  bool Bookmarks_CellTextPaint(QPainter& g, QSize cell, int row, int column, QColor& fore);
  bool Categories_CellBackgroundPaint(QPainter& g, QSize cell, int row, int column);
  bool Categories_CellTextPaint(QPainter& g, QSize cell, int row, int column, QColor& fore);
  void Bookmarks_DropObject(const QMimeData* data);
  void Bookmarks_DoubleClick();
  bool Bookmarks_MouseDown(const QPoint& at, bool contextual = false);
  void Bookmarks_MouseUp(const QPoint& at);
  // Whether a mouse event of the list falls inside an info icon's press, and is kept from it.
  bool InfoPressHolds(const QMouseEvent& mouse);
  bool _BookmarksNewCategory_Action();
  static bool _WindowView_Action(const QString& view);
  // Command-Delete on the category list.
  void Categories_Delete();
  // The Menu key and Shift+F10 on a list: its contextual menu at its selected row; with none
  // selected, the current row is selected first.
  void Bookmarks_MenuKey();
  void Categories_MenuKey();
  // "Add Bookmark": the new-entry sheet; "Show Columns…": the column chooser. Both shown
  // within this window without waiting.
  bool _FileNewBookmark_Action();
  bool _ViewOptions_Action();
  // The bookmark list's keys and its context menu. Editmark above is what the action bar's
  // "Properties" calls, with the handle of the first selected row.
  bool Bookmarks_KeyDown(const QKeyEvent& key);
  void Subcontext_Open();
  void Context_Open();
  void Context_Action(NewMenu* menu, int item);
  void ToolRelay(int index);
  bool Abaritem_MouseDown(Canvas* item);
  void Abaritem_MouseUp(Canvas* item);
  void Favorite_MouseEnter(int index);
  void Favorite_MouseExit(int index);
  bool Favorite_MouseDown(int index);
  void Favorite_MouseUp(int index);
  void Canvas7_Open();
  void Canvas7_MouseEnter();
  void Canvas7_MouseExit();
  bool Canvas7_MouseDown(int x, int y);
  void Canvas7_MouseUp(int x, int y);
  bool Canvas13_MouseDown(int x, int y);
  // One pass of the grip's drag, with the pointer at that x of the window's content.
  void Canvas13_Drag(int pointerX);
  void Gear_Open();
  void Gear_Action(NewMenu* menu, int item);
  bool Canvas22_MouseDown();
  void Canvas22_MouseUp();
  // A contextual press only darkens the button.
  bool Canvas23_MouseDown(bool contextual);
  std::optional<QPoint> gearPointer_;  // where the gear button's left press came, on the screen
  void Canvas23_MouseUp();
  bool _Info_Action();
};

}  // namespace zol
