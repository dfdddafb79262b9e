#include "ui/prefs/Settings.h"

#include "app/Dataflow.h"
#include "platform/System.h"
#include "prefs/Cache.h"
#include "retrieval/Manager.h"
#include "retrieval/Processor.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Swatch.h"
#include "ui/chrome/Switchex.h"
#include "ui/dialogs/Collections.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

namespace zol {

namespace {
QPointer<Settings>& instance() {
  static QPointer<Settings> window;
  return window;
}

bool isControl(const QWidget* w) {
  const QString name = w->objectName();
  return !name.isEmpty() && !name.startsWith("qt_");
}

// The preferences window is no longer the front window.
void leaveFront() {
  if (Manager::WindowFront == "Settings") Manager::WindowFront.clear();
}
}  // namespace

Settings& Settings::get() {
  if (!instance()) instance() = new Settings();
  return *instance();
}

bool Settings::exists() { return !instance().isNull(); }

void Settings::closeWindow() {
  if (instance()) instance()->close();
}

void Settings::destroy() {
  delete instance().data();
  instance() = nullptr;
}

Settings::Settings() {
  setObjectName("Settings");
  setWindowTitle("Preferences");
  resize(600, 420);
  CreateControls();
}

void Settings::CreateControls() {
  auto* outer = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  auto* page = new QWidget(scroll);
  auto* form = new QFormLayout(page);
  scroll->setWidget(page);
  outer->addWidget(scroll, 1);

  const auto name = [](QWidget* w, const char* n) {
    w->setObjectName(QString::fromLatin1(n));
    return w;
  };
  const auto edit = [&](const char* n, const char* text, int maxLength = 0) {
    auto* field = new QLineEdit(QString::fromUtf8(text), page);
    if (maxLength > 0) field->setMaxLength(maxLength);
    return name(field, n);
  };
  const auto check = [&](const char* n, const char* caption, bool on) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), page);
    box->setChecked(on);
    return name(box, n);
  };
  const auto swatch = [&](const char* n) { return name(new Swatch(page), n); };
  const auto slider = [&](const char* n, int min, int max, int value, int pageStep) {
    auto* s = new QSlider(Qt::Horizontal, page);
    s->setRange(min, max);
    s->setValue(value);
    s->setSingleStep(1);
    s->setPageStep(pageStep);
    return name(s, n);
  };
  // A pair of radio buttons in a group of their own.
  const auto radios = [&](const char* first, const char* firstCaption, bool firstOn, const char* second,
                          const char* secondCaption) {
    auto* box = new QWidget(page);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* a = new QRadioButton(QString::fromUtf8(firstCaption), box);
    auto* b = new QRadioButton(QString::fromUtf8(secondCaption), box);
    name(a, first);
    name(b, second);
    (firstOn ? a : b)->setChecked(true);
    row->addWidget(a);
    row->addWidget(b);
    return box;
  };

  // Appearance.
  form->addRow("Window title:", edit("EditField16", "Zol Tarnquill"));
  form->addRow(check("CtrlLiveresize", "Enable Live Resizing", true));
  form->addRow(radios("CtrlRemember", "Remember Main Window Position", true, "CtrlForget", "Always Use this:"));
  form->addRow("Transparency:", slider("Transparency", 50, 100, 100, 1));
  form->addRow(check("CheckBox30", "Display Favicons", false));
  form->addRow(radios("FaviDownload", "Retreive Favicons from Website", true, "FaviGeneric", "Use Generic"));
  form->addRow("List background:", swatch("Swatch2"));
  form->addRow("Alternate rows:", swatch("Swatch1"));
  form->addRow(check("RowDisplay", "Display Info or Launch Links in Bookmark List", true));
  form->addRow("Row height:", edit("editfield99", "15"));
  form->addRow("Text size:", edit("BookmarkSize", "15"));
  auto* font = new QPushButton(page);
  font->setStyleSheet("text-align: left; padding-left: 5px;");
  form->addRow("Typeface:", name(font, "Popunder"));
  form->addRow("Text colour:", swatch("Swatch3"));
  form->addRow("Categories background:", swatch("Swatch6"));
  form->addRow("Active tab:", swatch("Swatch4"));
  form->addRow("Inactive tab:", swatch("Swatch5"));
  auto* lastTab = check("CheckBox82", "Remember Last Selected Tab", true);
  lastTab->setEnabled(false);
  form->addRow(lastTab);
  form->addRow(check("CheckBox28", "Show 'Tab Options\u2026' in Main Window", true));

  // Network.
  form->addRow(check("CheckBox72", "Send User-Agent String:", true));
  form->addRow("User agent:", edit("EditField17", "Zol Tarnquill/0.4 (Macintosh; N; Mac OS X)"));
  form->addRow(check("CheckBox76", "Limit HTTP Redirects:", true));
  form->addRow("Redirects:", edit("EditField20", "10", 2));
  auto* boost = new Switchex(page);
  form->addRow("Download acceleration:", name(boost, "Switchex1"));
  form->addRow(check("CheckBox17", "Start Acceleration ONLY if speed fails to reach", true));
  form->addRow("Percent:", edit("Percentage", "85", 2));
  form->addRow("Download segments:", edit("textfield", "8", 2));
  form->addRow("Concurrent connections:", edit("BConnections", "0", 2));
  auto* cookies = new QLabel("Listed Only", page);
  cookies->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  cookies->setStyleSheet("color: #7F7F7F;");
  cookies->hide();
  form->addRow(name(cookies, "Sendkukis"));

  // Sections.
  form->addRow("Save files to:", edit("EditField23", "Macintosh/Users/Username/Desktop/"));
  form->addRow(check("CheckBox94", "Limit Data Retrieval to:", true));
  form->addRow("KB:", edit("EditField2", "64"));

  // Initial setup.
  auto* bracket = new QComboBox(page);
  bracket->addItems({"Choose Speed", "Dialup (56kbps)", "DSL (256kbps)", "FIOS (5mbps)", "Cable (10mbps)",
                     "T3 (10mbps+)"});
  form->addRow("Speed:", name(bracket, "PopupMenu32"));
  auto* city = new QComboBox(page);
  city->addItems({"Choose City", "Atlanta", "Chicago", "Dallas", "Los Angeles", "NYC", "San Fransisco", "Seattle",
                  "Wash. D.C."});
  form->addRow("City:", name(city, "PopupMenu29"));
  form->addRow("Maximum download speed:", slider("Slider1", 28, 1179, 28, 20));

  // The bottom row.
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("PushButton6");
  auto* save = new QPushButton("Save", this);
  save->setObjectName("PushButton1");
  save->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  outer->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, &Settings::PushButton1_Action);
  connect(cancel, &QPushButton::clicked, this, &Settings::PushButton6_Action);
}

