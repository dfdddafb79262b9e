/*
 * Builds the window that edits one stored mark on seven tabs, loads a record into it and writes
 * back the fields that changed. The constructor lays the controls out from a table of rows, looks
 * up by name those used later and wires their signals. LoadMark fills the fields and remembers
 * them, SaveShown hands the differences to Dataflow, and ToolRelay chains the two to step through
 * the main window's list. Two fibers work beside this: one runs whois, the other puts up a chosen
 * icon. Fills, saves and look-ups can give way to other work, so afterwards they test that the
 * window still exists and that loads_ or cookieFills_ has not moved on. CreateTools has to run
 * before the first LoadMark, which switches its Previous and Next buttons.
 */
#include "ui/details/Details.h"

#include "app/Additions.h"
#include "app/App.h"
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/Errors.h"
#include "app/Objects.h"
#include "app/PictureBytes.h"
#include "app/Prompts.h"
#include "downloads/Cookies.h"
#include "platform/Browser.h"
#include "platform/Fiber.h"
#include "platform/Fonts.h"
#include "prefs/Cache.h"
#include "retrieval/PageEngine.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/ChromeKinds.h"
#include "ui/chrome/Iconbox.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Locks.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/OneLine.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/ProgressWheel.h"
#include "ui/chrome/Reentry.h"
#include "ui/chrome/TabPanel.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/chrome/WindowFront.h"
#include "ui/details/Showcase.h"
#include "ui/dialogs/Messenger.h"
#include "ui/main/Main.h"
#include "ui/prefs/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace zol {

namespace {

// The address: one line of meaning wrapped over several. Return is the window's, as in any
// one-line field, and no line break comes in with what is pasted or dropped.
class AddressField : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  // Return and Enter are declined instead of inserted: an ignored key event travels on to the
  // parent widget, which is how the key reaches the window. Every other key, Tab included, takes
  // the field's normal path.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      e->ignore();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }
  // Qt calls this for a paste and for a drop alike, so one override covers both. Data without text
  // inserts nothing.
  void insertFromMimeData(const QMimeData* source) override {
    if (!source || !source->hasText()) return;
    // insertPlainText replaces the selection, if there is one, and the base class is not called,
    // so nothing but this cleaned text gets in.
    insertPlainText(withoutLineBreaks(source->text()));
    // The field shows no scroll bar (see oneLine), so after a long paste the caret has to be
    // scrolled into view here.
    ensureCursorVisible();
  }
};

// A plain function, because the BMAddress row passes it as its .make, which takes a function from
// parent to new widget.
QWidget* addressField(QWidget* parent) { return new AddressField(parent); }

// The width is both the minimum and the maximum of the window, so only the height can change, from
// kHeight to kTallest.
constexpr int kWidth = 470;
constexpr int kHeight = 355;
constexpr int kTallest = 800;
// Bounds for the left edge of the Website tab's splitter, in window coordinates. At 149 the
// description is 130 wide and the keywords 293; at 290 they are 271 and 152.
constexpr int kGripLeast = 149;
constexpr int kGripMost = 290;

const QString kWhoisNotice = QStringLiteral("Whois lookup can take up to 30 seconds depending on server.");
// Doubles as a marker: LoadMark shows it for an empty note and records it as the loaded text, and
// a click into the field compares with it. All three need the same constant, or the placeholder
// would be saved as a note.
const QString kNotePlaceholder = QStringLiteral("Enter Notes here...");
const QString kReadOnly = QStringLiteral("This property is read-only");

// Neither set has a right lock, as the window's width is fixed. kGrows ties a control to the top
// and the bottom, so its height follows the window; kMoves ties it to the bottom alone, so it
// keeps its size and travels with the lower edge.
constexpr unsigned kGrows = LockLeft | LockTop | LockBottom;
constexpr unsigned kMoves = LockLeft | LockBottom;

// This and the helpers below are .setup functions for layout rows and so take a bare QWidget. The
// qobject_cast yields null for another class, and the call then changes nothing.
void noBorder(QWidget* w) {
  if (auto* line = qobject_cast<QLineEdit*>(w)) line->setFrame(false);
}

// Tries both classes because a row becomes a QLineEdit or, when it is multiline, a QPlainTextEdit;
// at most one of the casts succeeds.
void readOnly(QWidget* w) {
  if (auto* line = qobject_cast<QLineEdit*>(w)) line->setReadOnly(true);
  if (auto* area = qobject_cast<QPlainTextEdit*>(w)) area->setReadOnly(true);
}

// Used where a field wraps one value over a few lines, so that a bar does not take width from the
// text.
void noScrollBar(QWidget* w) {
  if (auto* area = qobject_cast<QPlainTextEdit*>(w)) area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// A field of one line of meaning wrapped over several: Tab moves the keyboard on.
void oneLine(QWidget* w) {
  noScrollBar(w);
  if (auto* area = qobject_cast<QPlainTextEdit*>(w)) area->setTabChangesFocus(true);
}

// The bar stays on even for short text, so the width available for wrapping does not change as the
// text grows.
void scrollBar(QWidget* w) {
  if (auto* area = qobject_cast<QPlainTextEdit*>(w)) area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// A 20 by 20 overlay that strikes out an icon that is missing.
QImage strikeOut() {
  QImage picture(20, 20, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xCC, 0x00, 0x00), 2));
  p.drawLine(QPointF(3, 17), QPointF(17, 3));
  return picture;
}

// A fully transparent picture rather than a null one, for the places where Favitrol has no icon to
// show.
QImage blank16() {
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  return picture;
}

// A stored date in the long form the window shows: "Wednesday, September 30, 2007".
QString longDate(const QVariant& stored) {
  // Tries the exact text format first, then whatever conversion the QVariant itself offers, which
  // covers a column that arrives as a real date. If both fail the result is empty and the label
  // shows nothing.
  QDateTime when = QDateTime::fromString(stored.toString(), "yyyy-MM-dd HH:mm:ss");
  if (!when.isValid()) when = stored.toDateTime();
  if (!when.isValid()) return QString();
  // The locale is fixed, so day and month names stay English whatever language the system uses.
  return QLocale(QLocale::English, QLocale::UnitedStates).toString(when.date(), "dddd, MMMM d, yyyy");
}

}  // namespace

// --- The tool --------------------------------------------------------------------------------

Toolbary::Toolbary(Details* window, int index, QWidget* parent) : QWidget(parent), window_(window), index_(index) {
  // The button takes no focus, so the keyboard stays in the field being edited while Previous or
  // Next is pressed. The index is kept in index_ for the window and also as a property on the
  // widget.
  setObjectName("Toolbary");
  setProperty("controlIndex", index);
  setFocusPolicy(Qt::NoFocus);
}

// The tool holds no look of its own: caption, icon and pressed state live in the window's lists,
// so the window does the drawing and the tool supplies only the painter and its index.
void Toolbary::paintEvent(QPaintEvent*) {
  if (index_ < 1) return;  // the template draws nothing
  QPainter p(this);
  window_->Toolbary_Paint(this, p);
}

// --- The window ------------------------------------------------------------------------------

int Details::WhoisLimitMs = 30000;

