#include "ui/main/Main.h"

#include "app/Additions.h"
#include "app/App.h"
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/Errors.h"
#include "app/Items.h"
#include "app/Objects.h"
#include "app/PictureBytes.h"
#include "app/Prompts.h"
#include "app/RowView.h"
#include "app/Writeback.h"
#include "platform/Clipboard.h"
#include "platform/Fiber.h"
#include "platform/WindowSystem.h"
#include "prefs/Cache.h"
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "ui/chrome/Locks.h"
#include "ui/chrome/MUBookmark.h"
#include "ui/chrome/MainTB.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Undertab.h"
#include "ui/chrome/WindowFront.h"
#include "ui/dialogs/PromptSheets.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/CacheBinding.h"
#include "ui/prefs/Settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace zol {

namespace {
// How long a refill works before it lets events and other threads run.
constexpr int kFillSliceMs = 25;

// The engine asks for the window through its view, also for a new one, and asks the user
// through the prompt sheets: registered when the program is loaded, and again by every window
// made.
void registerView() {
  MainView::Register({+[]() -> MainView& { return Main::get(); }, &Main::exists, &Main::destroy});
  registerPromptSheets();
}
[[maybe_unused]] const bool kRegistered = (registerView(), true);
}  // namespace

void Main::Event_Open() {
  opening_ = true;
  OpenRoutine();
  opening_ = false;
  show();
}

Main::Main() {
  registerView();
  setObjectName("Main");
  setWindowTitle(QString(QChar(0x60)));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Additions::Gray(155));
  setPalette(palette);
  setAutoFillBackground(true);
  CreateControls();
  CreateCommands();
  Cache::FollowMainWindow(*this, {BookmarkList, RoundBKG, TabLink});
  // The lists stretch with the window's height from the first show on, also when a stored
  // frame is put on the window before it shows.
  setLocks(BookmarkList, LockLeft | LockTop | LockRight | LockBottom);
  setLocks(CategoryList, LockLeft | LockTop | LockBottom);
  // The designed size is the content's, below the menu bar and the toolbar.
  resize(494, 359 + 200);
  layout()->activate();
  resize(QSize(494, 359) + (size() - content()->size()));
  layout()->activate();
  BoundFrame();
}

void Main::BoundFrame() {
  // The content's largest size bounds the window too, so that a maximised window leaves no
  // empty band beside or below the content. The bars above the content may change height.
  const QSize bound = content()->maximumSize() + (size() - content()->size());
  if (maximumSize() != bound) setMaximumSize(bound);
}

void Main::OpenRoutine() {
  Objects::Initialize();
  Cache::Prefsread(true);
  Cache::Mainposition(Cache::Getprefs("QVMainWindowPosition").toString());
  // The window is still hidden: its content takes the restored frame's height only when laid
  // out, and the view switch below sizes the lists from that height.
  layout()->activate();
  // Typed getters: a hand-edited value that is no number must not make the window invisible,
  // and a stored value outside the slider's range (50 to 100 %) is brought into it.
  const float opacity = Cache::GetSingle("QVTransperancyValue");
  setWindowOpacity(opacity >= 0.5f ? std::min(opacity, 1.0f) : 0.5f);
  // Known before the list is filled: a long fill shows the window before it ends.
  Minimized = width() < CriticalMass;
  Dryswitch->setValue(!Cache::GetBoolean("QVManualBookmarkEntry"));
  Tabs::Swap(Cache::Getprefs("QVLastSelectedTab").toString());
  Actionbar();
  Loader->run();
}

void Main::Loader_Run() {
  // One silent play readies the click sound; the wait is bounded for machines without audio,
  // and a machine without any audio device does not wait at all.
  if (QSoundEffect* swish = Objects::Swish(); swish && Objects::CanPlaySound()) {
    swish->setVolume(0);
    swish->play();
    Fiber::waitFor([] { return !Objects::Swish() || !Objects::Swish()->isPlaying() ||
                               Objects::Swish()->status() == QSoundEffect::Error; },
                   Objects::kSilentPlayLimitMs);
    if (Objects::Swish()) Objects::Swish()->setVolume(1.0);
  }
  Settings::get();
  TabLink->setEnabled(true);
  MainTB1->item(0)->setEnabled(true);
  Statusbkg->setVisible(false);
  if (Cache::Newbie()) {
    Settings& settings = Settings::get();
    settings.Director("ToolInitial");
    settings.setVisible(true);
  }
}

void Main::MainTB1_Action(QAction* item) {
  const QString name = item ? item->objectName() : QString();
  if (name == "TBSettings") {
    Settings& settings = Settings::get();
    settings.show();
    settings.raise();
    settings.activateWindow();
  } else if (name == "TBCleanup" && cleanup_) {
    cleanup_();
  }
}