int Settings::ControlCount() const {
  int count = 0;
  for (const QWidget* w : findChildren<QWidget*>()) count += isControl(w) ? 1 : 0;
  return count;
}

QWidget* Settings::Control(int index) const {
  if (index < 0) return nullptr;
  for (QWidget* w : findChildren<QWidget*>()) {
    if (!isControl(w)) continue;
    if (index-- == 0) return w;
  }
  return nullptr;
}

QWidget* Settings::control(const QString& name) const { return findChild<QWidget*>(name); }

void Settings::Director(const QString& item) {
  static const QHash<QString, QString> titles{
      {"ToolGeneral", "General Settings"},         {"ToolNetwork", "Network Options"},
      {"ToolSections", "Sections"},                {"ToolInterface", "Appearance Preferences"},
      {"ToolAdvanced", "Advanced Options"},        {"ToolInitial", "Initial Setup"},
      {"ToolAbout", "About Zol Tarnquill"},
  };
  const auto it = titles.constFind(item);
  if (it == titles.constEnd()) return;
  setWindowTitle(*it);
  TBItem = item;
}

void Settings::Selection(const QString& row) {
  static const QStringList rows{"Window", "Tabs", "Listbox", "Favicons", "Titles", "Sounds", "Errors", "Themes"};
  AppearanceRow = rows.contains(row) ? row : QString();
}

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
        if (url.isEmpty() || url.startsWith("feed://")) continue;
        joined += url + "\r";
      }
    }
  }
  Tabs::Swap("Bookmarks");
  if (!Dataflow::AddTable("Safari", "Bookmarks")) return;
  auto* processor = new Processor();
  processor->Nondrop = joined;
  processor->Category = Main::get().selectedTable();
  processor->Run();
}

bool Settings::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Event_Activate();
  return QWindow::event(e);
}

void Settings::Event_Activate() {
  if (activating_) return;  // the store's yields let events run; one activation at a time
  activating_ = true;
  if (Initial) Cache::Prefshow();
  auto* remember = qobject_cast<QRadioButton*>(control("CtrlRemember"));
  auto* forget = qobject_cast<QRadioButton*>(control("CtrlForget"));
  if (remember && forget) forget->setChecked(!remember->isChecked());
  Manager::WindowFront = "Settings";
  Initial = false;
  Releasing = false;
  activating_ = false;
}

void Settings::Event_Close() {
  leaveFront();
}

void Settings::closeEvent(QCloseEvent* e) {
  Event_Close();
  e->accept();
}

void Settings::PushButton1_Action() {
  if (auto* connections = qobject_cast<QLineEdit*>(control("BConnections"))) {
    if (connections->text().trimmed().toDouble() < 1) {
      platform::beep();
      connections->setText("1");
    }
  }
  auto* remember = qobject_cast<QRadioButton*>(control("CtrlRemember"));
  if (remember && remember->isChecked() && Main::exists() && Cache::Masterprefs) {
    if (auto* record = Cache::Masterprefs->Find("QVMainWindowPosition")) {
      (*record)->Value = Cache::FrameText(Main::get().geometry());
    }
  }
  Cache::Prefsmod(nullptr);
  Cache::Save();
  Cache::Prefsread(true);
  leaveFront();
  hide();
}

void Settings::Cancel() {
  leaveFront();
  Releasing = true;
  Cache::Prefsread(true);
  Cache::Prefshow();
  hide();
  if (Main::exists()) Main::get().DebriefList();
}

}  // namespace zol