// The order in here matters. Rows are added first, parents before the rows that name them; then
// the members are looked up by the same names; only then can the fibers, start values and signal
// connections use those members. A control renamed in the table has to be renamed in its lookup
// too. The main window becomes the parent only if it already exists; this constructor does not
// create it.
Details::Details() : SingleWindow(Main::exists() ? &Main::get() : nullptr, Qt::Dialog) {
  setObjectName("Details");
  setWindowTitle("Edit Bookmark");
  // A movable modal window: a title bar without close, minimise or zoom box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // Modal to the main window only: the list it steps through stays as it is, and a window that
  // one of its links opens (the preferences) can be used while it is up.
  setWindowModality(Qt::WindowModal);

  const Kinds kinds = chromeKinds();
  WindowBuilder build(this, {kWidth, kHeight}, kinds);
  const QColor blue(0x0000FF);
  const QColor grey(0x7F7F7F);
  const Qt::Alignment right = Qt::AlignRight;
  // Makes a row for an underlined blue link. A negative page would put the link on the window
  // itself, with no parent; the calls below all name a tab.
  auto link = [&](const QString& name, int page, QRect place, const QString& text, const QString& tip = {},
                  Qt::Alignment align = {}, bool enabled = true) -> Row {
    return {.name = name, .kind = "PrefsLink", .parent = page < 0 ? QString() : "TabPanel1", .page = page,
            .place = place, .enabled = enabled, .text = text, .underline = true, .align = align, .color = blue,
            .tip = tip};
  };
  // Makes the small mark that stands beside a field the user cannot change; its tip says so.
  auto lock = [&](const QString& name, int page, int left, int top) -> Row {
    return {.name = name, .kind = "Lock", .parent = "TabPanel1", .page = page, .place = {left, top, 12, 13},
            .tip = kReadOnly};
  };
  // Makes a plain caption on one tab. Captions that need locks, an alignment or a disabled state
  // are written out as full rows instead.
  auto text = [&](const QString& name, int page, QRect place, const QString& caption) -> Row {
    return {.name = name, .kind = "StaticText", .parent = "TabPanel1", .page = page, .place = place,
            .text = caption};
  };

  // The layout table, one row a control; clang-format would spread each row one field a line.
  // clang-format off
  // On the window itself, over every tab.
  build.add({
      {.name = "StaticText1", .kind = "StaticText", .place = {16, 13, 28, 20}, .text = "Title:"},
      {.name = "Canvas9", .kind = "Canvas", .place = {52, 12, 400, 22}, .backdrop = "Details_Title"},
      {.name = "Iconbox2", .kind = "Canvas", .parent = "Canvas9", .place = {55, 15, 16, 16},
       .accessible = "Bookmark icon"},
      {.name = "BMTitle", .kind = "EditField", .parent = "Canvas9", .place = {72, 15, 378, 18}, .size = 13,
       .accessible = "Title", .setup = noBorder},
      {.name = "TabPanel1", .kind = "TabPanel", .place = {-14, 43, 492, 263}, .locks = kGrows,
       .items = {"General", "Website", "Domain", "Server", "Cookies", "Options", "Notes"}, .accessible = "Tabs"},
      {.name = "Canvas1", .kind = "Canvas", .place = {-8, 304, 490, 12}, .locks = kMoves, .backdrop = "Divider"},
  });

  // The template of the mini toolbar's tools, below the visible area.
  tools_.push_back(new Toolbary(this, 0, this));
  // The template fills slot 0 of tools_, so that the real buttons added by CreateTools land at 1
  // and 2, the numbers that Toolbar() and ToolRelay use.
  build.add({.name = "Toolbary", .index = 0, .place = {-24, 378, 68, 19}, .locks = kMoves, .visible = false},
            tools_.front());
  // At the bottom, over every tab.
  build.add({
      {.name = "StaticText21", .kind = "PrefsLink", .place = {214, 323, 97, 20}, .locks = kMoves,
       .text = "Visit Website now", .underline = true, .color = blue},
      {.name = "PushButton2", .kind = "PushButton", .place = {323, 323, 64, 20}, .locks = kMoves, .text = "Cancel",
       .setup = [](QWidget* w) { static_cast<QPushButton*>(w)->setAutoDefault(false); }},
      {.name = "PushButton1", .kind = "PushButton", .place = {396, 323, 56, 20}, .locks = kMoves, .text = "Save",
       .setup = [](QWidget* w) { static_cast<QPushButton*>(w)->setDefault(true); }},
      {.name = "CookieMenu", .kind = "NewMenu", .place = {0, 0, 0, 0}, .visible = false},
  });

  // "General"
  build.add({
      text("StaticText2", 0, {15, 80, 103, 20}, "Full Address:"),
      {.name = "BMAddress", .kind = "EditField", .parent = "TabPanel1", .page = 0, .place = {15, 100, 438, 45},
       .locks = kGrows, .multiline = true, .accessible = "Full Address", .make = addressField, .setup = oneLine},
      {.name = "StaticText3", .kind = "StaticText", .parent = "TabPanel1", .page = 0, .place = {15, 152, 103, 20},
       .locks = kMoves, .enabled = false, .text = "Tags:"},
      {.name = "EditField5", .kind = "EditField", .parent = "TabPanel1", .page = 0, .place = {15, 172, 438, 22},
       .locks = kMoves, .enabled = false, .accessible = "Tags"},
      {.name = "StaticText26", .kind = "StaticText", .parent = "TabPanel1", .page = 0, .place = {15, 203, 76, 20},
       .locks = kMoves, .enabled = false, .text = "Category: n/a"},
      {.name = "BMCategory", .kind = "PopupMenu", .parent = "TabPanel1", .page = 0, .place = {15, 224, 151, 20},
       .locks = kMoves, .enabled = false, .accessible = "Category"},
      {.name = "StaticText51", .kind = "StaticText", .parent = "TabPanel1", .page = 0, .place = {15, 249, 100, 20},
       .locks = kMoves, .enabled = false, .text = "Rating: n/a"},
      {.name = "GroupBox2", .kind = "GroupBox", .parent = "TabPanel1", .page = 0, .place = {187, 208, 266, 84},
       .locks = kMoves},
      {.name = "StaticText39", .kind = "StaticText", .parent = "GroupBox2", .place = {193, 216, 71, 20},
       .enabled = false, .text = "Total Visits:", .bold = true, .align = right, .color = grey},
      {.name = "StaticText40", .kind = "StaticText", .parent = "GroupBox2", .place = {269, 216, 136, 20},
       .enabled = false, .text = "not implemented", .color = grey},
      {.name = "StaticText37", .kind = "StaticText", .parent = "GroupBox2", .place = {206, 231, 58, 20},
       .enabled = false, .text = "Last Visit:", .bold = true, .align = right, .color = grey},
      {.name = "Date_Visited", .kind = "StaticText", .parent = "GroupBox2", .place = {269, 231, 136, 20},
       .enabled = false, .text = "not implemented", .color = grey},
      {.name = "StaticText20", .kind = "StaticText", .parent = "GroupBox2", .place = {206, 246, 58, 20},
       .text = "Created:", .bold = true, .align = right},
      {.name = "Date_Created", .kind = "StaticText", .parent = "GroupBox2", .place = {269, 246, 178, 20},
       .text = "12/23/2006 12:31 AM"},
      {.name = "StaticText35", .kind = "StaticText", .parent = "GroupBox2", .place = {206, 261, 58, 20},
       .text = "Modified:", .bold = true, .align = right},
      {.name = "Date_Modify", .kind = "StaticText", .parent = "GroupBox2", .place = {269, 261, 178, 20},
       .text = "Wednesday, September 30, 2007"},
      {.name = "Tagcat", .kind = "StaticText", .parent = "TabPanel1", .page = 0, .place = {15, 267, 100, 16},
       .visible = false, .text = "category"},
      {.name = "Taghand", .kind = "StaticText", .parent = "TabPanel1", .page = 0, .place = {15, 281, 100, 16},
       .visible = false, .text = "handle"},
  });

  // "Website"
  build.add({
      text("StaticText55", 1, {15, 80, 79, 20}, "Description:"),
      lock("Lock6", 1, 83, 84),
      {.name = "BMDescription", .kind = "EditField", .parent = "TabPanel1", .page = 1, .place = {15, 100, 252, 166},
       .locks = kGrows, .multiline = true, .accessible = "Description",
       .setup = [](QWidget* w) { readOnly(w); scrollBar(w); }},
      {.name = "Canvas12", .kind = "Canvas", .parent = "TabPanel1", .page = 1, .place = {271, 178, 8, 11},
       .backdrop = "mail_like_grab", .accessible = "Splitter"},
      text("StaticText16", 1, {281, 80, 79, 20}, "Keywords:"),
      lock("Lock7", 1, 340, 84),
      link("PrefsLink2", 1, {372, 80, 80, 20}, "Split by words", {}, right),
      {.name = "BMKeywords", .kind = "Listbox", .parent = "TabPanel1", .page = 1, .place = {281, 100, 171, 166},
       .locks = kGrows, .count = 1, .accessible = "Keywords",
       .setup = [](QWidget* w) {
         // The cast is unchecked and relies on the row's kind building a ListBox. The same holds
         // for the other static_casts in these setup functions: a row given another kind needs its
         // setup changed as well.
         auto* list = static_cast<ListBox*>(w);
         list->setHeaderHidden(true);
         list->setDefaultRowHeight(15);
         list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
       }},
      {.name = "StaticText18", .kind = "StaticText", .parent = "TabPanel1", .page = 1, .place = {15, 269, 125, 20},
       .locks = kMoves, .text = "HTML Generator: n/a", .size = 10},
  });

  // "Domain"
  build.add({
      text("StaticText52", 2, {15, 80, 155, 20}, "Registered Domain Name:"),
      lock("Lock3", 2, 158, 84),
      {.name = "Registered", .kind = "EditField", .parent = "TabPanel1", .page = 2, .place = {15, 100, 274, 20},
       .accessible = "Registered Domain Name"},
      text("StaticText59", 2, {308, 80, 105, 20}, "IP Address:"),
      lock("Lock4", 2, 372, 84),
      link("StaticText21211", 2, {408, 80, 30, 20}, "Copy", "Copy IP address"),
      {.name = "Canvas11", .kind = "Canvas", .parent = "TabPanel1", .page = 2, .place = {438, 82, 16, 16}},
  });
  // Four fields at a step of 38: they start at 309, 347, 385 and 423 and are 30 wide, so the last
  // one ends at 453. That leaves gaps of 8, such as 339 to 347, and the three dots added next, at
  // 341, 379 and 417, sit inside them.
  for (int i = 0; i < 4; ++i) {
    build.add({.name = "BMIP", .index = i, .kind = "EditField", .parent = "TabPanel1", .page = 2,
               .place = {309 + 38 * i, 100, 30, 20}, .text = "0", .align = Qt::AlignHCenter,
               .accessible = "IP Address part " + QString::number(i + 1), .setup = readOnly});
  }
  build.add({
      text("StaticText60", 2, {341, 101, 7, 20}, "."),
      text("StaticText61", 2, {379, 101, 7, 20}, "."),
      text("StaticText62", 2, {417, 101, 7, 20}, "."),
      text("StaticText41", 2, {15, 132, 180, 20}, "WHOIS Information from InterNIC:"),
      lock("Lock5", 2, 199, 136),
      link("StaticText211", 2, {216, 132, 66, 20}, "Lookup now", "Lookup WHOIS record"),
      {.name = "wait_lookup", .kind = "ProgressWheel", .parent = "TabPanel1", .page = 2, .place = {285, 134, 16, 16},
       .visible = false, .accessible = "Looking up"},
      {.name = "StaticText65", .kind = "StaticText", .parent = "TabPanel1", .page = 2, .place = {313, 132, 141, 20},
       .enabled = false, .text = "Last Update: n/a", .align = right},
      {.name = "EditField4", .kind = "EditField", .parent = "TabPanel1", .page = 2, .place = {15, 152, 438, 138},
       .locks = kGrows, .multiline = true, .font = "Monaco", .size = 10, .accessible = "WHOIS Information",
       .setup = [](QWidget* w) { readOnly(w); scrollBar(w); }},
  });

  // "Server"
  build.add({
      text("StaticText57", 3, {15, 80, 146, 20}, "HTTP Server Identification:"),
      lock("Lock1", 3, 160, 84),
      {.name = "BMServer", .kind = "EditField", .parent = "TabPanel1", .page = 3, .place = {15, 100, 438, 45},
       .multiline = true, .accessible = "HTTP Server Identification",
       .setup = [](QWidget* w) { readOnly(w); noScrollBar(w); }},
      text("StaticText58", 3, {15, 155, 140, 20}, "Powered By:"),
      lock("Lock2", 3, 82, 159),
      {.name = "BMPowered", .kind = "EditField", .parent = "TabPanel1", .page = 3, .place = {15, 175, 438, 20},
       .accessible = "Powered By", .setup = readOnly},
      {.name = "BevelButton1", .kind = "BevelButton", .parent = "TabPanel1", .page = 3, .place = {375, 215, 77, 22},
       .enabled = false, .text = "Ping Server"},
      {.name = "StaticText63", .kind = "StaticText", .parent = "TabPanel1", .page = 3, .place = {15, 217, 140, 20},
       .enabled = false, .text = "Server Location: n/a"},
      {.name = "StaticText66", .kind = "StaticText", .parent = "TabPanel1", .page = 3, .place = {15, 238, 140, 20},
       .enabled = false, .text = "Server Status: n/a"},
      {.name = "StaticText67", .kind = "StaticText", .parent = "TabPanel1", .page = 3, .place = {15, 259, 140, 20},
       .enabled = false, .text = "Server Time: n/a"},
  });

  // "Cookies"
  build.add({
      text("StaticText64", 4, {15, 80, 131, 20}, "Cookies found in Safari:"),
      {.name = "Checkbox1", .kind = "CheckBox", .parent = "TabPanel1", .page = 4, .place = {161, 82, 95, 16},
       .value = false, .text = "Automatically", .tip = "Show cookies automatically"},
      link("StaticText212", 4, {260, 80, 100, 20}, "Show cookies", "Show cookies available for this website"),
      {.name = "ProgressWheel2", .kind = "ProgressWheel", .parent = "TabPanel1", .page = 4,
       .place = {362, 82, 16, 16}, .visible = false, .accessible = "Loading cookies"},
      link("StaticText2121", 4, {406, 80, 30, 20}, "Copy", "Copy selected cookie"),
      {.name = "Canvas10", .kind = "Canvas", .parent = "TabPanel1", .page = 4, .place = {437, 82, 16, 16}},
      {.name = "ListBox1", .kind = "Listbox", .parent = "TabPanel1", .page = 4, .place = {15, 100, 438, 165},
       .locks = kGrows, .items = {"Name", "Content"}, .count = 2, .accessible = "Cookies",
       .setup = [](QWidget* w) {
         auto* list = static_cast<ListBox*>(w);
         // The two widths add up to 437, one less than the 438 of the list, and the sections
         // cannot be moved. Column 0 stays the name and column 1 the content, which GetCookies and
         // CopyCookie rely on.
         list->setColumnWidth(0, 100);
         list->setColumnWidth(1, 337);
         list->header()->setSectionsMovable(false);
         list->setSelectionMode(QAbstractItemView::ExtendedSelection);
         list->setDefaultRowHeight(16);
         list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
         list->setContextMenuPolicy(Qt::CustomContextMenu);
       }},
      {.name = "BevelButton4", .kind = "BevelButton", .parent = "TabPanel1", .page = 4, .place = {16, 274, 50, 20},
       .locks = kMoves, .enabled = false, .text = "Add"},
      {.name = "BevelButton5", .kind = "BevelButton", .parent = "TabPanel1", .page = 4, .place = {74, 274, 50, 20},
       .locks = kMoves, .enabled = false, .text = "Edit"},
      {.name = "BevelButton6", .kind = "BevelButton", .parent = "TabPanel1", .page = 4, .place = {131, 274, 50, 20},
       .locks = kMoves, .enabled = false, .text = "Delete"},
      {.name = "StaticText68", .kind = "StaticText", .parent = "TabPanel1", .page = 4, .place = {193, 273, 261, 20},
       .locks = kMoves, .text = "Total of ALL Safari cookies: 0000", .align = right},
  });

  // "Options"
  build.add({
      {.name = "GroupBox3", .kind = "GroupBox", .parent = "TabPanel1", .page = 5, .place = {15, 84, 242, 119},
       .text = "Bookmark Icon"},
      {.name = "UseFavicon", .kind = "RadioButton", .parent = "GroupBox3", .place = {25, 106, 86, 20},
       .text = "Use Favicon"},
      {.name = "UseGeneric", .kind = "RadioButton", .parent = "GroupBox3", .place = {118, 106, 115, 20},
       .text = "Use Generic Icon"},
      {.name = "Iconbox1", .kind = "Iconbox", .parent = "GroupBox3", .place = {26, 133, 22, 22},
       .accessible = "Bookmark icon preview"},
      {.name = "BevelButton2", .kind = "BevelButton", .parent = "GroupBox3", .place = {52, 133, 160, 20},
       .text = "  Choose Custom Favicon..."},
      {.name = "PrefsLink1", .kind = "PrefsLink", .parent = "GroupBox3", .place = {26, 175, 186, 20},
       .enabled = false, .text = "Retrieve favicon from website now", .underline = true, .color = blue},
      {.name = "ProgressWheel1", .kind = "ProgressWheel", .parent = "GroupBox3", .place = {215, 178, 16, 16},
       .visible = false},
      {.name = "Note1", .kind = "Note", .parent = "TabPanel1", .page = 5, .place = {14, 209, 18, 18}},
      text("StaticText44", 5, {34, 207, 204, 20}, "Bookmark icons may be overridden by"),
      link("StaticText56", 5, {242, 207, 147, 20}, "Favicon preferences..."),
      {.name = "GroupBox1", .kind = "GroupBox", .parent = "TabPanel1", .page = 5, .place = {272, 84, 181, 119},
       .text = "Authentication"},
      {.name = "StaticText45", .kind = "StaticText", .parent = "GroupBox1", .place = {284, 104, 55, 20},
       .enabled = false, .text = "Login:"},
      {.name = "EditField1", .kind = "EditField", .parent = "GroupBox1", .place = {284, 124, 153, 20},
       .enabled = false, .accessible = "Login"},
      {.name = "StaticText46", .kind = "StaticText", .parent = "GroupBox1", .place = {284, 148, 55, 20},
       .enabled = false, .text = "Password:"},
      {.name = "EditField2", .kind = "EditField", .parent = "GroupBox1", .place = {284, 168, 153, 20},
       .enabled = false, .accessible = "Password",
       .setup = [](QWidget* w) { static_cast<QLineEdit*>(w)->setEchoMode(QLineEdit::Password); }},
      {.name = "CheckBox3", .kind = "CheckBox", .parent = "TabPanel1", .page = 5, .place = {13, 245, 146, 20},
       .locks = kMoves, .enabled = false, .text = "Lock Bookmark"},
      {.name = "CheckBox4", .kind = "CheckBox", .parent = "TabPanel1", .page = 5, .place = {13, 265, 190, 20},
       .locks = kMoves, .enabled = false, .text = "Use Custom Background Color"},
      {.name = "Swatch1", .kind = "Swatch", .parent = "TabPanel1", .page = 5, .place = {203, 264, 40, 22},
       .locks = kMoves, .enabled = false, .accessible = "Background Color"},
      {.name = "Revertlet1", .kind = "Revertlet", .parent = "TabPanel1", .page = 5, .place = {247, 268, 14, 14},
       .locks = kMoves, .enabled = false, .tip = "Revert to Default"},
  });

  // "Notes"
  build.add({
      {.name = "BMNote", .kind = "EditField", .parent = "TabPanel1", .page = 6, .place = {15, 87, 438, 203},
       .locks = kGrows, .multiline = true, .accessible = "Notes", .setup = scrollBar},
  });
  // clang-format on

  setMinimumSize(kWidth, kHeight);
  // Equal minimum and maximum widths pin the width; Splitter depends on that, as its sums assume a
  // fixed right edge.
  setMaximumSize(kWidth, kTallest);
  resize(kWidth, kHeight);

  // From here on the methods use these pointers and not the names. Each template argument has to
  // match the class that the row's kind built.
  BMTitle = build.control<QLineEdit>("BMTitle");
  BMAddress = build.control<QPlainTextEdit>("BMAddress");
  BMNote = build.control<QPlainTextEdit>("BMNote");
  BMDescription = build.control<QPlainTextEdit>("BMDescription");
  BMServer = build.control<QPlainTextEdit>("BMServer");
  BMPowered = build.control<QLineEdit>("BMPowered");
  Registered = build.control<QLineEdit>("Registered");
  BMKeywords = build.control<ListBox>("BMKeywords");
  for (int i = 0; i < 4; ++i) BMIP[static_cast<std::size_t>(i)] = build.control<QLineEdit>("BMIP", i);
  Date_Created = build.control<QLabel>("Date_Created");
  Date_Modify = build.control<QLabel>("Date_Modify");
  Tagcat = build.control<QLabel>("Tagcat");
  Taghand = build.control<QLabel>("Taghand");
  TabPanel1 = build.control<TabPanel>("TabPanel1");
  Canvas12 = build.control<Canvas>("Canvas12");
  StaticText16 = build.control<QLabel>("StaticText16");
  EditField4 = build.control<QPlainTextEdit>("EditField4");
  wait_lookup = build.control<ProgressWheel>("wait_lookup");
  StaticText211 = build.control<PrefsLink>("StaticText211");
  ListBox1 = build.control<ListBox>("ListBox1");
  StaticText212 = build.control<PrefsLink>("StaticText212");
  ProgressWheel2 = build.control<ProgressWheel>("ProgressWheel2");
  Checkbox1 = build.control<QCheckBox>("Checkbox1");
  StaticText68 = build.control<QLabel>("StaticText68");
  CookieMenu = build.control<NewMenu>("CookieMenu");
  UseFavicon = build.control<QRadioButton>("UseFavicon");
  UseGeneric = build.control<QRadioButton>("UseGeneric");
  Iconbox1 = build.control<Iconbox>("Iconbox1");
  Iconbox2 = build.control<Canvas>("Iconbox2");
  BevelButton2 = build.control<QPushButton>("BevelButton2");
  PushButton1 = build.control<QPushButton>("PushButton1");
  PushButton2 = build.control<QPushButton>("PushButton2");
  // Opens on the first tab, "General".
  TabPanel1->setValue(0);

  // No edit field or list draws a focus ring.
  for (QWidget* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_MacShowFocusRect, false);

  // Both fibers are only created here. StaticText211_Clicked starts the first, and
  // BevelButton2_Action hands the second to the icon sheet. Each body reads the window's members,
  // which is why the destructor ends both first.
  Jell = new Fiber([this] { Jell_Run(); }, this);
  Finisher = new Fiber([this] { Finisher_Run(); }, this);

  // Controls' open handlers.
  Iconbox1->Strike()->setBackdrop(strikeOut());
  for (const char* copy : {"Canvas10", "Canvas11"}) build.control<Canvas>(copy)->setBackdrop(Additions::DrawPNG("Copy.png"));
  // A count that is not above zero is shown as "Not loaded" and not as a number.
  const int loaded = App::get().AllCookieCount;
  StaticText68->setText("Total of ALL Safari cookies: " + (loaded > 0 ? QString::number(loaded) : "Not loaded"));
  CookieMenu->setTextSize(11);
  for (const char* item : {"Cut", "Copy", "Paste", "Delete"}) CookieMenu->Append(item);
  // Menu items count from 1, so this leaves item 2, Copy, as the one that can be chosen.
  // CookieMenu_Action tests for the same number.
  for (int item : {1, 3, 4}) CookieMenu->setEnabled(item, false);

  connect(PushButton1, &QPushButton::clicked, this, &Details::PushButton1_Action);
  connect(PushButton2, &QPushButton::clicked, this, &Details::PushButton2_Action);
  connect(StaticText211, &PrefsLink::Clicked, this, &Details::StaticText211_Clicked);
  connect(build.control<PrefsLink>("StaticText21"), &PrefsLink::Clicked, this, &Details::StaticText21_Clicked);
  connect(build.control<PrefsLink>("StaticText21211"), &PrefsLink::Clicked, this, &Details::StaticText21211_Clicked);
  connect(build.control<PrefsLink>("PrefsLink2"), &PrefsLink::Clicked, this, &Details::PrefsLink2_Clicked);
  connect(build.control<PrefsLink>("StaticText56"), &PrefsLink::Clicked, this, &Details::StaticText56_Clicked);
  connect(StaticText212, &PrefsLink::Clicked, this, &Details::GetCookies);
  connect(build.control<PrefsLink>("StaticText2121"), &PrefsLink::Clicked, this, &Details::CopyCookie);
  connect(BevelButton2, &QPushButton::clicked, this, &Details::BevelButton2_Action);
  // One change of choice makes both radio buttons emit toggled, one with false and one with true.
  // Acting on true alone runs Favitrol once per change.
  connect(UseFavicon, &QRadioButton::toggled, this, [this](bool on) { if (on) Favitrol(); });
  connect(UseGeneric, &QRadioButton::toggled, this, [this](bool on) { if (on) Favitrol(); });
  connect(CookieMenu, &NewMenu::Action, this, [this](NewMenu*, int item) { CookieMenu_Action(item); });
  connect(ListBox1, &QWidget::customContextMenuRequested, this, &Details::ListBox1_CellClick);
  connect(BMTitle, &QLineEdit::textChanged, this, [this] {
    // Set from code, the title shows from its first character; while the user types, the
    // caret keeps its place (the line has no scroll position apart from its caret).
    if (!BMTitle->hasFocus()) BMTitle->home(false);
  });
  // Clicking the button, rather than calling hide(), sends Escape down the same path as Cancel, so
  // the modify flag is cleared as well.
  connect(this, &QWindow::KeyDown, this, [this](const QString& key) {
    if (key == QLatin1String("\x1b")) PushButton2->click();  // the cancel button answers Escape
  });
  // In a QPlainTextEdit mouse presses go to the viewport, so a filter on the field itself would
  // not see them.
  BMNote->viewport()->installEventFilter(this);
  Iconbox2->installEventFilter(this);
  // A press made through a screen reader need not arrive as a mouse event, so the action that
  // eventFilter takes for a click on the icon is given here as well.
  handleScreenReaderPress(Iconbox2, [this] {
    BMTitle->setFocus();
    BMTitle->selectAll();
  });
  Canvas12->installEventFilter(this);
  Canvas12->setCursor(Qt::SplitHCursor);

  // The count is shown by the window in front only; the pane asks for the window itself, so
  // it is harmless once the window has gone.
  RunPages().SetCookiePane([](int count) {
    if (Details::exists() && Manager::WindowFront == "Details") Details::get().CookiesLoaded(count);
  });
}