namespace {
// The program runs its own loop after start-up, and whether that loop has begun: until it has,
// start-up is on the stack, also inside a start-up alert's loop.
bool s_ownLoop = false;
bool s_loopRuns = false;

// A tick between tries while something on the stack still has to return.
constexpr int kQuitRetryMs = 10;

// The level of the event loop that handlers return to: the program's own loop, or none
// where the caller drives the events itself.
int baseLoop() { return s_ownLoop ? 1 : 0; }

// Before the program's loop runs, start-up itself is on the stack, whatever loop a start-up
// alert runs meanwhile.
bool startingUp() { return s_ownLoop && !s_loopRuns; }

// Whether code of a window is on the stack below this point: an event loop of a modal
// window or menu above the base one, or a fiber.
bool handlerOnStack() {
  const int loops = QThread::currentThread()->loopLevel();
  return startingUp() || Fiber::current() || loops > baseLoop();
}

// Ends the menu or modal window whose loop holds the stack, so that its caller returns.
void dismissWaiting() {
  if (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    return;
  }
  if (!startingUp() && QThread::currentThread()->loopLevel() <= baseLoop()) return;
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }
}

}  // namespace

void Main::tryQuit() {
  if (!EngineRun::exists()) return;  // the run has ended meanwhile
  QuitState& quit = EngineRun::get().Quit;
  if (quit.done || !quit.asked) return;
  if (handlerOnStack()) {
    dismissWaiting();
    QTimer::singleShot(kQuitRetryMs, qApp, &Main::tryQuit);
    return;
  }
  // Files handed in are taken in first: their batches go on from the event loop, start no page
  // and tell what they refuse on standard error.
  if (quit.TakingIn()) {
    if (quit.intakeWait.isForever()) quit.intakeWait.setRemainingTime(kTakeInBeforeQuitMs);
    if (!quit.intakeWait.hasExpired()) {
      QTimer::singleShot(kQuitRetryMs, qApp, &Main::tryQuit);
      return;
    }
    for (const QString& what : quit.StillTakingIn())
      qWarning("Not read whole before the quit: %s", qUtf8Printable(what));
  }
  if (!exists()) return;  // nothing to shut down
  quit.done = true;
  if (const auto first = std::exchange(quit.first, {})) first();
  if (exists()) get().closeNow();
}

void Main::AskToQuit(std::function<void()> first) {
  QuitState& quit = EngineRun::get().Quit;
  if (quit.asked) return;
  // Long loops stop on it at once, no page starts any more, and no message of the run is shown
  // any more: one that waits is dismissed, and every later one answers at once.
  quit.asked = true;
  quit.first = std::move(first);
  RunPages().EndForQuit();
  emit App::get().quitBegun();
  QTimer::singleShot(0, qApp, &Main::tryQuit);
}

Main::~Main() {
  // A refill still going ends before the lists it fills.
  if (filler_) filler_->killNow();
  s_ownLoop = false;
  s_loopRuns = false;
}

bool Main::QuitDone() { return EngineRun::exists() && EngineRun::get().Quit.done; }

void Main::TakeInBeforeQuit(QObject* batch, QStringList what) {
  EngineRun::get().Quit.HandedIn(batch, std::move(what));
}

void Main::RunsOwnLoop() { s_ownLoop = true; }

int Main::RunLoop() {
  s_loopRuns = true;
  return QApplication::exec();
}

void Main::CloseRoutine() { AskToQuit(); }

void Main::closeNow() {
  // What the close routine asks on its own way is asked, the records not saved above all.
  const Prompts::ClosingAsks asking;
  // Nothing half-done stays: downloads end and their files go, write-backs are written.
  if (const auto& quit = Manager::items().Engines.quit) quit();
  Manager::WriteWaitingEntries();
  Cache::Save();
  Dataflow::StoreBeforeQuit();
  Settings::closeWindow();
  QApplication::exit(0);
}

bool Main::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    Manager::WindowFront = "Main";
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Additions::Gray(155));
    setPalette(palette);
  } else if (e->type() == QEvent::WindowDeactivate) {
    if (Manager::WindowFront == "Main") Manager::WindowFront.clear();
  }
  return UnifiedWindow::event(e);
}

void Main::resizeEvent(QResizeEvent* e) {
  UnifiedWindow::resizeEvent(e);
  BoundFrame();
  // Both tests are strict: at exactly the threshold nothing changes.
  const int w = e->size().width();
  if (w < CriticalMass && !Minimized) Shorten(true);
  if (w > CriticalMass && Minimized) Shorten(false);
}

void Main::closeEvent(QCloseEvent* e) {
  // The close box asks for the shut-down; the window stays until it has run, so a quit
  // never leaves the program running without a window. The close that quitting itself
  // brings saves nothing a second time.
  if (QuitDone()) {
    e->accept();
    return;
  }
  AskToQuit();
  e->ignore();
}

