#include "ui/prefs/Settings.h"

#include "app/Additions.h"
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/Errors.h"
#include "app/Objects.h"
#include "formats/rtf/RtfEditField.h"
#include "formats/rtf/RtfParser.h"
#include "platform/Browser.h"
#include "platform/Files.h"
#include "platform/WindowSystem.h"
#include "prefs/Cache.h"
#include "retrieval/Processor.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/ChromeKinds.h"
#include "ui/chrome/ControlRoutines.h"
#include "ui/chrome/Iconbox.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/PagePanel.h"
#include "ui/chrome/Parking.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/ProgressWheel.h"
#include "ui/chrome/Reentry.h"
#include "ui/chrome/Revertlet.h"
#include "ui/chrome/Swatch.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/TabPanel.h"
#include "ui/chrome/UpDownArrows.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/chrome/WindowFront.h"
#include "ui/dialogs/Collections.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/CacheBinding.h"
#include "ui/prefs/Dontrename.h"
#include "ui/prefs/Help.h"
#include "ui/prefs/SettingsLayout.h"
#include "ui/prefs/SettingsPanes.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <initializer_list>
#include <memory>
#include <type_traits>

namespace zol {

namespace {

// Save and Cancel both read the file back and rebuild the main window's tabs, yielding as they
// go: neither runs inside itself or inside the other.
constexpr char kCommit[] = "Save or Cancel";

// The preferences window is no longer the front window.
void leaveFront() {
  if (Manager::WindowFront == "Settings") Manager::WindowFront.clear();
}

struct Section {
  const char* name;
  int button;
  const char* title;
  int page;
};
constexpr Section kSections[] = {
    {"ToolGeneral", 0, "General Settings", 0},   {"ToolNetwork", 1, "Network Options", 2},
    {"ToolSections", 2, "Sections", 1},          {"ToolInterface", 3, "Appearance Preferences", 0},
    {"ToolAdvanced", 4, "Advanced Options", 4},  {"ToolInitial", 6, "Initial Setup", 0},
    {"ToolAbout", 7, "About Zol Tarnquill", 3},
};

// The Appearance categories: row text, page of the category panel, row picture.
struct Category {
  const char* text;
  int page;
  const char* strip;  // an embedded picture split into image and mask
  const char* file;   // else a PNG of the Images folder
};
constexpr Category kCategories[] = {
    {"Window", 0, "window", nullptr},      {"Tabs", 5, "tabicon", nullptr},
    {"Listbox", 3, "listbox_icon", nullptr}, {"Favicons", 1, nullptr, "heart.png"},
    {"Titles", 2, nullptr, "column.png"},  {"Sounds", 6, "Sound", nullptr},
    {"Errors", 4, "TinyAlert", nullptr},   {"Themes", 7, nullptr, "monitor_rgb.png"},
};
}  // namespace

void Settings::closeWindow() {
  if (exists()) get().close();
}

Settings::Settings() {
  setObjectName("Settings");
  Layout();
  CreateControls();
  SetupBindings();
  AddMenuHandlers();
}

void Settings::Layout() {
  setWindowTitle("General Settings");
  MyToolbar = new Dontrename(this);
  const int band = MyToolbar->sizeHint().height();
  MyToolbar->setGeometry(0, 0, 500, band);
  auto* area = new Canvas(this);
  area->setObjectName("qt_content");
  area->setBackdrop(Pictures::settings_bkg());
  area->setGeometry(0, band, 500, 350);
  content_ = area;
  setFixedSize(500, band + 350);
  setSizeGripEnabled(false);
  // A title bar without close, minimise or zoom box.
  setWindowFlags(windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void Settings::CreateControls() {
  WindowBuilder build(content_, QSize(500, 350), chromeKinds());
  for (const Row& row : settingsLayout()) {
    QWidget* w = build.add(row);
    controls_.push_back(w);
    byName_.insert(row.name, w);
  }
  // The toolbar is the window's control too; it stands in the band above the content.
  controls_.push_back(MyToolbar);
  byName_.insert(MyToolbar->objectName(), MyToolbar);
  takeControls();
  // Every control is named for screen readers: those without a caption or a name of their
  // own by their name in the layout. A captioned one is read by the caption it shows.
  for (QWidget* w : controls_) {
    if (w->accessibleName().isEmpty() && !captioned(w)) w->setAccessibleName(w->objectName());
  }
  attachHandlers();
  attachPanes();
  attachImportResetCookies();
  pictureButtons();
  AssistantOpen();
  ListBox1_Open();
  // What stands outside the window, the other sections' containers among it, is parked.
  for (QWidget* w : controls_) {
    if (w->parentWidget() == content_) parkIfOutside(w);
  }
  // The General canvas moves itself into view as it opens.
  placeOrPark(Panel1, {0, Panel1->y()});
}

void Settings::takeControls() {
  const auto take = [this](auto*& member, const char* name) {
    using Kind = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
    member = dynamic_cast<Kind*>(byName_.value(QString::fromLatin1(name)));
    // A misspelt name must not leave a control silently without its handlers.
    if (!member) qFatal("Settings: the layout has no control \"%s\" of its kind", name);
  };
  take(Panel1, "Panel1");
  take(Panel2, "Panel2");
  take(Panel3, "Panel3");
  take(PrefPanel, "PrefPanel");
  take(Connections, "Connections");
  take(Sectionpanel, "Sectionpanel");
  take(Booktabs, "Booktabs");
  take(pPanel1, "pPanel1");
  take(InitialPanel, "InitialPanel");
  take(ListBox1, "ListBox1");
  take(Tablist, "Tablist");
  take(Jumper, "Jumper");
  take(PopupMenu38, "PopupMenu38");
  take(BackButton, "BackButton");
  take(BackButton1, "BackButton1");
  take(PrefsLink3, "PrefsLink3");
  take(PrefsLink4, "PrefsLink4");
  take(StaticText251, "StaticText251");
  take(Oneof, "Oneof");
  take(Canvas19, "Canvas19");
  take(Canvas20, "Canvas20");
  take(Canvas22, "Canvas22");
  take(Canvas18, "Canvas18");
  take(Canvas23, "Canvas23");
  take(Canvas24, "Canvas24");
  const char* const clicks[] = {"Canvas1", "Canvas11", "Canvas12", "Canvas13", "Canvas14", "Canvas15"};
  for (std::size_t i = 0; i < Clicks.size(); ++i) take(Clicks[i], clicks[i]);
  take(PushButton1, "PushButton1");
  take(PushButton6, "PushButton6");
  take(BevelButton1, "BevelButton1");
  take(CheckBox30, "CheckBox30");
  take(FaviDownload, "FaviDownload");
  take(FaviGeneric, "FaviGeneric");
  take(BevelButton4, "BevelButton4");
  take(Revertlet1, "Revertlet1");
  take(EditField16, "EditField16");
  take(Revertlet19, "Revertlet19");
  take(CtrlLiveresize, "CtrlLiveresize");
  take(CtrlRemember, "CtrlRemember");
  take(CtrlForget, "CtrlForget");
  take(WinTop, "WinTop");
  take(WinLeft, "WinLeft");
  take(WinWidth, "WinWidth");
  take(WinHeight, "WinHeight");
  take(BevelButton12, "BevelButton12");
  take(Transparency, "Transparency");
  take(TransValue, "TransValue");
  take(Swatch1, "Swatch1");
  take(Swatch2, "Swatch2");
  take(Swatch3, "Swatch3");
  take(Swatch4, "Swatch4");
  take(Swatch5, "Swatch5");
  take(Swatch6, "Swatch6");
  take(RowDisplay, "RowDisplay");
  take(editfield99, "editfield99");
  take(UpDownArrows13, "UpDownArrows13");
  take(BookmarkSize, "BookmarkSize");
  take(UpDownArrows10, "UpDownArrows10");
  take(Popunder, "Popunder");
  take(Fonts, "Fonts");
  take(Revertlet20, "Revertlet20");
  take(Revertlet23, "Revertlet23");
  take(Revertlet21, "Revertlet21");
  take(Revertlet22, "Revertlet22");
  take(CheckBox28, "CheckBox28");
  take(BConnections, "BConnections");
  take(EditField17, "EditField17");
  take(CheckBox72, "CheckBox72");
  take(EditField20, "EditField20");
  take(UpDownArrows14, "UpDownArrows14");
  take(CheckBox76, "CheckBox76");
  take(EditField2, "EditField2");
  take(UpDownArrows2, "UpDownArrows2");
  take(StaticText85, "StaticText85");
  take(CheckBox94, "CheckBox94");
  take(Percentage, "Percentage");
  take(UpDownArrows15, "UpDownArrows15");
  take(CheckBox17, "CheckBox17");
  take(Switchex1, "Switchex1");
  take(Canvas21, "Canvas21");
  take(UpDownArrows9, "UpDownArrows9");
  take(RadioButton25, "RadioButton25");
  take(CheckBox44, "CheckBox44");
  take(BevelButton24, "BevelButton24");
  take(RadioButton31, "RadioButton31");
  take(RadioButton32, "RadioButton32");
  take(StaticText82, "StaticText82");
  take(Slider2, "Slider2");
  take(StaticText83, "StaticText83");
  take(textfield, "textfield");
  take(UpDownArrows16, "UpDownArrows16");
  take(UpDownArrows1, "UpDownArrows1");
  take(UpDownArrows12, "UpDownArrows12");
  take(EditField23, "EditField23");
  take(BevelButton20, "BevelButton20");
  take(Revertlet10, "Revertlet10");
  take(Revertlet15, "Revertlet15");
  take(Revertlet16, "Revertlet16");
  take(Revertlet18, "Revertlet18");
  take(Revertlet25, "Revertlet25");
  take(Revertlet27, "Revertlet27");
  take(Revertlet2, "Revertlet2");
  take(Revertlet24, "Revertlet24");
  take(Revertlet26, "Revertlet26");
  take(Revertlet3, "Revertlet3");
  take(Canvas7, "Canvas7");
  take(Canvas8, "Canvas8");
  take(Iconbox1, "Iconbox1");
  take(Iconbox2, "Iconbox2");
  take(ListBox2, "ListBox2");
  take(Automatic, "Automatic");
  take(Manual, "Manual");
  take(Slider1, "Slider1");
  take(Speed, "Speed");
  take(PrefsLink2, "PrefsLink2");
  take(PopupMenu32, "PopupMenu32");
  take(PopupMenu29, "PopupMenu29");
  take(Testing, "Testing");
  take(RtfEditField1, "RtfEditField1");
  take(PopupMenu1, "PopupMenu1");
  take(Revertlet6, "Revertlet6");
  take(TabPanel2, "TabPanel2");
  take(BevelButton17, "BevelButton17");
  take(BevelButton19, "BevelButton19");
  take(BevelButton7, "BevelButton7");
  take(BevelButton6, "BevelButton6");
  take(PushButton9, "PushButton9");
  take(Sendkukis, "Sendkukis");
}

void Settings::attachHandlers() {
  connect(MyToolbar, &Dontrename::Action, this, &Settings::MyToolbar_Action);
  connect(PushButton1, &QPushButton::clicked, this, &Settings::PushButton1_Action);
  connect(PushButton6, &QPushButton::clicked, this, &Settings::PushButton6_Action);
  connect(ListBox1, &ListBox::change, this, &Settings::ListBox1_Change);
  connect(PopupMenu38, &QComboBox::currentIndexChanged, this, &Settings::PopupMenu38_Change);
  connect(BackButton, &PrefsLink::Clicked, this, &Settings::BackButton_Clicked);
  connect(PrefsLink3, &PrefsLink::Clicked, this, &Settings::PrefsLink3_Clicked);
  connect(StaticText251, &PrefsLink::Clicked, this, &Settings::StaticText251_Clicked);
  connect(PrefsLink4, &PrefsLink::Clicked, this, &Settings::PrefsLink4_Clicked);
  connect(BackButton1, &PrefsLink::Clicked, this, &Settings::BackButton1_Clicked);
  connect(BevelButton1, &QPushButton::clicked, this, &Settings::BevelButton1_Action);
  connect(InitialPanel, &PagePanel::change, this, &Settings::initialPageChanged);
  Jumper->installEventFilter(this);
  // Escape reaches the cancel button.
  connect(this, &QWindow::KeyDown, this, [this](const QString& key) {
    if (key == QLatin1String("\x1b")) Cancel();
  });

  // The link marks on "Display or Links" and the mouse-click icons.
  Canvas7->setBackdrop(Additions::DrawMe(Pictures::List_Info()));
  Canvas8->setBackdrop(Additions::DrawMe(Pictures::List_Launch()));
  const QImage clicks = Additions::DrawMe(Pictures::clicks());
  for (Canvas* c : Clicks) c->setBackdrop(clicks);
}

// The help buttons and the Sections stepper are pictures that the press and release swap.
void Settings::pictureButtons() {
  const QImage help = Additions::DrawPNG("helpbutton.png");
  for (Canvas* c : {Canvas18, Canvas23, Canvas24}) {
    c->setBackdrop(help);
    c->installEventFilter(this);
    handleScreenReaderPress(c, [this, c] { pictureButtonReleased(c); });
  }
  Canvas22->setBackdrop(Additions::DrawPNG("stepper.png"));
  Canvas22->installEventFilter(this);
  handleScreenReaderPress(Canvas22, [this] { pictureButtonReleased(Canvas22); });
}

// The release of a help button or the stepper, wherever it is.
void Settings::pictureButtonReleased(Canvas* canvas) {
  if (canvas == Canvas22) {
    // Either half flips the pop-up; the pop-up's change shows the matching page.
    PopupMenu38->setCurrentIndex(PopupMenu38->currentIndex() == 0 ? 1 : 0);
    canvas->setBackdrop(Additions::DrawPNG("stepper.png"));
    canvas->repaint();
    return;
  }
  canvas->setBackdrop(Additions::DrawPNG("helpbutton.png"));
  canvas->repaint();
  if (canvas == Canvas18) {
    Help::Explain(Help::concurrentTitle(), Help::concurrentBody());
  } else {
    Help::Explain(Help::retrievalTitle(), Help::retrievalBody());
  }
}

bool Settings::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Jumper && event->type() == QEvent::KeyPress) {
    return Jumper_KeyDown(static_cast<QKeyEvent*>(event)->text());
  }
  auto* canvas = qobject_cast<Canvas*>(watched);
  if (!canvas || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)) {
    return QWindow::eventFilter(watched, event);
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton || !canvas->isEnabled()) return QWindow::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonRelease) {
    pictureButtonReleased(canvas);
    return true;
  }
  if (canvas == Canvas22) {
    canvas->setBackdrop(Additions::DrawPNG(mouse->position().x() > 25 ? "stepper_right.png" : "stepper_left.png"));
  } else {
    canvas->setBackdrop(Additions::DrawPNG("helpbuttonpushed.png"));
  }
  canvas->repaint();
  return true;
}