Details::~Details() {
  // The threads' bodies use the window's controls: they end before those go.
  Jell->killNow();
  // Same reason as for the look-up: Finisher_Run writes to both icon previews.
  Finisher->killNow();
}

// Adds the two real tools next to the template that the constructor made.
void Details::Event_Open() { CreateTools(); }

// Tracks which window is in front, which the cookie pane set in the constructor asks, and turns a
// close from the window system into Cancel. A close made by code is not spontaneous and goes on to
// SingleWindow.
bool Details::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Manager::WindowFront = "Details";
  // A close that the window system still delivers (Alt+F4) is Cancel: the window stays for the run.
  if (e->type() == QEvent::Close && e->spontaneous()) {
    // Ignoring the event keeps the window object alive. Returning true below stops the base class
    // from handling the close after Cancel has hidden the window.
    e->ignore();
    PushButton2_Action();
    return true;
  }
  return SingleWindow::event(e);
}

void Details::resizeEvent(QResizeEvent* e) {
  SingleWindow::resizeEvent(e);
  Event_Resized();
}

// Applies the locks on the Website page and then puts the splitter grip back beside the middle of
// the description.
void Details::Event_Resized() {
  // A resize can arrive before the constructor has looked these controls up; there is nothing to
  // place yet.
  if (!BMDescription || !Canvas12) return;
  // Has to come before geometry() is read, or the grip would be centred on the field's old height.
  applyLocks(BMDescription->parentWidget());
  const QRect field = BMDescription->geometry();
  // Centres the grip vertically and leaves its x alone. With the figures of the layout table: top
  // 100, half the height 83, less half the grip 5, gives 178, the value in the grip's own row.
  Canvas12->move(Canvas12->x(), field.top() + field.height() / 2 - Canvas12->height() / 2);
}

