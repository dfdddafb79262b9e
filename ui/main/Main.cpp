#include "ui/main/Main.h"

#include "app/Additions.h"
#include "app/App.h"
#include "app/Dataflow.h"
#include "app/Objects.h"
#include "app/PictureBytes.h"
#include "platform/Fiber.h"
#include "prefs/Cache.h"
#include "retrieval/Manager.h"
#include "retrieval/Processor.h"
#include "ui/chrome/MUBookmark.h"
#include "ui/chrome/MainTB.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Undertab.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QScrollBar>
#include <QSoundEffect>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace zol {

namespace {
// The engine asks for the window through its view, also for a new one: registered when the
// program is loaded, and again by every window made.
void registerView() {
  MainView::Register({+[]() -> MainView& { return Main::get(); }, &Main::exists, &Main::destroy});
}
[[maybe_unused]] const bool kRegistered = (registerView(), true);
}  // namespace

void Main::Event_Open() {
  OpenRoutine();
  show();
}

Main::Main() {
  registerView();
  setObjectName("Main");
  setWindowTitle("Zol Tarnquill");
  resize(494, 359);
  setMinimumSize(465, 238);
  setMaximumSize(1200, 800);
  CreateControls();
}

void Main::CreateControls() {
  setMenuBar(&MUBookmark::get());
  MainTB1 = new MainTB(this);
  addToolBar(Qt::TopToolBarArea, MainTB1);
  connect(MainTB1, &MainTB::Action, this, &Main::MainTB1_Action);

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  TabLink = new PrefsLink(central);
  TabLink->setText(QString::fromUtf8("Tab options\u2026"));
  TabLink->setObjectName("TabLink");
  TabLink->setEnabled(false);
  column->addWidget(TabLink);

  RoundBKG = new Undertab(central);
  RoundBKG->setObjectName("RoundBKG");
  RoundBKG->setFixedHeight(4);
  column->addWidget(RoundBKG);

  auto* split = new QSplitter(Qt::Horizontal, central);
  Categories = new ListBox(2, split);
  Categories->setObjectName("Categories");
  Categories->setHeaderHidden(true);
  Categories->setColumnWidth(0, 20);
  Bookmarks = new ListBox(2, split);
  Bookmarks->setObjectName("Bookmarks");
  split->addWidget(Categories);
  split->addWidget(Bookmarks);
  split->setStretchFactor(1, 1);
  split->setSizes({150, 344});
  column->addWidget(split, 1);

  auto* bar = new QWidget(central);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(6, 2, 6, 2);
  Dryswitch = new Switchex(bar);
  Dryswitch->setObjectName("Dryswitch");
  Dryswitch->setValue(true);
  row->addWidget(Dryswitch);
  StaticText12 = new QLabel("Auto retrieval", bar);
  StaticText12->setObjectName("StaticText12");
  row->addWidget(StaticText12);
  Statusbkg = new QWidget(bar);
  Statusbkg->setObjectName("Statusbkg");
  auto* status = new QHBoxLayout(Statusbkg);
  status->setContentsMargins(0, 0, 0, 0);
  StatusTXT = new QLabel("Loading", Statusbkg);
  StatusTXT->setObjectName("StatusTXT");
  status->addWidget(StatusTXT);
  row->addWidget(Statusbkg, 1);
  Speedplay = new QLabel(bar);
  Speedplay->setObjectName("Speedplay");
  Speedplay->setVisible(false);
  row->addWidget(Speedplay);
  column->addWidget(bar);

  setCentralWidget(central);
  connect(Categories, &ListBox::change, this, &Main::Categories_Change);

  for (auto [timer, name] : {std::pair{&Submitter, "Submitter"}, {&Resub, "Resub"}, {&Favsub, "Favsub"}}) {
    *timer = new QTimer(this);
    (*timer)->setObjectName(name);
  }
  Submitter->setInterval(100);
  Resub->setInterval(1);
  Favsub->setInterval(1);

  CreateLookupSlots();
  CreateInput();
  Bookmarks->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Bookmarks->setColumnWidth(0, 220);
  Bookmarks->setAcceptDrops(true);
  connect(Bookmarks, &ListBox::dropObject, this, &Main::Bookmarks_DropObject);

  Loader = new Fiber([this] { Loader_Run(); }, this);
  Loader->setObjectName("Loader");
}