void Settings::SetupBindings() {
  const auto follow = [this] {
    for (QWidget* w : std::initializer_list<QWidget*>{FaviDownload, FaviGeneric, BevelButton4, Revertlet1}) {
      w->setEnabled(CheckBox30->isChecked());
    }
  };
  connect(CheckBox30, &QCheckBox::toggled, this, follow);
  follow();
}

int Settings::ControlCount() const { return static_cast<int>(controls_.size()); }

QWidget* Settings::Control(int index) const {
  return index >= 0 && index < ControlCount() ? controls_[static_cast<size_t>(index)] : nullptr;
}

QWidget* Settings::control(const QString& name) const { return byName_.value(name); }

void Settings::Director(const QString& item) {
  const Section* section = nullptr;
  for (const Section& s : kSections) {
    if (item == QLatin1String(s.name)) section = &s;
  }
  if (!section) return;
  TBItem = item;
  setWindowTitle(QString::fromLatin1(section->title));
  // Only the shown section's button stays pushed: the toolbar does not release the others.
  for (int i = 0; i < MyToolbar->count(); ++i) {
    QAction* button = MyToolbar->Item(i);
    if (button->isCheckable()) button->setChecked(i == section->button);
  }
  PrefPanel->setValue(section->page);
  const auto placeX = [](QWidget* w, int x) { placeOrPark(w, {x, w->y()}); };
  const auto placeY = [](QWidget* w, int y) { placeOrPark(w, {w->x(), y}); };
  placeX(Panel1, item == "ToolGeneral" ? 0 : 500);
  placeX(Panel2, item == "ToolInterface" ? 0 : 1000);
  placeX(Panel3, item == "ToolInitial" ? 0 : 1500);
  placeY(Connections, item == "ToolNetwork" ? 129 : 380);
  placeY(Sectionpanel, item == "ToolSections" ? 36 : item == "ToolAdvanced" ? 850 : 570);
  placeY(Booktabs, item == "ToolSections" && Sectionpanel->Value() == 0 ? 41 : 986);
}