// Divides the Website page at the given x, which is measured in window coordinates. The
// description ends 4 before the grip and the keywords start 10 after its left edge, with their
// right edge fixed at 452. For 271, the position in the layout table, this gives a description 252
// wide and keywords from 281 with a width of 171, the same as the table. A change to those rows
// has to be carried over to the constants here.
void Details::Splitter(int left) {
  // A drag beyond either end stops at the limit, so neither side can shrink to nothing.
  left = qBound(kGripLeast, left, kGripMost);
  QWidget* page = Canvas12->parentWidget();
  // move() and setGeometry() work in the page's coordinates, so the page's offset within the
  // window is taken off each x. Widths need no such correction.
  const int origin = page->mapTo(this, QPoint()).x();
  Canvas12->move(left - origin, Canvas12->y());
  BMDescription->resize(left - 19, BMDescription->height());
  BMKeywords->setGeometry(left + 10 - origin, BMKeywords->y(), 442 - left, BMKeywords->height());
  // The "Keywords:" caption keeps to the left edge of the list below it.
  StaticText16->move(BMKeywords->x(), StaticText16->y());
  Canvas12->repaint();
}

bool Details::eventFilter(QObject* watched, QEvent* e) {
  const auto type = e->type();
  if (watched == BMNote->viewport() && type == QEvent::MouseButtonPress) {
    // The placeholder is ordinary text in the field, so it has to be removed by hand before the
    // user types.
    if (BMNote->toPlainText() == kNotePlaceholder) BMNote->clear();
    return false;  // the field places its insertion point as usual
  }
  if (watched == Iconbox2 && type == QEvent::MouseButtonPress) {
    BMTitle->setFocus();
    BMTitle->selectAll();
    // The press is watched, not consumed, so the icon still gets its own mouse handling.
    return false;
  }
  if (watched == Canvas12 && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove)) {
    auto* mouse = static_cast<QMouseEvent*>(e);
    // grab_ is the distance from the grip's left edge to the point that was pressed. Pressing 3
    // pixels into a grip at 271 puts the pointer at 274, and 274 - 3 is 271 again, so the grip
    // does not jump. Moving the pointer to 200 then places it at 197.
    if (type == QEvent::MouseButtonPress) grab_ = mouse->position().toPoint().x();
    if (mouse->buttons() & Qt::LeftButton) {
      // The point grabbed stays under the pointer.
      Splitter(mapFromGlobal(mouse->globalPosition().toPoint()).x() - grab_);
    }
    // Presses and moves on the grip end here, also those without the left button, which move
    // nothing.
    return true;
  }
  return SingleWindow::eventFilter(watched, e);
}

