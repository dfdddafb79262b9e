#include "ui/main/Main.h"

#include "app/Additions.h"
#include "app/App.h"
#include "app/Dataflow.h"
#include "app/Objects.h"
#include "platform/Fiber.h"
#include "prefs/Cache.h"
#include "retrieval/Manager.h"
#include "retrieval/Processor.h"
#include "ui/chrome/MUBookmark.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSoundEffect>
#include <QSplitter>
#include <QVBoxLayout>

namespace zol {

namespace {
QPointer<Main>& instance() {
  static QPointer<Main> window;
  return window;
}
}  // namespace

Main& Main::get() {
  if (!instance()) {
    instance() = new Main();
    instance()->OpenRoutine();
    instance()->show();
  }
  return *instance();
}

bool Main::exists() { return !instance().isNull(); }

void Main::destroy() {
  delete instance().data();
  instance() = nullptr;
}

Main::Main() {
  setObjectName("Main");
  setWindowTitle("Zol Tarnquill");
  resize(494, 359);
  setMinimumSize(465, 238);
  setMaximumSize(1200, 800);
  CreateControls();
}

void Main::CreateControls() {
  setMenuBar(&MUBookmark::get());

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  TabLink = new QLabel(QString::fromUtf8("Tab options\u2026"), central);
  TabLink->setObjectName("TabLink");
  TabLink->setEnabled(false);
  column->addWidget(TabLink);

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
  Dryswitch = new QCheckBox("Auto retrieval", bar);
  Dryswitch->setObjectName("Dryswitch");
  Dryswitch->setChecked(true);
  row->addWidget(Dryswitch);
  Statusbkg = new QWidget(bar);
  Statusbkg->setObjectName("Statusbkg");
  auto* status = new QHBoxLayout(Statusbkg);
  status->setContentsMargins(0, 0, 0, 0);
  StatusTXT = new QLabel("Loading", Statusbkg);
  StatusTXT->setObjectName("StatusTXT");
  status->addWidget(StatusTXT);
  row->addWidget(Statusbkg, 1);
  column->addWidget(bar);

  setCentralWidget(central);
  connect(Categories, &ListBox::change, this, &Main::Categories_Change);

  Loader = new Fiber([this] { Loader_Run(); }, this);
  Loader->setObjectName("Loader");
}

void Main::OpenRoutine() {
  Objects::Initialize();
  Cache::Prefsread(true);
  Cache::Mainposition(Cache::Getprefs("QVMainWindowPosition").toString());
  setWindowOpacity(Cache::Getprefs("QVTransperancyValue").toFloat());
  Tabs::Swap(Cache::Getprefs("QVLastSelectedTab").toString());
  Dryswitch->setChecked(!Cache::Getprefs("QVManualBookmarkEntry").toBool());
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
  Statusbkg->setVisible(false);
  if (Cache::Newbie) Settings::get().show();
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
  auto found = Dataflow::MAXDBTables ? Dataflow::MAXDBTables->select("SELECT * FROM Categories")
                                     : std::optional<RecordSet>();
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
      Categories->setCellTag(r, 1, "Table_" + QString::number(rs.idxField(0).toLongLong()));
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
  Bookmarks->deleteAllRows();
  const QString table = Categories->cellTag(Nowcatz, 1).toString();
  if (!isCategoryTable(table) || !Dataflow::MaxDB) return;
  auto found = Dataflow::MaxDB->select("SELECT * FROM " + table);
  Dataflow::DBRecord = found ? *found : RecordSet();
  RecordSet& rs = Dataflow::DBRecord;
  while (!rs.eof()) {
    Bookmarks->addRow(rs.field("fTitle").toString());
    const int r = Bookmarks->lastIndex();
    Bookmarks->setCell(r, 1, rs.field("fHostname").toString());
    Bookmarks->setCellTag(r, 0, rs.field("fHandle"));
    rs.moveNext();
  }
}

void Main::Receptacle() {
  const QString text = QApplication::clipboard()->text();
  if (text.isEmpty()) return;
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

void Main::RBScroller(int position) {
  if (position >= 0) Bookmarks->verticalScrollBar()->setValue(position);
  Bookmarks->viewport()->update();
}

QString Main::selectedTable() const {
  const int r = Categories->listIndex();
  return r < 0 ? QString() : Categories->cellTag(r, 1).toString();
}

}  // namespace zol