void Settings::MyToolbar_Action(QAction* item) {
  const QString name = Dontrename::nameOf(item);
  if (name == TBItem && item) item->setChecked(true);
  Director(name);
}

void Settings::ListBox1_Open() {
  auto* list = ListBox1;
  UIList.clear();
  for (int row = 0; row <= list->lastIndex(); ++row) UIList.insert(list->cell(row, 0), row);
  for (const Category& c : kCategories) {
    const auto it = UIList.constFind(QString::fromLatin1(c.text));
    if (it == UIList.constEnd()) continue;
    const QImage picture = c.strip ? Additions::DrawMe(Pictures::picture(QString::fromLatin1(c.strip)))
                                   : Additions::DrawPNG(QString::fromLatin1(c.file));
    list->setRowPicture(*it, picture);
  }
}

void Settings::ListBox1_Change() {
  auto* list = ListBox1;
  const int row = list->listIndex();
  AppearanceRow = row >= 0 ? list->cell(row, 0) : QString();
  if (row < 0) return;
  for (const Category& c : kCategories) {
    if (AppearanceRow == QLatin1String(c.text)) {
      pPanel1->setValue(c.page);
    }
  }
}

void Settings::ShowInFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void Settings::Selection(const QString& row) {
  auto* list = ListBox1;
  int found = -1;
  for (int i = 0; i <= list->lastIndex(); ++i) {
    if (list->cell(i, 0) == row) found = i;
  }
  list->setListIndex(found);
}