// --- Loading ---------------------------------------------------------------------------------

bool Details::LoadMark(const QString& table, const QString& handle) {
  // The record is looked up before anything in the window is touched. If it is missing, the caller
  // gets false and the window goes on showing what it had.
  const std::optional<QSqlRecord> record = Dataflow::FindMark(table, handle);
  if (!record) return false;
  const auto field = [&](const char* name) { return record->value(QLatin1String(name)); };
  const QString keywords = field("fKeywords").toString();
  const QStringList ip = field("fIPAddress").toString().split('.');

  // The keyword fill below can pause, and the window may be gone afterwards. The QPointer turns
  // null in that case, while the reference w would not show it.
  QPointer<Details> self = &get();
  Details& w = *self;
  // Every load takes a new number. Work started for an earlier one compares its own number with
  // loads_ and stops when they differ.
  const quint64 load = ++w.loads_;
  // A look-up for the bookmark shown before ends here: "Lookup now" works at once for this one.
  if (w.Jell->isRunning() && Fiber::current() != w.Jell) w.Jell->killNow();
  w.ClearControls();
  if (field("fProcessed").toBool()) {
    w.Date_Created->setText(longDate(field("fCreated")));
    w.Date_Modify->setText(longDate(field("fModified")));
  }
  w.BMTitle->setText(field("fTitle").toString());
  // Setting the address, like the other fields, comes after ClearControls, so nothing of the
  // earlier mark is left in a field whose new value is empty.
  w.BMAddress->setPlainText(field("fAddress").toString());
  w.BMNote->setPlainText(field("fNote").toString());
  w.BMDescription->setPlainText(field("fDescription").toString());
  w.BMServer->setPlainText(field("fServer").toString());
  w.BMPowered->setText(field("fPowered").toString());
  w.Registered->setText(field("fDomain").toString());
  // Undecodable bytes count as no favicon.
  w.Favicon[0] = PictureBytes::FromBytes(field("fFavicon").toByteArray());
  // A mask is read only when there is a picture for it to apply to.
  w.Favicon[1] = w.Favicon[0].isNull() ? QImage() : PictureBytes::FromBytes(field("fFavimask").toByteArray());
  const bool custom = field("fCustomIcon").toBool();
  w.UseFavicon->setChecked(custom);
  w.UseGeneric->setChecked(!custom);
  w.Favitrol();  // also when the choice equals the one shown
  w.Tagcat->setText(table);
  w.Taghand->setText(handle);
  if (Main::exists()) {
    // Previous is switched off on the first row and Next on the last, and a list with one row
    // loses both. ClearControls has just enabled the two, so only the ends need handling.
    const ListBox* list = Main::get().BookmarkList;
    const int row = list->listIndex();
    if (row == 0) w.Toolbar(1)->setEnabled(false);
    if (row == list->rowCount() - 1) w.Toolbar(2)->setEnabled(false);
  }
  // What a save compares with: the fields as this load shows them.
  w.loadedTitle_ = w.BMTitle->text();
  w.loadedAddress_ = w.BMAddress->toPlainText();
  // An empty note is recorded as the placeholder, because that is what the field shows once the
  // load is done. An untouched field then compares equal and no note is written.
  w.loadedNote_ = field("fNote").toString().isEmpty() ? kNotePlaceholder : w.BMNote->toPlainText();
  w.loadedCustom_ = custom;
  w.FillKeywords(keywords, load);
  if (!self || self->loads_ != load) return true;  // closed, or another load took over meanwhile
  // The address is used only when it splits into exactly four parts; an empty or shorter one, such
  // as "1.2.3", shows as four zeros.
  for (std::size_t i = 0; i < 4; ++i) w.BMIP[i]->setText(ip.size() == 4 ? ip[static_cast<qsizetype>(i)] : "0");
  const int length = static_cast<int>(w.BMTitle->text().size());
  w.BMTitle->setSelection(length, -length);  // all of it, shown from its start
  w.EditField4->setPlainText(kWhoisNotice);
  // A look-up ended by killNow above does not reach its own hide(), so the wheel is put away here.
  w.wait_lookup->hide();
  if (field("fNote").toString().isEmpty()) w.BMNote->setPlainText(kNotePlaceholder);
  w.setWindowTitle("Edit Bookmark");
  w.show();
  w.raise();
  w.activateWindow();
  return true;
}