void Main::OpenRoutine() {
  Objects::Initialize();
  Cache::Prefsread(true);
  Cache::Mainposition(Cache::Getprefs("QVMainWindowPosition").toString());
  // Typed getters: a hand-edited value that is no number must not make the window invisible.
  setWindowOpacity(Cache::GetSingle("QVTransperancyValue"));
  Tabs::Swap(Cache::Getprefs("QVLastSelectedTab").toString());
  Dryswitch->setValue(!Cache::GetBoolean("QVManualBookmarkEntry"));
  Loader->run();
}

void Main::Loader_Run() {
  // One silent play readies the click sound; the wait is bounded for machines without audio.
  if (QSoundEffect* swish = Objects::Swish) {
    swish->setVolume(0);
    swish->play();
    Fiber::waitFor([] { return !Objects::Swish || !Objects::Swish->isPlaying() ||
                               Objects::Swish->status() == QSoundEffect::Error; },
                   Objects::kSilentPlayLimitMs);
    if (Objects::Swish) Objects::Swish->setVolume(1.0);
  }
  Settings::get();
  TabLink->setEnabled(true);
  MainTB1->item(0)->setEnabled(true);
  Statusbkg->setVisible(false);
  if (Cache::Newbie) Settings::get().show();
}

void Main::MainTB1_Action(QAction* item) {
  const QString name = item ? item->objectName() : QString();
  if (name == "TBSettings") {
    Settings& settings = Settings::get();
    settings.show();
    settings.raise();
    settings.activateWindow();
  } else if (name == "TBCleanup") {
    Cleanup();
  }
}

void Main::CloseRoutine() {
  App::get().Quitting = true;
  Cache::Save();
  Settings::closeWindow();
  QApplication::exit(0);
}

bool Main::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    Manager::WindowFront = "Main";
  } else if (e->type() == QEvent::WindowDeactivate) {
    if (Manager::WindowFront == "Main") Manager::WindowFront.clear();
  }
  return UnifiedWindow::event(e);
}

void Main::closeEvent(QCloseEvent* e) {
  // The close that quitting itself brings saves nothing a second time.
  if (!App::get().Quitting) CloseRoutine();
  e->accept();
}

QImage Main::FolderIcon(const QString& view) const {
  if (Tabs::isBookmarks(view)) return Additions::DrawPNG("Folder Standard.png");
  if (Tabs::isDownloads(view)) return Additions::DrawPNG("Folder Download.png");
  return {};
}

void Main::DisplayTables(int row) {
  auto found = Dataflow::Categories();
  Dataflow::DBRecord = found ? *found : RecordSet();
  Categories->deleteAllRows();
  if (!found) {
    Manager::MaxError(1001, true);
    return;
  }
  RecordSet& rs = Dataflow::DBRecord;
  while (!rs.eof()) {
    const QString special = rs.idxField(3).toString();
    if (special.compare(Tabs::Active, Qt::CaseInsensitive) == 0) {
      Categories->addRow();
      const int r = Categories->lastIndex();
      Categories->setRowPicture(r, FolderIcon(special));
      Categories->setCellTag(r, 0, rs.idxField(3));
      Categories->setCellTag(r, 1, Dataflow::TableName(rs.idxField(0).toLongLong()));
      Categories->setCell(r, 1, rs.idxField(1).toString());
    }
    rs.moveNext();
  }
  Categories->setListIndex(row);
  Categories->setFocus();
  const int selected = Categories->listIndex();
  if (selected >= 0) Tabs::Active = Categories->cellTag(selected, 0).toString();
}