void Settings::JumpJumper(int, bool) {}

bool Settings::Jumper_KeyDown(const QString& key) {
  if (key == QLatin1String("\t")) {
    JumpJumper(static_cast<qint8>(Tablist->listIndex()), false);
  }
  return false;
}

void Settings::PopupMenu38_Change() {
  Sectionpanel->setValue(PopupMenu38->currentIndex());
  placeOrPark(Booktabs, {Booktabs->x(), PopupMenu38->currentIndex() == 0 ? 41 : 986});
}

void Settings::crossLink(const QString& from, const QString& to) {
  BackTo = from;
  BackButton->setVisible(true);
  Director(to);
}

void Settings::BackButton_Clicked() {
  Director(BackTo);
  BackButton->setVisible(false);
}

void Settings::PrefsLink3_Clicked() {
  crossLink("ToolInitial", "ToolNetwork");
  Connections->setValue(0);
  update();
}

void Settings::StaticText251_Clicked() { linkToBookmarkTab("ToolInterface", 0); }

void Settings::PrefsLink4_Clicked() {
  crossLink("ToolNetwork", "ToolInitial");
  InitialPanel->setValue(1);
  update();
}

void Settings::BackButton1_Clicked() { linkToBookmarkTab("ToolInitial", 1); }

// The Sections section on its bookmark options, on that tab of Booktabs.
void Settings::linkToBookmarkTab(const QString& from, int tab) {
  crossLink(from, "ToolSections");
  Sectionpanel->setValue(0);
  Booktabs->setValue(tab);
  placeOrPark(Booktabs, {Booktabs->x(), 41});
  update();
}