// Splits at one kind of separator for the whole text: commas if there is one anywhere, else
// semicolons, else blanks. "red car, blue;green" therefore gives "red car" and "blue;green".
// Pieces are trimmed and empty ones dropped, so an empty text adds no row.
void Details::FillKeywords(const QString& keywords, quint64 load) {
  const QString separator = keywords.contains(',') ? "," : keywords.contains(';') ? ";" : " ";
  QPointer<Details> self = this;
  for (const QString& piece : keywords.split(separator)) {
    const QString word = piece.trimmed();
    if (!word.isEmpty()) BMKeywords->addRow(word);
    Fiber::pauseInFiber();
    // The window is tested first, as loads_ is a member and may be read only while the window
    // exists. A newer load has already emptied the list, and further words would mix two marks.
    if (!self || loads_ != load) return;
  }
}

// Empties what the last mark left behind and resets the state tied to it. Toolbar() gives null for
// a button that has not been created, so CreateTools must have run by now.
void Details::ClearControls() {
  BMNote->setPlainText(QString());
  BMDescription->setPlainText(QString());
  BMKeywords->deleteAllRows();
  ListBox1->deleteAllRows();
  ++cookieFills_;  // a fill still under way stops
  Toolbar(1)->setEnabled(true);
  Toolbar(2)->setEnabled(true);
  // Each newly shown mark starts with the keyboard in the title; LoadMark selects its text
  // afterwards.
  BMTitle->setFocus();
  // An icon chosen for the bookmark shown before belongs to that one only.
  Dataflow::SetModifyflag(false);
}

// --- Save, Cancel, Previous and Next ---------------------------------------------------------

namespace {
// An address as it is stored: one line, without the blanks and control characters around it,
// which typing, pasting or a wrapped line leave there.
QString bareAddress(const QString& shown) {
  // Line breaks go first, so the loop below has only the two ends to look at.
  const QString text = withoutLineBreaks(shown);
  const auto loose = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
  qsizetype from = 0;
  qsizetype to = text.size();
  while (from < to && loose(text[from])) ++from;
  while (to > from && loose(text[to - 1])) --to;
  // For two blanks, "a b" and a tab, the size is 6, from stops at 2 and to at 5, and the result is
  // "a b": blanks inside the text stay. If the text holds nothing but blanks, from runs up to the
  // end and the result is empty.
  return text.mid(from, to - from);
}
}  // namespace

// Writes the fields that differ from the loaded copies to the record named by the two hidden
// labels Tagcat and Taghand. True means that the record was written and the window still exists,
// so a caller may go on using the window only after true.
bool Details::SaveShown() {
  Dataflow::MarkEdits edits;
  const QString address = bareAddress(BMAddress->toPlainText());
  // A field left out of edits is one the user did not change. SaveMark is called even when none
  // differs.
  if (BMTitle->text() != loadedTitle_) edits.title = BMTitle->text();
  // The trimmed address is compared, so blanks typed around it do not count as an edit.
  if (address != loadedAddress_) edits.address = address;
  if (BMNote->toPlainText() != loadedNote_) edits.note = BMNote->toPlainText();
  if (UseFavicon->isChecked() != loadedCustom_) edits.useFavicon = UseFavicon->isChecked();
  QPointer<Details> self = this;
  if (!Dataflow::SaveMark(Tagcat->text(), Taghand->text(), edits)) {
    // Told with its reason, as every other refused write is.
    if (const QString why = Dataflow::WhyNotWritten(); !why.isEmpty()) {
      Additions::Alert(Prompts::NotWritableText("The changes were not saved", why));
    } else {
      Manager::MaxError(2023, false);
    }
    return false;
  }
  // The window can be gone when SaveMark returns. False keeps the callers from touching it,
  // although the record itself was written.
  if (!self) return false;
  // What was just written becomes the new base for comparison, so a second save without further
  // edits sends none of the fields again. The address is kept in its trimmed form, the one that
  // the next save compares with.
  loadedTitle_ = BMTitle->text();
  loadedAddress_ = address;
  loadedNote_ = BMNote->toPlainText();
  loadedCustom_ = UseFavicon->isChecked();
  return true;
}

// Save, Previous and Next write the shown record and wait; none runs inside another, where it would
// write one record's fields over another's.
constexpr char kSaving[] = "Save, Previous or Next";

void Details::PushButton1_Action() {
  // The guard is a named local, so it lasts until the method returns and covers the whole save,
  // including any message the save puts up.
  const Reentry once(this, kSaving);
  if (!once) return;
  // A save that fails keeps the window and its edits.
  if (SaveShown()) hide();
}

void Details::PushButton2_Action() {
  // Nothing is written, and an icon chosen meanwhile is not kept for the next save.
  Dataflow::SetModifyflag(false);
  // The window is hidden and not destroyed. Edits left in the fields are overwritten by the next
  // LoadMark.
  hide();
}

// Slot 0 is the template, 1 is Previous and 2 is Next. An index outside the list gives null, which
// is also the answer for 1 and 2 until CreateTools has run.
Toolbary* Details::Toolbar(int index) const {
  return index >= 0 && index < static_cast<int>(tools_.size()) ? tools_[static_cast<std::size_t>(index)] : nullptr;
}

// Fills the parallel lists of captions, icons, vertical shifts and pressed states, then adds one
// tool for each caption. The lists are indexed from 0 and the tools from 1. Expects a single call:
// another would append two more tools behind the ones that Toolbar() finds.
void Details::CreateTools() {
  ToolbarText = {"Previous", "Next"};
  ToolbarIcons = {Pictures::GoBacksmall(), Pictures::GoForwardsmall()};
  ToolbarAdjust = {0, 0};
  ToolbarDown.assign(ToolbarText.size(), false);
  const QFontMetrics metrics(platform::font("System", 11));
  int x = 0;
  for (int i = 0; i < ToolbarText.size(); ++i) {
    auto* tool = new Toolbary(this, i + 1, this);
    tools_.push_back(tool);
    // The caption is drawn 18 pixels in, after the arrow, so the button needs the width of the
    // text plus that offset and one pixel to spare.
    const int width = metrics.horizontalAdvance(ToolbarText[i]) + 19;
    // x holds the sum of the widths so far, to which come a margin of 15 and a gap of 13 per tool.
    // If the first button is 64 wide it covers 15 to 79, and the second starts at 64 + 15 + 13 =
    // 92.
    tool->setGeometry(x + 15 + 13 * i, height() - 29 - ToolbarAdjust[static_cast<std::size_t>(i)], width, 19);
    // Set after the geometry, so that the distance from the bottom is the one just given. The
    // buttons then stay with the lower edge when the window grows.
    setLocks(tool, LockLeft | LockBottom);
    tool->setAccessibleName(ToolbarText[i]);
    const std::size_t n = static_cast<std::size_t>(i);
    // The two handlers outlive this loop and may run when the tool has gone, so they hold a
    // pointer that turns null with it.
    QPointer<Toolbary> held = tool;
    handlePress(
        tool,
        [this, held, n] {
          ToolbarDown[n] = true;
          if (held) held->repaint();
        },
        [this, held, n, i] {
          ToolbarDown[n] = false;
          if (held) held->repaint();
          // Comes last because ToolRelay saves and loads, and the window may be gone when it
          // returns. Nothing after it uses a member.
          ToolRelay(i + 1);
        });
    tool->show();
    x += width;
  }
}