void Main::DisplayTables(int row) {
  if (!RowView::FillCategories(CategoryList->store())) return;
  CategoryList->setListIndex(row);
  CategoryList->setFocus();
  const int selected = CategoryList->listIndex();
  if (selected >= 0) Tabs::SetActive(CategoryList->cellTag(selected, 0).toString());
}

void Main::Categories_Change() {
  const int r = CategoryList->listIndex();
  if (r == -1 || r == Nowcatz) return;
  Nowcatz = r;
  RBScroller(0);
  DebriefList();
}

bool Main::Categories_CellClick(int row, const QPoint& global) {
  // A contextual click selects its row (which refills the main list) and pops up the
  // category menu with its left edge at the pointer, its first item 5 pixels above it.
  CategoryList->setListIndex(row);
  const QPoint at = content()->mapFromGlobal(global);
  Gear->Show(at.x(), at.y() - 5);
  return false;
}

void Main::DebriefList() {
  // A refill still going ends: this one lists the category afresh.
  const quint64 run = ++fillRuns_;
  if (filler_) filler_->killNow();
  const int current = BookmarkList->listIndex();
  // Read now: a long refill lays the list out with its first rows meanwhile, which would pull
  // the position back.
  const int scrolled = BookmarkList->verticalScrollBar()->value();
  pictures_.clear();  // read afresh after every refill
  listedTable_.clear();
  listedWhole_ = false;
  if (CategoryList->rowCount() == 0 || !Dataflow::HasDatabases()) {
    BookmarkList->deleteAllRows();
    keepPlace(current, scrolled);
    return;
  }
  const QString table = CategoryList->cellTag(Nowcatz, 1).toString();
  listedTable_ = table;  // a newer refill puts its own
  const bool showFavicons = Cache::HeldBoolean(Cache::Showfavicons(), "QVDisplayFavicons");
  listedFavicons_ = showFavicons;
  // The rows are read in a thread of the window's own, begun at once: a category that fits in
  // one read is listed before this returns, a long one goes on between the window's turns, and
  // nothing of the window runs inside the caller meanwhile.
  filler_ = Fiber::spawn(this, [this, run, table, showFavicons, current, scrolled] {
    fillList(run, table, showFavicons, current, scrolled);
  });
  filler_->resumeNow();
}

bool Main::Refilling() const { return filler_ && filler_->isRunning(); }

void Main::ListUnlessListed() {
  const bool listed = listedWhole_ && !Refilling() && CategoryList->rowCount() > 0 && Dataflow::HasDatabases() &&
                      CategoryList->cellTag(Nowcatz, 1).toString() == listedTable_ &&
                      Cache::HeldBoolean(Cache::Showfavicons(), "QVDisplayFavicons") == listedFavicons_;
  if (!listed) {
    DebriefList();
    return;
  }
  const int current = BookmarkList->listIndex();
  const int scrolled = BookmarkList->verticalScrollBar()->value();
  BookmarkList->clearSelection();
  keepPlace(current, scrolled);
}

void Main::fillList(quint64 run, const QString& table, bool showFavicons, int current, int scrolled) {
  // A newer refill takes the list over; this one then stops and leaves its place to it.
  const auto superseded = [this, run] { return run != fillRuns_; };
  QElapsedTimer slice;
  slice.start();
  int listed = 0;  // at the last turn
  bool stopped = false;
  RowView::FillRecords(BookmarkList->store(), table, showFavicons, [&] {
    if (superseded() || App::get().Quitting()) {
      stopped = true;  // the program is on its way out, or a newer refill has begun
      return false;
    }
    // A long category read at start-up shows the window with its first rows.
    const bool showNow = opening_ && !isVisible();
    if (showNow) show();
    // The rows read so far have joined the list, laid out as they joined. A turn comes after
    // the first slice, so that the list shows it at once and the caller goes on, then once as
    // many rows again have joined, or a slice's time has passed.
    const int rows = BookmarkList->rowCount();
    if (showNow || rows >= 2 * listed || slice.elapsed() >= kFillSliceMs) {
      listed = rows;
      // Events wait from the turn's start: what the turn itself does counts toward the next slice.
      slice.restart();
      Fiber::yield();
    }
    return true;
  });
  if (superseded()) return;
  listedWhole_ = !stopped;
  keepPlace(current, scrolled);
}

void Main::keepPlace(int current, int scrolled) {
  RBScroller(scrolled);
  if (current >= 0 && current < BookmarkList->rowCount()) BookmarkList->restoreListIndex(current);
}