// The assistant's page counter and its Previous and Next buttons follow its page.
void Settings::initialPageChanged() {
  const int page = InitialPanel->Value();
  Oneof->setProperty("text", QStringLiteral("%1 of 3").arg(page + 1));
  Canvas19->setEnabled(page > 0);
  Canvas20->setEnabled(page < 2);
}

void Settings::RtfEditField1_Open() {
  auto* field = RtfEditField1;
  if (Objects::Aboutrtf().isEmpty()) return;
  // Read into a field of its own, so that the window may go while the reader yields; a file
  // that is missing or cannot be opened leaves the page empty.
  QPointer<RtfEditField> shown = field;
  auto reading = std::make_unique<RtfEditField>();
  // Only a regular file is read, and no more of it than such a document needs: a FIFO or a
  // device there must not hold the start, nor a huge file cost its time and memory.
  const std::optional<platform::FileBytes> about =
      platform::readRegularFile(Objects::Aboutrtf(), platform::kMaxAboutDocument);
  if (!about) return;
  QBuffer buffer;
  buffer.setData(about->bytes);
  buffer.open(QIODevice::ReadOnly);
  RtfParser parser;
  parser.Parse(buffer, *reading);
  if (!shown) return;
  shown->setDocument(reading->document()->clone(shown));
  shown->verticalScrollBar()->setValue(0);
}

QString Settings::donationAddress() {
  return QStringLiteral("https://www.paypal.com/cgi-bin/webscr?") +
         QStringLiteral("cmd=_xclick&business=donations%40zolvane%2ecom") +
         QStringLiteral("&item_name=Zol%20Tarnquill%20Development%20fund") +
         QStringLiteral("&no_shipping=0&no_note=1&tax=0&currency_code=USD") +
         QStringLiteral("&lc=US&bn=PP%2dDonationsBF&charset=UTF%2d8");
}

void Settings::BevelButton1_Action() { platform::OpenAddress(donationAddress()); }