// Draws the arrow at the left and the caption beside it, in one of three looks: normal, pressed or
// disabled. The pressed look needs an enabled tool, so a button switched off while held down is
// drawn as disabled.
void Details::Toolbary_Paint(Toolbary* tool, QPainter& p) {
  const std::size_t i = static_cast<std::size_t>(tool->index() - 1);
  if (i >= ToolbarIcons.size()) return;
  QColor caption(0, 0, 0);
  p.setFont(platform::font("System", 11));
  // Works on a converted copy: the tints below are painted into the picture, and the icon in the
  // list must stay as it was. The conversion also gives a format that a QPainter can draw on,
  // which indexed ones are not.
  QImage icon = Additions::DrawMe(ToolbarIcons[i]).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // pixelSize() is -1 for a font sized in points, so the text sits correctly only with a font set
  // in pixels.
  const int baseline = p.font().pixelSize();
  const int adjust = ToolbarAdjust[i];
  const bool enabled = tool->isEnabled();
  if (ToolbarDown[i] && enabled) {
    // Pressed: a light grey copy of the caption one pixel lower, the arrow darkened.
    p.setPen(QColor(150, 150, 150));
    p.drawText(18, baseline + 1 + adjust, ToolbarText[static_cast<qsizetype>(i)]);
    QPainter over(&icon);
    // SourceAtop colours only where the icon already has pixels and leaves the transparent
    // surround clear. Here black with an alpha of 85 out of 255 darkens the arrow by a third.
    over.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    over.fillRect(icon.rect(), QColor(0, 0, 0, 255 - 170));
  }
  if (!enabled) {
    QPainter over(&icon);
    over.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // White with an alpha of 155 out of 255 fades the arrow by about three fifths. The inner
    // painter ends with this block, before the icon is drawn onto the button.
    over.fillRect(icon.rect(), QColor(255, 255, 255, 255 - 100));
    caption = QColor(128, 128, 128);
  }
  p.drawImage(0, 0, icon);
  p.setPen(caption);
  p.drawText(18, baseline + adjust, ToolbarText[static_cast<qsizetype>(i)]);
}

// Steps to the neighbouring row: saves the shown mark, moves the selection in the main list and
// loads the row it lands on. For Previous at row 3 it saves, selects row 2 and loads that. A save
// that fails stops the step, so the edits stay on screen.
void Details::ToolRelay(int index) {
  // The guard is held through LoadMark too, so a click on Save or on the other arrow does nothing
  // until this step is finished.
  const Reentry once(this, kSaving);
  if (!once) return;
  QPointer<Details> self = this;
  if (Main::exists() && index >= 1 && index <= ToolbarText.size()) {
    ListBox* list = Main::get().BookmarkList;
    const int cur = list->listIndex();
    const QString name = ToolbarText[index - 1];
    const bool previous = name == QLatin1String("Previous");
    if (previous || name == QLatin1String("Next")) {
      // At the end of the list the button is switched off, and nothing is saved or loaded. In an
      // empty list listIndex() of -1 equals rowCount() - 1, so Next stops here as well.
      if (previous ? cur < 1 : cur == list->rowCount() - 1) {
        Toolbar(index)->setEnabled(false);
      } else {
        if (!SaveShown() || !self) return;
        // The refill keeps the row at the first selected position as the one selection.
        if (cur >= 0 && cur < list->rowCount()) {
          list->clearSelection();
          list->setListIndex(cur);
        }
        // Read again and not taken from cur, since the list may have fewer rows after the save.
        const int now = list->listIndex();
        const int next = previous ? now - 1 : now + 1;
        if (next >= 0 && next < list->rowCount()) {
          // The new row is selected before the old one is released, so the list does not pass
          // through a moment with no selection.
          list->setRowSelected(next, true);
          if (now >= 0) list->setRowSelected(now, false);
          list->setCurrentRow(next);
          Main::get().update();
          // A step away from one end makes the opposite direction possible. LoadMark enables both
          // buttons itself, but only when it finds the record.
          Toolbar(previous ? 2 : 1)->setEnabled(true);
          const int row = list->listIndex();
          LoadMark(Main::get().selectedTable(), list->cellTag(row, 0).toString());
          if (!self) return;
        }
      }
    }
  }
  update();
  // With the box ticked, the cookies are looked up again for the address now shown, after the load
  // has put it in place.
  if (Checkbox1->isChecked()) GetCookies();
}

// --- Whois -----------------------------------------------------------------------------------

void Details::StaticText211_Clicked() {
  // One look-up at a time; a click while one runs changes nothing.
  if (Jell->isRunning()) return;
  // Both values are stored before run(), because Jell_Run copies them when it starts. An edit to
  // the domain field after that does not alter the query.
  lookupLoad_ = loads_;
  lookupDomain_ = Registered->text();
  EditField4->setPlainText("Program may appear unresponsive for up to 30 seconds...\nPlease wait...");
  wait_lookup->show();
  // Draws the wheel at once instead of waiting for the next paint event.
  wait_lookup->repaint();
  Jell->run();
}

// Turns raw output into text for the field: line ends are unified, the number of lines and the
// length of each are cut to the limits, and every line ends in one line feed. "a", CR LF, "b", CR,
// "c" comes out as three lines. Empty output gives an empty string.
QString Details::WhoisText(const QByteArray& output) {
  QString text = QString::fromUtf8(output);
  // The pair has to go before the lone CR. The other way round, each CR LF would become two line
  // feeds and the record would be double-spaced.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace('\r', '\n');
  QStringList lines = text.split('\n');
  // A line end at the very end closes the last line; it starts none.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  // A record is a few hundred lines; a flood of them is cut, so that the field is filled at once.
  if (lines.size() > kWhoisLineLimit) lines.resize(kWhoisLineLimit);
  QString result;
  // An upper bound: every line is at most the length limit plus its line feed, so the string does
  // not have to grow inside the loop.
  result.reserve(lines.size() * (kWhoisLineLength + 1));
  for (const QString& line : lines) {
    result += QStringView(line).left(kWhoisLineLength);
    result += QLatin1Char('\n');
  }
  return result;
}

// Body of the look-up fiber: runs whois, sleeps until it ends or time is up, then writes the
// result to the field if the same mark is still shown. A domain that starts with a hyphen skips
// the process and ends as a failed look-up.
void Details::Jell_Run() {
  QPointer<Details> self = this;
  // The bookmark and the domain of the click: the thread starts on a later turn.
  const quint64 load = lookupLoad_;
  const QString domain = lookupDomain_;
  bool ok = false;
  QByteArray output;
  // The domain is whois's one argument, never an option and never read by a shell.
  if (!domain.startsWith('-')) {
    QProcess whois;
    whois.setProgram("whois");
    // An empty domain passes no argument at all, rather than one empty argument.
    whois.setArguments(domain.isEmpty() ? QStringList() : QStringList{domain});
    // With the null device as input the program meets end of file at once and cannot sit waiting
    // for something to be typed.
    whois.setStandardInputFile(QProcess::nullDevice());
    whois.setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(&whois, &QProcess::readyReadStandardOutput, [&] {
      const QByteArray more = whois.readAllStandardOutput();
      // Everything is read even past the limit, so the pipe keeps draining, but only what still
      // fits is kept. At the limit left(0) adds nothing, and output.size() cannot go above it.
      output += more.left(kWhoisOutputLimit - output.size());
    });
    // The thread sleeps until the process ends or the time limit passes: no polling.
    QTimer limit;
    // Single-shot, so isActive() turns false when the time is up. The loop below uses that as its
    // sign to stop.
    limit.setSingleShot(true);
    Fiber* thread = Jell;
    QObject::connect(&whois, &QProcess::finished, thread, [thread] { thread->resume(); });
    // A program that cannot be started emits no finished signal, only this error, and without it
    // the fiber would sleep until the time limit. The loop tests the state again after each
    // wake-up, so an extra resume does no harm.
    QObject::connect(&whois, &QProcess::errorOccurred, thread, [thread] { thread->resume(); });
    QObject::connect(&limit, &QTimer::timeout, thread, [thread] { thread->resume(); });
    whois.start();
    limit.start(WhoisLimitMs);
    while (whois.state() != QProcess::NotRunning && limit.isActive()) thread->suspend();
    if (whois.state() != QProcess::NotRunning) {
      whois.kill();
      // Gives the killed process up to two seconds to go before the QProcess is destroyed. ok
      // stays false, so a timeout shows the same text as a failed look-up.
      whois.waitForFinished(2000);
    } else {
      // Picks up what arrived after the last readyRead signal, under the same limit.
      const QByteArray rest = whois.readAllStandardOutput();
      output += rest.left(kWhoisOutputLimit - output.size());
      // The start has to be tested by itself: a process that did not start can still report a
      // normal exit with code 0.
      ok = whois.error() != QProcess::FailedToStart && whois.exitStatus() == QProcess::NormalExit &&
           whois.exitCode() == 0;
    }
    // The handlers refer to local variables and to the fiber, so they are cut off before whois
    // goes out of scope.
    whois.disconnect();
  }
  // Members may be used only after this test, as the window can have gone while the fiber slept.
  if (!self) return;
  wait_lookup->hide();
  if (loads_ != load) return;  // another bookmark is shown now
  if (!ok) {
    EditField4->setPlainText("No address associated with nodename...");
    return;
  }
  QString text = WhoisText(output);
  // Output made of a single line end becomes one line feed, a text of length 1. The test for less
  // than 2 catches that as well as no output at all.
  if (text.size() < 2) text = "No record found...";
  EditField4->setPlainText(text);
}