void Main::Categories_Change() {
  const int r = Categories->listIndex();
  if (r == -1 || r == Nowcatz) return;
  Nowcatz = r;
  RBScroller(0);
  DebriefList();
}

void Main::DebriefList() {
  const int current = Bookmarks->listIndex();
  Bookmarks->deleteAllRows();
  if (Categories->rowCount() > 0 && Dataflow::MaxDB) {
    const QString table = Categories->cellTag(Nowcatz, 1).toString();
    auto found = Dataflow::Records(table);
    Dataflow::DBRecord = found ? *found : RecordSet();
    const bool showFavicons = Cache::HeldBoolean(Cache::Showfavicons, "QVDisplayFavicons");
    // The rows are built from a record set of their own: a cooperative thread that runs
    // between two rows may select through the shared cursor.
    RecordSet rs = Dataflow::DBRecord;
    while (!rs.eof()) {
      Bookmarks->addRow(rs.field("fTitle").toString());
      const int r = Bookmarks->lastIndex();
      if (showFavicons) Bookmarks->setRowPicture(r, Favicon(rs));
      Bookmarks->setCellTag(r, 0, rs.field("fHandle"));
      Bookmarks->setCell(r, 1, rs.field("fHostname").toString());
      rs.moveNext();
    }
  }
  RBScroller(-1);
  if (current >= 0 && current < Bookmarks->rowCount()) Bookmarks->setListIndex(current);
  // Records whose favicon would not decode lose their custom-icon flag in the background.
  if (!Dataflow::BrokenHandle.empty()) Manager::RunGeneral("Repairmarks");
}

QImage Main::Favicon(const RecordSet& record) {
  const bool generic = Cache::HeldBoolean(Cache::Usegen, "QVUseGenericFavicons");
  if (generic) return Objects::Icon4Now;
  if (!record.field("fCustomIcon").toBool()) return Objects::Icon4Now;
  const QImage picture = PictureBytes::FromBytes(record.field("fFavicon").toByteArray());
  if (picture.isNull()) return FixRecord(record.field("fHandle").toString());
  const QImage mask = PictureBytes::FromBytes(record.field("fFavimask").toByteArray());
  return mask.isNull() ? picture : Additions::WithMask(picture, mask);
}

QImage Main::FixRecord(const QString& handle) {
  Dataflow::BrokenHandle.push_back({handle, Categories->cellTag(Nowcatz, 1).toString(), "fCustomIcon"});
  return Objects::Icon4Links;
}

void Main::Receptacle() {
  const QString text = QApplication::clipboard()->text();
  if (text.isEmpty()) return;
  // A new "Untitled" that meets a table left over from an earlier category is made all the
  // same (it shows that table's records) and reported; the paste goes into it. Only a list
  // that is still empty stops the paste.
  if (Categories->rowCount() == 0) Dataflow::AddTable("Untitled", Tabs::Active);
  if (Categories->rowCount() == 0) {
    Manager::MaxError(1021, false);
    return;
  }
  auto* processor = new Processor();
  processor->Nondrop = text;
  processor->Category = selectedTable();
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
  App::Activate();
  if (Categories->rowCount() == 0 && !Dataflow::AddTable("Untitled", Tabs::Active)) return;
  if (Categories->rowCount() == 0) return;
  auto* processor = new Processor();
  processor->Dropped = items;
  processor->Category = selectedTable();
  processor->Run();
}

void Main::RBScroller(int position) {
  const int h = Bookmarks->sizeHintForRow(0) > 0 ? Bookmarks->sizeHintForRow(0) : 18;
  int target = position == -1 ? Bookmarks->verticalScrollBar()->value() : position;
  if (Bookmarks->rowCount() * h < Bookmarks->height() - 16) target = 0;
  Bookmarks->verticalScrollBar()->setValue(target);
  Bookmarks->viewport()->repaint();
}

QString Main::selectedTable() const {
  const int r = Categories->listIndex();
  return r < 0 ? QString() : Categories->cellTag(r, 1).toString();
}

}  // namespace zol