void Settings::ListCollections(std::vector<BrowserCollection> collections) {
  Collection = std::move(collections);
  Collections& picker = Collections::get();
  for (int i = 0; i < static_cast<int>(Collection.size()); ++i) {
    picker.Collist->addRow(Collection[i].Title);
    picker.Collist->setCellCheck(i, 0, true);
  }
  picker.ShowWithin(this);
}

void Settings::Import() {
  QString joined;
  if (Collections::exists()) {
    const ListBox* list = Collections::get().Collist;
    for (int i = 0; i < list->rowCount() && i < static_cast<int>(Collection.size()); ++i) {
      if (!list->cellCheck(i, 0) || !Collection[i].HasChildren) continue;
      for (const QString& url : Collection[i].URLStrings) {
        if (url.isEmpty() || url.startsWith("feed://", Qt::CaseInsensitive)) continue;
        joined += url + "\r";
      }
    }
  }
  Tabs::Swap("Bookmarks");
  if (!Dataflow::AddTable("Safari", "Bookmarks")) return;
  auto* processor = new Processor(RunPages());
  processor->Nondrop = joined;
  processor->Category = Main::get().selectedTable();
  Main::TakeInBeforeQuit(processor, {QStringLiteral("the imported Safari bookmarks")});
  processor->Run();
}

bool Settings::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Event_Activate();
  return QWindow::event(e);
}

void Settings::Event_Open() {
  ControlRoutines::Center(this);
  RtfEditField1_Open();
}

void Settings::Event_Activate() {
  if (activating_) return;  // one activation at a time
  activating_ = true;
  QPointer<Settings> self = this;
  if (Initial) Cache::Prefshow();
  if (!self) return;
  CtrlForget->setChecked(!CtrlRemember->isChecked());
  Manager::WindowFront = "Settings";
  Initial = false;
  Releasing = false;
  activating_ = false;
}

void Settings::Event_Close() { leaveFront(); }

void Settings::closeEvent(QCloseEvent* e) {
  // A close that the window system still delivers (a close box, Alt+F4) is Cancel; the
  // program's own closes (Command-Q, the close routine) end the window.
  if (e->spontaneous()) {
    e->ignore();
    Cancel();
    return;
  }
  Event_Close();
  e->accept();
}

// A dialog's own close request (the window system's, or a caller's reject) is Cancel.
void Settings::reject() { Cancel(); }

void Settings::PushButton1_Action() {
  const Reentry once(this, kCommit);
  if (!once) return;
  QPointer<Settings> self = this;
  JumpJumper(static_cast<qint8>(Tablist->listIndex()), false);
  const auto atLeast = [](QLineEdit* field, double least, bool beep) {
    if (Additions::Val(field->text()) >= least) return;
    if (beep) platform::beep();
    field->setText(QString::number(static_cast<qint64>(least)));
  };
  atLeast(WinTop, 0, false);
  atLeast(WinLeft, 0, false);
  atLeast(BConnections, 1, true);
  if (CtrlRemember->isChecked() && Main::exists() && Cache::Masterprefs()) {
    if (auto* record = Cache::Masterprefs()->Find("QVMainWindowPosition")) {
      (*record)->Value = Cache::FrameText(Main::get().geometry());
    }
  }
  atLeast(WinWidth, Main::exists() ? Main::get().minimumWidth() : 465, false);
  atLeast(WinHeight, Main::exists() ? Main::get().minimumHeight() : 238, false);
  // Every number field into its range, as leaving it does: Return saves with the keyboard
  // still in a field.
  for (int i = 0; i < ControlCount(); ++i) {
    if (auto* field = qobject_cast<QLineEdit*>(Control(i))) Cache::BringIntoRange(field);
  }
  Cache::Prefsmod(nullptr);
  if (!Cache::Save()) {
    // The file keeps its old values; reading it back would put them over the user's choices,
    // which the store and the window keep until a Save finds room, or the close routine does.
    Manager::MaxError(2023, false);
    return;
  }
  Cache::Prefsread(true);
  leaveFront();
  if (self) hide();
}

void Settings::Cancel() {
  const Reentry once(this, kCommit);
  if (!once) return;
  QPointer<Settings> self = this;
  walk_->stop();  // the slider shows the stored speed, not a measured one still on its way
  leaveFront();
  Releasing = true;
  Cache::Prefsread(true);
  if (!self) return;
  Cache::Prefshow();
  if (!self) return;
  hide();
  if (Main::exists()) Main::get().DebriefList();
  // The category list's colour came back with the file too: it is drawn again.
  if (Main::exists() && Main::get().CategoryList) Main::get().CategoryList->viewport()->update();
}

}  // namespace zol