// --- Cookies ---------------------------------------------------------------------------------

void Details::GetCookies() {
  if (App::get().AllCookieCount == 0) {
    StaticText212->setText("Loading cookies...");
    ProgressWheel2->show();
    ProgressWheel2->repaint();
    // One load a run: a request while it runs waits for the same load.
    if (!RunPages().CookiesLoading()) RunPages().RunGeneral("Cookies");
    return;
  }
  QPointer<Details> self = this;
  // Takes a number for this fill. A later call, or ClearControls for another mark, raises the
  // counter and so ends this loop at its next pause.
  const quint64 fill = ++cookieFills_;
  ListBox1->deleteAllRows();
  QString t = Manager::FindCookies(BMAddress->toPlainText());
  // Brings the text to the form name=content, with a semicolon between cookies.
  // "<string>id</string>", CR, "<string>7</string>" becomes "id=7" and fills the two columns with
  // "id" and "7".
  t.replace('\r', '=');
  t.remove(QLatin1String("</string>"));
  t.remove(QLatin1String("<string>"));
  // Splitting an empty string gives one empty piece, not none. Without this test a blank row would
  // appear, and the message for an empty list below would not.
  const QStringList fields = t.isEmpty() ? QStringList() : t.split(';');
  for (const QString& f : fields) {
    const QStringList parts = f.split('=');
    ListBox1->addRow(parts.value(0));
    // value(1) gives an empty string when a piece has no equals sign, where an index would be out
    // of range. The cell is set before the pause, while lastIndex() is still the row just added.
    ListBox1->setCell(ListBox1->lastIndex(), 1, parts.value(1));
    Fiber::pauseInFiber();
    if (!self || cookieFills_ != fill) return;
  }
  if (ListBox1->rowCount() == 0) ListBox1->addRow("no cookies found");
}

// Reached through the pane that the constructor registers. It puts the link and the wheel back to
// rest and then lets GetCookies fill the list.
void Details::CookiesLoaded(int count) {
  StaticText68->setText("Total of ALL Safari Cookies: " + QString::number(count));
  ProgressWheel2->hide();
  StaticText212->setText("Show cookies");
  GetCookies();
}

// Copies one row as name=content: the one listIndex() gives, even if several are selected. Without
// a selection the clipboard is left alone and a message is shown.
void Details::CopyCookie() {
  const int row = ListBox1->listIndex();
  if (row < 0) {
    Messenger::Display("Select Cookie");
    return;
  }
  QApplication::clipboard()->setText(ListBox1->cell(row, 0) + "=" + ListBox1->cell(row, 1));
}

void Details::CookieMenu_Action(int item) {
  if (item == 2) CopyCookie();
}

// Opens the menu on the row under the pointer and selects that row first, so that Copy applies to
// what was clicked. A click below the last row opens nothing.
void Details::ListBox1_CellClick(const QPoint& at) {
  const int clicked = ListBox1->rowAt(at);
  if (clicked < 0) return;
  const int first = ListBox1->listIndex();
  if (first >= 0) ListBox1->setRowSelected(first, false);
  ListBox1->setRowSelected(clicked, true);
  // The position passed in is relative to the list, so the pointer is read afresh and mapped to
  // the window. The menu is placed 10 pixels above it.
  const QPoint point = mapFromGlobal(QCursor::pos());
  CookieMenu->Show(point.x(), point.y() - 10);
}

// --- Icon choice -----------------------------------------------------------------------------

void Details::Favitrol() {
  if (UseFavicon->isChecked() && !Favicon[0].isNull()) {
    // A favicon without a mask is shown as it is.
    const QImage shown = Favicon[1].isNull() ? Favicon[0] : Additions::WithMask(Favicon[0], Favicon[1]);
    Iconbox1->Icon()->setBackdrop(shown);
    Iconbox1->Strike()->hide();
    Iconbox2->setBackdrop(shown);
    BevelButton2->setEnabled(true);
  } else if (UseFavicon->isChecked()) {
    Iconbox1->Icon()->setBackdrop(blank16());
    Iconbox1->Strike()->show();
    Iconbox2->setBackdrop(blank16());
    BevelButton2->setEnabled(true);
  } else {
    const QImage generic = Additions::DrawMe(Objects::Icon4Links());
    Iconbox1->Icon()->setBackdrop(generic);
    Iconbox1->Strike()->hide();
    Iconbox2->setBackdrop(generic);
    BevelButton2->setEnabled(false);
  }
}

// Opens the icon sheet over this window. Reentry keeps a second press from setting the sheet up
// again while the first call is still running.
void Details::BevelButton2_Action() {
  const Reentry once(this, "Choose icon");
  if (!once) return;
  // Comes before Original is read below: ticking the button runs Favitrol, so the sheet is given
  // the favicon preview and not the generic icon.
  UseFavicon->setChecked(true);
  UseFavicon->repaint();
  Showcase& sheet = Showcase::get();
  // The sheet gets the fiber whose body, Finisher_Run, puts the chosen icon into this window.
  sheet.PassedThread = Finisher;
  sheet.Original = Iconbox1->Icon()->Backdrop();
  sheet.ShowWithin(this);
  sheet.Populate();
}

// Shows the icon held in Cache, picture at index 0 and mask at index 1, the order that Favicon
// uses too. Only the previews change here; the record is not written until a save.
void Details::Finisher_Run() {
  const QImage chosen = Additions::WithMask(Cache::ChosenIcon()[0], Cache::ChosenIcon()[1]);
  Iconbox1->Icon()->setBackdrop(chosen);
  Iconbox2->setBackdrop(chosen);
  Iconbox1->Strike()->hide();
  Iconbox2->repaint();
}

void Details::StaticText56_Clicked() {
  Settings& settings = Settings::get();
  // Both choices are made before the window is brought forward.
  settings.Director("ToolInterface");
  settings.Selection("Favicons");
  settings.ShowInFront();
}

// --- Links -----------------------------------------------------------------------------------

void Details::StaticText21_Clicked() { platform::OpenAddress(BMAddress->toPlainText()); }

void Details::StaticText21211_Clicked() {
  QStringList parts;
  for (QLineEdit* part : BMIP) parts << part->text();
  QApplication::clipboard()->setText(parts.join('.'));
}

// Breaks every listed keyword into single words. Rows "red car" and "blue" are joined to "red car
// blue " and come back as three rows.
void Details::PrefsLink2_Clicked() {
  QPointer<Details> self = this;
  const quint64 load = loads_;
  QString s;
  for (int r = 0; r < BMKeywords->rowCount(); ++r) s += BMKeywords->cell(r, 0) + ' ';
  // Each row adds a blank behind it, so the text lacks one only when the list is empty.
  if (!s.contains(' ')) return;
  // Emptied only now, since the loop above had to read the old rows first.
  BMKeywords->deleteAllRows();
  for (const QString& field : s.split(' ')) {
    const QString word = field.trimmed();
    if (!word.isEmpty()) BMKeywords->addRow(word);
    Fiber::pauseInFiber();
    // If another mark was loaded during the pause, the list now belongs to that mark and the
    // remaining words are dropped.
    if (!self || loads_ != load) return;
  }
}

}  // namespace zol