QImage Main::ListedFavicon(int row) {
  if (Cache::HeldBoolean(Cache::Usegen(), "QVUseGenericFavicons")) return Objects::Icon4Now();
  const QString handle = BookmarkList->cellTag(row, 0).toString();
  const auto stored = Dataflow::ListedFavicon(listedTable_, BookmarkList->rowKey(row), handle);
  if (!stored || !stored->custom) return Objects::Icon4Now();
  // Rows with the same favicon share one decoded picture (and so one icon in the list).
  const QByteArray key = QByteArray::number(stored->favicon.size()) + ':' + stored->favicon + stored->favimask;
  if (const QImage* known = pictures_.object(key)) return *known;
  const QImage picture = PictureBytes::FromBytes(stored->favicon);
  if (picture.isNull()) return FixRecord(handle);
  const QImage mask = PictureBytes::FromBytes(stored->favimask);
  const QImage shown = mask.isNull() ? picture : Additions::WithMask(picture, mask);
  pictures_.insert(key, new QImage(shown));
  return shown;
}

QImage Main::FixRecord(const QString& handle) {
  // Found while a row is drawn: the repair runs after the drawing, once for all found by then.
  if (Dataflow::BrokenHandle().empty())
    QTimer::singleShot(0, this, [] {
      if (!Dataflow::BrokenHandle().empty()) RunPages().RunGeneral("Repairmarks");
    });
  Dataflow::NoteBrokenHandle(handle, listedTable_, "fCustomIcon");
  return Objects::Icon4Links();
}

void Main::Receptacle() {
  if (App::get().Quitting()) return;
  // The paste is handed in as its key is pressed: a quit that comes while its text is still on
  // its way from the clipboard's owner waits for it, as for a file.
  auto* reading = new QObject(this);
  TakeInBeforeQuit(reading, {QStringLiteral("the pasted text")});
  platform::readClipboardText(this, [this, reading](const platform::ClipboardText& read) {
    pasteText(read);
    delete reading;
  });
}

void Main::PasteOutOfMemory() {
  Manager::MaxError(QString("Out of memory: the clipboard's text could not all be read, and nothing was pasted."),
                    false);
}

void Main::pasteText(const platform::ClipboardText& read) {
  if (read.outOfMemory) {
    PasteOutOfMemory();
    return;
  }
  const QString& text = read.text;
  // A clipboard that gives nothing (empty, no text, an owner that never answered) is told:
  // otherwise the paste would end without a sign.
  if (text.isEmpty()) {
    Prompts::Display("No Clipboard");
    return;
  }
  // A new "Untitled" that meets a table left over from an earlier category is made all the
  // same (it shows that table's records) and reported; the paste goes into it. Only a list
  // that is still empty stops the paste.
  if (CategoryList->rowCount() == 0) Dataflow::AddTable("Untitled", Tabs::Active());
  if (CategoryList->rowCount() == 0) {
    Manager::MaxError(1021, false);
    return;
  }
  // A batch needs a table to go into.
  const QString category = selectedTable();
  if (category.isEmpty()) return;
  auto* processor = new Processor(RunPages());
  processor->Nondrop = text;
  processor->Category = category;
  TakeInBeforeQuit(processor, {QStringLiteral("the pasted text")});
  processor->Run();
}

void Main::Bookmarks_DropObject(const QMimeData* data) {
  std::vector<DropItem> items;
  if (data->hasUrls()) {
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) {
        items.push_back({QString(), url.toLocalFile()});
      } else {
        items.push_back({url.toString(), QString()});
      }
    }
  } else if (data->hasText()) {
    items.push_back({data->text(), QString()});
  }
  ProcessMe(items);
}

void Main::ProcessMe(const std::vector<DropItem>& items) {
  platform::bringToFront();
  if (CategoryList->rowCount() == 0 && !Dataflow::AddTable("Untitled", Tabs::Active())) return;
  const QString category = selectedTable();
  if (category.isEmpty()) return;
  auto* processor = new Processor(RunPages());
  processor->Dropped = items;
  processor->Category = category;
  QStringList what;
  for (const DropItem& item : items) what << (item.file.isEmpty() ? QStringLiteral("dropped text") : item.file);
  TakeInBeforeQuit(processor, what);
  processor->Run();
}

void Main::RBScroller(int position) {
  BookmarkList->layOutNow();
  // A row's height asks its cells' delegate to lay their texts out: once is enough.
  const int hint = BookmarkList->sizeHintForRow(0);
  const int h = hint > 0 ? hint : 18;
  int target = position == -1 ? BookmarkList->verticalScrollBar()->value() : position;
  if (BookmarkList->rowCount() * h < BookmarkList->height() - 16) target = 0;
  BookmarkList->verticalScrollBar()->setValue(target);
  BookmarkList->viewport()->repaint();
}

QString Main::selectedTable() const { return RowView::SelectedTable(CategoryList->store()); }

}  // namespace zol
