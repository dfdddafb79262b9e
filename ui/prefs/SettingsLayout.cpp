/*
 * Builds the settings window as a flat list of rows, one per control, with name, kind, parent,
 * page, place, text and designed state. Each section function sets the current parent, page and
 * offset on a shared Table, appends rows, and refines them through the chained calls of R, which
 * writes straight into the row just added. What a plain field cannot hold is kept as a setup
 * function to be run later on the finished widget, so building the list creates no widget.
 * settingsLayout runs the section functions in turn and hands back the rows, in which a parent
 * stands before the rows that name it.
 */
#include "ui/prefs/SettingsLayout.h"

#include "formats/rtf/RtfEditField.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/MenuButton.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/Rectangle.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>

namespace zol {

namespace {

using Setup = std::function<void(QWidget*)>;

// One row being written: the chained calls set its designed values.
struct R {
  // Refers to the row inside the Table's deque, so each call changes the stored row itself. An R
  // may be copied freely, since its copies write to the same row, but none of them may be used
  // after the Table's rows are gone.
  Row& r;
  R& on() { r.value = true; return *this; }
  R& off() { r.value = false; return *this; }
  // Shares the value field with on() and off(): it holds either a checked state or the index of
  // the chosen menu item, tab or page. If more than one of these is called on a row, the last call
  // wins.
  R& item(int i) { r.value = i; return *this; }
  R& disabled() { r.enabled = false; return *this; }
  R& hidden() { r.visible = false; return *this; }
  // QColor::fromRgb ignores the alpha byte and gives an opaque color, so six-digit values such as
  // 0x7F7F7F are enough.
  R& color(QRgb rgb) { r.color = QColor::fromRgb(rgb); return *this; }
  R& size(int pixels) { r.size = pixels; return *this; }
  R& bold() { r.bold = true; return *this; }
  R& underline() { r.underline = true; return *this; }
  R& center() { r.align = Qt::AlignHCenter; return *this; }
  R& right() { r.align = Qt::AlignRight; return *this; }
  R& multi() { r.multiline = true; return *this; }
  R& items(const QStringList& list) { r.items = list; return *this; }
  // Used for the number of pages of a page panel; list() writes the same field with a number of
  // columns.
  R& count(int n) { r.count = n; return *this; }
  R& tip(const QString& text) { r.tip = text; return *this; }
  R& acc(const QString& name) { r.accessible = name; return *this; }
  R& make(Factory f) { r.make = std::move(f); return *this; }
  // Steps add up instead of replacing one another, so shape(), list(), slider() and the like can
  // be combined with a further setup() on the same row. They run on the widget in the order of the
  // calls, so a later step can rely on what an earlier one did.
  R& setup(Setup more) {
    if (!r.setup) {
      r.setup = std::move(more);
    } else {
      // The lambda takes its own copy of the stored function before the assignment replaces it. If
      // it called r.setup instead, it would call itself without end.
      r.setup = [first = r.setup, more = std::move(more)](QWidget* w) { first(w); more(w); };
    }
    return *this;
  }
  // A rectangle's fill and border: width 0 is no border.
  R& shape(QRgb fill, int border, QRgb topLeft = 0, QRgb bottomRight = 0, int corner = 0) {
    r.fill = QColor::fromRgb(fill);
    // The fill is a field of the row, but border and corners can be set only on an existing
    // Rectangle, so they wait in a setup step. The arguments are captured by value because this
    // call is long over when the step runs. A widget of another class is left as it is.
    return setup([=](QWidget* w) {
      auto* s = qobject_cast<Rectangle*>(w);
      if (!s) return;
      s->setBorderWidth(border);
      s->setTopLeftColor(QColor::fromRgb(topLeft));
      s->setBottomRightColor(QColor::fromRgb(bottomRight));
      s->setOvalWidth(corner);
      s->setOvalHeight(corner);
    });
  }
  // Meant for boxes 2 pixels thick, lying or standing: a border of 1 on both sides uses up the
  // whole thickness, so the line consists of a gray half and a white half and no fill remains
  // between them.
  R& separator() { return shape(0xFFFFFF, 1, 0xBFBFBF, 0xFFFFFF).acc("Separator"); }
  R& tick() { return shape(0x7F7F7F, 0).acc("Tick"); }
  // A slider's scale label: the ticks reach 3 pixels into its box, its text starts below them.
  R& scaleLabel() {
    // For example, a tick at y 254 that is 5 high ends at 259, while its label's box starts at
    // 256. The top margin of 3 pushes the text down to where the tick ends.
    return setup([](QWidget* w) { w->setContentsMargins(0, 3, 0, 0); });
  }
  R& maxChars(int n) {
    // QLineEdit cuts text that is already longer than a new limit, so the limit must not be
    // smaller than the length of the designed text.
    return setup([n](QWidget* w) {
      if (auto* f = qobject_cast<QLineEdit*>(w)) f->setMaxLength(n);
    });
  }
  // A slider's range and steps; the value is set after the range, so it is not clipped.
  R& slider(int min, int max, int value, int line, int page) {
    // QSlider starts with a range of 0 to 99, so a designed value of 100 set before the range
    // would end up as 99.
    return setup([=](QWidget* w) {
      auto* s = qobject_cast<QSlider*>(w);
      if (!s) return;
      s->setRange(min, max);
      s->setSingleStep(line);
      s->setPageStep(page);
      s->setValue(value);
    });
  }
  // The caption of a button is drawn from its left edge.
  R& captionLeft(int inset = 2) {
    return setup([inset](QWidget* w) {
      // The sheet selects QPushButton, so it takes effect on that class and its subclasses; the
      // caption of any other kind of widget stays where it was.
      w->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: %1px; }").arg(inset));
    });
  }
  // A caption at x with controls set into its runs of blanks: each run is lengthened, in the
  // face installed here, until the words after it start 3 pixels right of the x given for it
  // (the right edge of the controls in that gap). The runs were sized for a wider face.
  R& gapsEndAt(int left, std::vector<int> ends) {
    // The vector is a private copy, turned here from shown x values into distances from the
    // button's left edge, which is the frame the measuring below works in. With left 137 and ends
    // 216 and 247 it becomes 79 and 110.
    for (int& end : ends) end -= left;
    // Text and font are read from the button when the step runs, so both must be on it by then. A
    // font set later would change the widths and put the gaps out of line with the controls.
    return setup([ends](QWidget* w) {
      auto* b = qobject_cast<QAbstractButton*>(w);
      if (!b) return;
      QStyleOptionButton option;
      option.initFrom(b);
      option.text = b->text();
      const QStyle::SubElement words =
          qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
      // Where the caption begins inside the button, past the indicator and its spacing. The style
      // decides this, so it is asked for instead of assumed, and the text widths are added to it.
      const int start = b->style()->subElementRect(words, &option, b).left();
      const QFontMetrics metrics(b->font());
      QString text = b->text();
      // Two or more blanks count as a gap, so the single blank between ordinary words is never
      // taken for one. Being static, the pattern is built once for all buttons.
      static const QRegularExpression blanks(QStringLiteral("  +"));
      int from = 0;
      for (const int end : ends) {
        const QRegularExpressionMatch run = blanks.match(text, from);
        // If the caption has fewer gaps than there are ends, the remaining ends are ignored, and
        // the gaps already widened are still written back below.
        if (!run.hasMatch()) break;
        // Everything up to the end of the run is measured anew after each inserted blank, earlier
        // gaps included. With an end of 79, blanks are added until start plus that width reaches
        // 82. A run that is already wide enough stays as it is, since nothing is ever shortened
        // here.
        int after = static_cast<int>(run.capturedEnd());
        while (start + metrics.horizontalAdvance(text.left(after)) < end + 3) text.insert(after++, u' ');
        // The next search starts behind the lengthened run; otherwise the next end would find the
        // same gap again.
        from = after;
      }
      b->setText(text);
    });
  }
  // Radio buttons that are designed on together are no group.
  R& ungrouped() {
    // Qt unchecks the other auto-exclusive radio buttons of the same parent when one is checked.
    // Two buttons that are both designed on can stay on together only with this switched off.
    return setup([](QWidget* w) {
      if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setAutoExclusive(false);
    });
  }
  // Columns, heading and scroll bar of a list box. The column count goes into the row, the rest
  // into a setup step, so rows added to the list by a later setup() come after the row height is
  // set.
  R& list(int columns, const QString& widths, bool heading, bool scroll) {
    r.count = columns;
    return setup([=](QWidget* w) {
      auto* l = qobject_cast<ListBox*>(w);
      if (!l) return;
      l->setHeaderHidden(!heading);
      l->setDefaultRowHeight(18);
      // There may be fewer widths than columns: "32,70" with three columns sets columns 0 and 1
      // and leaves the third alone. Skipping empty parts matters for a list without widths,
      // because a plain split of an empty text yields one empty part, which would read as width 0
      // for the first column.
      const QStringList parts = widths.split(',', Qt::SkipEmptyParts);
      for (int i = 0; i < parts.size(); ++i) l->setColumnWidth(i, parts[i].trimmed().toInt());
      l->setVerticalScrollBarPolicy(scroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    });
  }
};

// The table: rows are added under the current parent, page and design offset.
class Table {
 public:
  // A deque, because add() hands out references to its rows: push_back on a deque leaves
  // references to existing elements valid, whereas a vector could move its elements and leave an R
  // dangling.
  std::deque<Row> rows;

  // The parent, its page and the offset from shown to designed places of the rows that follow.
  void in(const QString& parent, int page = -1, QPoint offset = {}) {
    // Replaces all three settings at once. An omitted page or offset goes back to -1 (no page) and
    // (0, 0) and is not carried over from the previous call, so a section with an offset must pass
    // it each time it changes the page.
    parent_ = parent;
    page_ = page;
    offset_ = offset;
  }

  // Appends a row under the current parent and page and returns a handle to it for the chained
  // calls. The place is given as shown in the window and stored as designed: x 26 under an offset
  // of (500, 0) is stored as 526.
  R add(const QString& name, const QString& kind, int x, int y, int w, int h, const QString& text = QString()) {
    Row row;
    row.name = name;
    row.kind = kind;
    row.parent = parent_;
    row.page = page_;
    row.place = QRect(x, y, w, h).translated(offset_);
    row.text = text;
    rows.push_back(std::move(row));
    return R{rows.back()};
  }
  // A row on another parent than the current one, with no page and the same offset.
  R on(const QString& parent, const QString& name, const QString& kind, int x, int y, int w, int h,
       const QString& text = QString()) {
    // Goes through add() so that the offset is applied in the same way, then replaces parent and
    // page. The current parent is not changed, so the next add() carries on where the section was.
    R row = add(name, kind, x, y, w, h, text);
    row.r.parent = parent;
    // The new parent is itself a control that already sits on a page, so the child needs no page
    // of its own.
    row.r.page = -1;
    return row;
  }

 private:
  QString parent_;
  int page_ = -1;
  QPoint offset_;
};

constexpr QRgb kLinkBlue = 0x0000FF;

// A help button of the window: the help balloon explains the option beside it.
void helpButton(Table& t, const QString& name, int x, int y) {
  t.add(name, "Canvas", x, y, 25, 25).acc("Help");
}

// Every arrow says what it puts back: fourteen arrows called alike tell a reader nothing.
QString revertName(const QString& what) { return QStringLiteral("Revert ") + what + QStringLiteral(" to Default"); }

// The arrow beside a setting that puts back its default. The tip is the same for all of them,
// while the accessible name is built from the setting: "Transparency" gives "Revert Transparency
// to Default". Pass false for enabled where the setting beside it is disabled too.
void revert(Table& t, const QString& name, int x, int y, const QString& what, bool enabled = true) {
  R row = t.add(name, "Revertlet", x, y, 14, 14).tip("Revert to Default").acc(revertName(what));
  if (!enabled) row.disabled();
}

void note(Table& t, const QString& name, int x, int y, const QString& about) {
  t.add(name, "Note", x, y, 18, 18).acc(about);
}

// Takes and returns the handle by value, which still writes to the same row. This lets it wrap a
// whole chain, and more calls can follow it.
R link(R row) { return row.color(kLinkBlue).underline(); }

// The page panel that holds the sections, the three large panels designed beside it, and the row
// of buttons along the bottom. It has to run first, because the other sections name these panels
// as parents.
void frameAndBottom(Table& t) {
  t.in({});
  t.add("PrefPanel", "PagePanel", 0, 0, 500, 310).count(5).item(0).acc("Preferences");
  // The three panels have the size of PrefPanel but are designed at x 500, 1000 and 1500. The
  // sections that fill them pass the same distance as their offset, so the coordinates written
  // there count from the panel's own left edge.
  t.add("Panel2", "Canvas", 1000, 0, 500, 310).acc("Appearance");
  t.add("Panel1", "Canvas", 500, 0, 500, 310).acc("General");
  t.add("Panel3", "Canvas", 1500, 0, 500, 310).acc("Initial Setup").setup([](QWidget* w) {
    w->setAutoFillBackground(true);
  });
  // In a dialog, a push button with autoDefault becomes the default button while it has the focus.
  // Switching that off here and for Cancel leaves Save, which is set as the default below, as the
  // one that Enter presses from other controls.
  t.add("PushButton9", "PushButton", 14, 317, 111, 20, "Restore Defaults").setup([](QWidget* w) {
    if (auto* b = qobject_cast<QPushButton*>(w)) b->setAutoDefault(false);
  });
  t.add("Sendkukis", "StaticText", 145, 318, 81, 20, "Listed Only").hidden().right().color(0x7F7F7F);
  link(t.add("BackButton", "PrefsLink", 263, 316, 78, 20, "Return...").hidden().right());
  // Lies inside the box of BackButton and is its child. Filling its background keeps whatever the
  // link draws underneath from showing through.
  t.on("BackButton", "Note8", "Note", 272, 318, 18, 18).acc("Return").setup([](QWidget* w) {
    w->setAutoFillBackground(true);
  });
  t.add("PushButton6", "PushButton", 350, 317, 65, 20, "Cancel").setup([](QWidget* w) {
    if (auto* b = qobject_cast<QPushButton*>(w)) b->setAutoDefault(false);
  });
  t.add("PushButton1", "PushButton", 425, 317, 60, 20, "Save").setup([](QWidget* w) {
    if (auto* b = qobject_cast<QPushButton*>(w)) b->setDefault(true);
  });
}

// Fills Panel1 with one tab panel. The page numbers passed to in() follow the order of the tab
// captions: 0 Behavior, 1 Menus, 2 Hotkeys, 3 Defaults. A tab inserted between them means
// renumbering the pages after it.
void general(Table& t) {
  const QPoint off(500, 0);
  t.in("Panel1", -1, off);
  t.add("TabPanel2", "TabPanel", 16, 2, 467, 302).items({"Behavior", "Menus", "Hotkeys", "Defaults"}).item(0)
      .acc("General settings");

  t.in("TabPanel2", 0, off);
  t.add("CheckBox54", "CheckBox", 26, 40, 280, 20, "Closing Main Window Quits Application").on().disabled();
  t.add("CheckBox79", "CheckBox", 26, 60, 335, 20, "Hide Dock Icon").off().disabled();
  t.add("CheckBox82", "CheckBox", 26, 80, 335, 20, "Remember Last Selected Tab").on().disabled();
  t.add("Rectangle27", "Rectangle", 28, 116, 430, 2).separator();
  t.add("StaticText22", "StaticText", 28, 127, 198, 20, "Dropping a URL on Application Icon:");
  t.add("RadioButton15", "RadioButton", 26, 151, 64, 20, "Saves In").on().disabled();
  t.add("PopupMenu10", "PopupMenu", 95, 152, 134, 20).items({"Current Category"}).item(0).disabled()
      .acc("Saves In");
  t.add("RadioButton19", "RadioButton", 26, 171, 168, 20, "Opens Properties Window").off().disabled();
  t.add("StaticText48", "StaticText", 65, 191, 148, 20, "Hold option to reverse ").disabled().color(0x3F3F3F);
  note(t, "Note5", 45, 194, "Note: hold option to reverse");

  t.in("TabPanel2", 1, off);
  t.add("Checkbox11", "CheckBox", 26, 40, 231, 20, "Display Tarnquill Status in Menubar").off().disabled();
  t.add("Checkbox87", "CheckBox", 45, 60, 231, 20, "Grab Clipboard Links").off().disabled();
  t.add("GroupBox7", "GroupBox", 32, 164, 435, 125, "Contextual Menu");
  // Children of the group box are placed in window coordinates like everything else, not relative
  // to the group.
  t.on("GroupBox7", "BevelButton21", "BevelButton", 44, 189, 193, 22, "Install Contextual Menu in Safari").disabled();
  t.on("GroupBox7", "Checkbox96", "CheckBox", 44, 219, 231, 20, "Download with Tarnquill").off().disabled();

  t.in("TabPanel2", 2, off);
  // One line of the hotkey page: the names of its five controls, the caption, whether the command
  // box is on, and the key shown in the field.
  struct Hotkey {
    const char* action;
    const char* command;
    const char* shift;
    const char* option;
    const char* field;
    const char* caption;
    bool cmd;
    const char* key;
  };
  // The symbols are stored as UTF-8 bytes, so they must be read with fromUtf8; fromLatin1 would
  // turn each byte into a character of its own.
  const Hotkey keys[] = {
      {"Checkbox5", "Checkbox6", "Checkbox9", "Checkbox7", "EditField11", "Show Bookmark Properties", true, "I"},
      {"Checkbox58", "Checkbox59", "Checkbox62", "Checkbox60", "EditField12", "Delete Bookmark", false, "\u232B"},
      {"Checkbox63", "Checkbox64", "Checkbox67", "Checkbox65", "EditField13", "Delete Category", true, "\u232B"},
  };
  // Lines are 22 pixels apart: 40, 62 and 84. A further entry in the table takes the next line by
  // itself.
  int y = 40;
  for (const Hotkey& k : keys) {
    const QString caption = QString::fromUtf8(k.caption);
    t.add(k.action, "CheckBox", 26, y, 200, 20, caption).on().disabled();
    // The handle is kept so that the state can be set from the table afterwards. The box shows
    // nothing but a symbol, so its accessible name is made from the caption, for example "Delete
    // Category: Command".
    R cmd = t.add(k.command, "CheckBox", 327, y, 37, 20, QString::fromUtf8("\u2318")).disabled().size(0)
                .acc(caption + ": Command");
    k.cmd ? cmd.on() : cmd.off();
    t.add(k.shift, "CheckBox", 366, y, 37, 20, QString::fromUtf8("\u21E7")).off().disabled().size(13)
        .acc(caption + ": Shift");
    t.add(k.option, "CheckBox", 405, y, 37, 20, QString::fromUtf8("\u2325")).off().disabled().size(0)
        .acc(caption + ": Option");
    t.add(k.field, "EditField", 447, y, 22, 20, QString::fromUtf8(k.key)).disabled().right().acc(caption + ": key");
    y += 22;
  }

  t.in("TabPanel2", 3, off);
  t.add("CheckBox26", "CheckBox", 26, 40, 240, 20, "Ask when Deleting a Category").off().disabled();
  t.add("CheckBox27", "CheckBox", 26, 60, 240, 20, "Ask when Deleting a Bookmark").off().disabled();
  t.add("CheckBox29", "CheckBox", 26, 80, 303, 20, "Alert if There is a Problem Retrieving a Bookmark").off()
      .disabled();
  t.add("CheckBox55", "CheckBox", 26, 100, 258, 20, "Ask When Using a Revert to Default Button").off().disabled();
  revert(t, "Revertlet6", 277, 104, "Sample Setting");
  t.add("CheckBox97", "CheckBox", 26, 120, 258, 20, "Alert if There is no Internet Connection").off().disabled();
  t.add("Rectangle28", "Rectangle", 32, 223, 430, 2).separator();
  t.add("BevelButton17", "BevelButton", 29, 237, 438, 22,
        "Restore Default Preferences - This will Not Delete Information from Tarnquill");
  t.add("BevelButton19", "BevelButton", 29, 267, 438, 22,
        "Master Reset - This will Restore Default Preferences And Delete All Information");
}

// Fills Panel2: a list of categories on the left and, in the group box beside it, a page panel
// with one page for each category.
void appearance(Table& t) {
  const QPoint off(1000, 0);
  t.in("Panel2", -1, off);
  t.add("ListBox1", "Listbox", 13, 13, 101, 291)
      .list(1, {}, false, false)
      .acc("Appearance categories")
      .setup([](QWidget* w) {
        auto* l = qobject_cast<ListBox*>(w);
        if (!l) return;
        // The list is not in the order of the pages. Row 1, Tabs, has its controls on page 5, row
        // 2, Listbox, on page 3 and row 3, Favicons, on page 1; only Window (0) and Themes (7)
        // have the same number in both. A row number must therefore be translated before it is
        // used as a page.
        for (const char* row : {"Window", "Tabs", "Listbox", "Favicons", "Titles", "Sounds", "Errors", "Themes"}) {
          l->addRow(QString::fromLatin1(row));
        }
      });
  t.add("GroupBox1", "GroupBox", 124, 14, 359, 291).size(0).acc("Appearance options");
  // Its eight pages match the eight rows of the list, so a category added there needs a higher
  // count here as well.
  t.on("GroupBox1", "pPanel1", "PagePanel", 128, 20, 354, 284).count(8).item(0).acc("Appearance page");

  // Window.
  t.in("pPanel1", 0, off);
  t.add("StaticText56", "StaticText", 138, 25, 75, 20, "Window Title:");
  t.add("EditField16", "EditField", 214, 25, 210, 19, "Zol Tarnquill").acc("Window Title");
  revert(t, "Revertlet19", 428, 27, "Window Title");
  t.add("StaticText91", "StaticText", 233, 45, 182, 16, "Accepts unicode characters").color(0x7F7F7F);
  note(t, "Note13", 213, 46, "Note: accepts unicode characters");
  t.add("CtrlLiveresize", "CheckBox", 137, 80, 158, 20, "Enable Live Resizing").on();
  t.add("CtrlRemember", "RadioButton", 137, 109, 201, 20, "Remember Main Window Position").on();
  t.add("CtrlForget", "RadioButton", 137, 132, 111, 20, "Always Use this:").off();
  t.add("WinTop", "EditField", 248, 132, 32, 20, "100").right().acc("Top");
  t.add("WinLeft", "EditField", 287, 132, 32, 20, "150").right().acc("Left");
  t.add("WinWidth", "EditField", 326, 132, 32, 20, "465").right().acc("Width");
  t.add("WinHeight", "EditField", 365, 132, 32, 20, "238").right().acc("Height");
  t.add("BevelButton12", "BevelButton", 404, 132, 60, 20, "Current");
  t.add("StaticText5", "StaticText", 250, 153, 26, 14, "Top").color(0x7F7F7F).center();
  t.add("StaticText6", "StaticText", 290, 153, 26, 14, "Left").color(0x7F7F7F).center();
  t.add("StaticText7", "StaticText", 327, 153, 30, 14, "Width").color(0x7F7F7F).center();
  t.add("StaticText34", "StaticText", 364, 153, 34, 14, "Height").color(0x7F7F7F).center();
  t.add("Rectangle3", "Rectangle", 138, 175, 320, 2).separator();
  t.add("CtrlLiveresize1", "CheckBox", 137, 188, 158, 20, "Fade Out when Quitting").on().disabled();
  t.add("CtrlLiveresize11", "CheckBox", 137, 210, 287, 20, "Keep Controls Opaque when Transparent").off().disabled();
  t.add("TransValue", "StaticText", 413, 232, 28, 20, "50%").center();
  t.add("StaticText35", "StaticText", 138, 234, 78, 20, "Transparency:");
  revert(t, "Revertlet3", 446, 234, "Transparency");
  t.add("Transparency", "Slider", 228, 237, 182, 16).slider(50, 100, 100, 1, 1).acc("Transparency");
  t.add("Rectangle10", "Rectangle", 237, 254, 1, 5).tick();
  t.add("Rectangle15", "Rectangle", 399, 254, 1, 5).tick();
  // Each scale label is centered on its tick by its box: 203 plus half of 68 is 237, the x of the
  // left tick. If a tick is moved, its label has to move by the same distance.
  t.add("StaticText36", "StaticText", 203, 256, 68, 20, "Transparent").size(10).color(0x5D5D5D).center().scaleLabel();
  t.add("StaticText60", "StaticText", 372, 256, 55, 20, "Opaque").size(10).color(0x5D5D5D).center().scaleLabel();

  // Favicons.
  t.in("pPanel1", 1, off);
  t.add("CheckBox30", "CheckBox", 137, 25, 120, 20, "Display Favicons").off();
  t.add("Rectangle13", "Rectangle", 137, 50, 330, 2).separator();
  t.add("FaviDownload", "RadioButton", 137, 58, 190, 18, "Retreive Favicons from Website").on();
  t.add("FaviGeneric", "RadioButton", 336, 58, 93, 18, "Use Generic").off();
  note(t, "Note2", 137, 80, "Note: generic favicons");
  t.add("StaticText53", "StaticText", 157, 80, 272, 15, "If no favicon is found generic will be used instead.")
      .color(0x7F7F7F).multi();
  t.add("Iconbox1", "Iconbox", 138, 114, 22, 22).acc("Default link icon");
  t.add("BevelButton4", "BevelButton", 168, 115, 186, 20, "  Choose Default Generic Icon...").captionLeft();
  revert(t, "Revertlet1", 359, 118, "Default Generic Icon");
  t.add("StaticText63", "StaticText", 137, 141, 139, 16, "Special Generic Icons:").disabled();
  // Three columns but a single heading and two widths; the last column keeps the width the list
  // gives it.
  t.add("ListBox2", "Listbox", 137, 159, 280, 126).disabled().items({"Icon"}).list(3, "32,70", true, true)
      .acc("Special generic icons");
  t.add("BevelButton13", "BevelButton", 425, 159, 46, 22, "Add").disabled();
  t.add("BevelButton14", "BevelButton", 425, 186, 46, 22, "Edit").disabled();
  t.add("BevelButton15", "BevelButton", 425, 213, 46, 22, "Delete").disabled();

  // Titles.
  t.in("pPanel1", 2, off);
  // A doubled ampersand shows as one in a button's caption, where a single one would mark a
  // shortcut letter. Accessible names are not treated that way, so they are written with one.
  t.add("CheckBox32", "CheckBox", 137, 25, 293, 20, "Remove Symbols && Signs from Title").off().disabled();
  t.add("StaticText37", "StaticText", 139, 48, 157, 20, "If Title Cannot Be Retrieved:");
  t.add("PopupMenu23", "PopupMenu", 294, 49, 157, 20)
      .items({"Use Hostname", "Show \"Untitled\"", "Show Error Description"})
      .item(1).disabled().acc("If Title Cannot Be Retrieved");
  t.add("Rectangle1", "Rectangle", 137, 88, 333, 2).separator();
  t.add("StaticText38", "StaticText", 138, 102, 255, 20, "If Title is Longer than Column Width:");
  t.add("RadioButton20", "RadioButton", 136, 122, 68, 20, "Custom").off().disabled();
  t.add("RadioButton1", "RadioButton", 209, 122, 104, 20, "Condense type").off().disabled();
  t.add("RadioButton2", "RadioButton", 319, 122, 92, 20, QString::fromUtf8("Use ellipsis\u2026")).off().disabled();
  t.add("RadioButton3", "RadioButton", 415, 122, 60, 20, "Both").on().disabled();

  // Listbox.
  t.in("pPanel1", 3, off);
  t.add("StaticText39", "StaticText", 138, 25, 101, 20, "Background Color:");
  t.add("Swatch2", "Swatch", 240, 25, 40, 22).acc("Background Color");
  t.add("StaticText40", "StaticText", 304, 25, 112, 20, "Alternate Row Color:");
  t.add("Swatch1", "Swatch", 418, 25, 40, 22).acc("Alternate Row Color");
  revert(t, "Revertlet24", 283, 28, "Background Color");
  revert(t, "Revertlet2", 462, 28, "Alternate Row Color");
  t.add("RowDisplay1", "CheckBox", 137, 50, 241, 20, "Color Populated Lines only").on().disabled();
  // The caption leaves two gaps for the small pictures below. Their right edges are the ends
  // passed on: 200 + 16 = 216 and 231 + 16 = 247. Moving or resizing a picture means changing its
  // end too.
  t.add("RowDisplay", "CheckBox", 137, 75, 265, 20, "Display      or      Links in Bookmark List").on()
      .gapsEndAt(137, {216, 247});
  // Both pictures are children of the check box, so they are drawn over its caption, in the gaps.
  t.on("RowDisplay", "Canvas7", "Canvas", 200, 78, 16, 16).acc("Info link");
  t.on("RowDisplay", "Canvas8", "Canvas", 231, 78, 16, 16).acc("Launch link");
  t.add("UpDownArrows13", "UpDownArrows", 234, 99, 13, 23).acc("Row Height up or down");
  t.add("StaticText106", "StaticText", 138, 100, 75, 20, "Row Height:");
  t.add("editfield99", "EditField", 206, 101, 27, 19, "15").acc("Row Height");
  revert(t, "Revertlet26", 250, 103, "Row Height");
  t.add("Rectangle4", "Rectangle", 138, 130, 330, 2).separator();
  t.add("StaticText107", "StaticText", 138, 141, 109, 20, "Typeface Properties:");
  t.add("UpDownArrows10", "UpDownArrows", 166, 161, 13, 23).acc("Text size up or down");
  t.add("Swatch3", "Swatch", 418, 161, 40, 22).acc("Text Color");
  // The row carries its own factory, which makes a MenuButton, while its kind still reads
  // BevelButton.
  t.add("Popunder", "BevelButton", 184, 162, 228, 20).make(make<MenuButton>()).captionLeft(5);
  t.add("BookmarkSize", "EditField", 138, 163, 27, 19, "15").acc("Text size");
  revert(t, "Revertlet20", 462, 164, "Text Size, Font and Color");
  t.add("Rectangle5", "Rectangle", 137, 195, 330, 2).separator();
  t.add("Swatch6", "Swatch", 314, 203, 40, 22).acc("Category List Background Color");
  t.add("StaticText102", "StaticText", 138, 204, 177, 20, "Category List Background Color:");
  revert(t, "Revertlet23", 357, 208, "Category List Background Color");
  link(t.add("StaticText251", "PrefsLink", 137, 275, 127, 20, "Listbox click settings..."));
  t.add("Fonts", "NewMenu", 0, 0, 0, 0).hidden().acc("Typefaces");

  // Errors (page 4) holds nothing. Tabs.
  t.in("pPanel1", 5, off);
  t.add("StaticText100", "StaticText", 138, 22, 101, 18, "Active Tab Color:");
  t.add("StaticText104", "StaticText", 294, 22, 101, 18, "Inactive Tab Color:");
  t.add("Rectangle12", "Rectangle", 282, 26, 2, 58).separator();
  // This button and RadioButton27 are both on: each belongs to the color swatch beside it, and
  // they are not two choices of one question.
  t.add("RadioButton28", "RadioButton", 137, 42, 18, 20).on().ungrouped().acc("Active tab color");
  t.add("Swatch4", "Swatch", 158, 42, 40, 22).acc("Active Tab Color");
  t.add("RadioButton27", "RadioButton", 293, 42, 18, 20).on().ungrouped().acc("Inactive tab color");
  t.add("Swatch5", "Swatch", 315, 42, 40, 22).acc("Inactive Tab Color");
  revert(t, "Revertlet21", 201, 46, "Active Tab Color");
  revert(t, "Revertlet22", 359, 46, "Inactive Tab Color");
  t.add("RadioButton22", "RadioButton", 137, 66, 135, 20, "Use Individual Colors").off().disabled();
  t.add("RadioButton21", "RadioButton", 293, 66, 186, 20, "Use Light Tint of Active Color").off().disabled();
  t.add("Tablist", "Listbox", 137, 94, 334, 83).disabled().items({"Kind"}).list(3, "96,170,70", true, true)
      .acc("Tabs")
      .setup([](QWidget* w) {
        if (auto* l = qobject_cast<ListBox*>(w)) l->setStyleSheet("QTreeView { gridline-color: #D0D0D0; }");
      });
  // A hidden field lying over the second column of the list: the list starts at 137 and its first
  // column is 96 wide, which ends at 233, and the field has that column's width of 170. If the
  // column widths in list() change, this place must change with them.
  t.on("Tablist", "Jumper", "EditField", 234, 110, 170, 18, "Sample Text").hidden().disabled().acc("Tab name");
  t.on("Tablist", "StaticText103", "StaticText", 218, 133, 170, 20, "Not implemented").size(0).color(0xE1E1E1)
      .center();
  t.add("StaticText61", "StaticText", 137, 185, 291, 27,
        "Drag to reorder. Uncheck to hide tabs.\nDouble-click Display Name to edit tab names.")
      .color(0x535353).multi();
  revert(t, "Revertlet5", 456, 197, "Tabs", false);
  t.add("Rectangle14", "Rectangle", 137, 222, 330, 2).separator();
  t.add("CheckBox28", "CheckBox", 135, 276, 234, 20, QString::fromUtf8("Show 'Tab Options\u2026' in Main Window")).on();

  // Sounds.
  t.in("pPanel1", 6, off);
  t.add("CheckBox69", "CheckBox", 137, 25, 158, 20, "When Download is Done").off().disabled();
  t.add("PopupMenu27", "PopupMenu", 354, 26, 100, 20).item(0).disabled().acc("When Download is Done: sound");
  t.add("Play", "Canvas", 459, 28, 16, 16).acc("Play sound");
  t.add("CheckBox70", "CheckBox", 137, 47, 201, 20, "Switching Between Auto && Manual").on().disabled();
  t.add("PopupMenu30", "PopupMenu", 354, 48, 100, 20).items({"Swish"}).item(0).disabled()
      .acc("Switching Between Auto & Manual: sound");
  t.add("CheckBox71", "CheckBox", 137, 69, 201, 20, "Dropping a Bookmark").off().disabled();
  t.add("PopupMenu31", "PopupMenu", 354, 70, 100, 20).item(0).disabled().acc("Dropping a Bookmark: sound");
  t.add("CheckBox84", "CheckBox", 137, 91, 201, 20, "Changing Tabs").off().disabled();
  t.add("PopupMenu35", "PopupMenu", 354, 92, 100, 20).item(0).disabled().acc("Changing Tabs: sound");

  // Themes.
  t.in("pPanel1", 7, off);
  t.add("PopupMenu24", "PopupMenu", 137, 30, 121, 20).items({"Default"}).item(0).size(0).acc("Theme");
}

// Page 2 of PrefPanel, without an offset, followed by the tab panel for connections, which is
// designed elsewhere and so gets an offset of its own.
void network(Table& t) {
  t.in("PrefPanel", 2);
  t.add("CheckBox53", "CheckBox", 13, 10, 176, 20, "Limit Total Bandwidth:").off().disabled();
  t.add("EditField10", "EditField", 207, 10, 40, 19, "90").disabled().acc("Total Bandwidth");
  t.add("PopupMenu37", "PopupMenu", 250, 10, 124, 18)
      .items({"Percent", "-", "Kilobytes/sec", "Megabytes/sec", "Gigabytes/sec"})
      .item(0).disabled().acc("Bandwidth unit")
      .setup([](QWidget* w) {
        // The "-" is a placeholder that is swapped for a real separator. A separator takes up an
        // index in a QComboBox, so the numbers stay as listed: Percent 0, Kilobytes/sec 2,
        // Gigabytes/sec 4. The step expects the items to be in the menu already.
        if (auto* m = qobject_cast<QComboBox*>(w)) {
          m->removeItem(1);
          m->insertSeparator(1);
        }
      });
  revert(t, "Revertlet9", 190, 13, "Total Bandwidth", false);
  t.add("CheckBox72", "CheckBox", 13, 32, 176, 20, "Send User-Agent String:").on();
  t.add("EditField17", "EditField", 207, 32, 250, 19, "Zol Tarnquill/0.4 (Macintosh; N; Mac OS X)")
      .acc("User-Agent String");
  revert(t, "Revertlet10", 190, 35, "User-Agent String");
  t.add("CheckBox50", "CheckBox", 13, 54, 176, 20, "Use Custom DNS Service:").off().disabled();
  t.add("EditField21", "EditField", 207, 54, 102, 19, "192.168.1.1").disabled().acc("First DNS server");
  t.add("EditField22", "EditField", 314, 54, 102, 19, "192.168.1.1").disabled().acc("Second DNS server");
  revert(t, "Revertlet11", 190, 57, "DNS Servers", false);
  t.add("StaticText77", "StaticText", 310, 75, 3, 20, ":");
  t.add("CheckBox75", "CheckBox", 13, 76, 176, 20, "Use Proxy Server:").off().disabled();
  t.add("EditField15", "EditField", 207, 76, 102, 19, "192.168.1.1").disabled().acc("Proxy Server");
  t.add("EditField19", "EditField", 315, 76, 37, 19, "8000").disabled().acc("Proxy port");
  revert(t, "Revertlet14", 190, 79, "Proxy Server", false);
  t.add("UpDownArrows14", "UpDownArrows", 231, 96, 13, 23).acc("HTTP Redirects up or down");
  t.add("CheckBox76", "CheckBox", 13, 98, 176, 20, "Limit HTTP Redirects:").on();
  t.add("EditField20", "EditField", 207, 98, 24, 19, "10").maxChars(2).acc("HTTP Redirects");
  revert(t, "Revertlet15", 190, 101, "HTTP Redirects");

  // This tab panel is shown below the network settings but designed 251 pixels lower, so its top
  // is written as 129 and stored as 380. It has no parent name, and its pages follow its captions:
  // 0 Acceleration, 1 Connections, 2 Cookies.
  const QPoint off(0, 251);
  t.in({}, -1, off);
  t.add("Connections", "TabPanel", 16, 129, 467, 174).items({"Acceleration", "Connections", "Cookies"}).item(0)
      .acc("Connection options");

  t.in("Connections", 0, off);
  t.add("RoundRectangle1", "RoundRectangle", 16, 147, 100, 156).shape(0xCCCCCC, 1, 0xB1B1B1, 0xB1B1B1, 8)
      .acc("Download Accelerator");
  // Two strips that square off the right side of the rounded panel, which ends at 16 + 100 = 116,
  // just as they do. The first covers the rounded corners with a bordered strip. The second has
  // the same fill and no border, starts 1 pixel lower and is 2 pixels shorter, so it hides the
  // side lines and leaves the top and bottom lines running through.
  t.on("RoundRectangle1", "Rectangle41", "Rectangle", 111, 147, 5, 156).shape(0xCCCCCC, 1, 0xB1B1B1, 0xB1B1B1)
      .acc("Panel edge");
  t.on("Rectangle41", "Rectangle42", "Rectangle", 111, 148, 5, 154).shape(0xCCCCCC, 0).acc("Panel edge");
  t.on("RoundRectangle1", "StaticText84", "StaticText", 30, 157, 72, 31, "Download Accelerator").size(12).bold()
      .center().multi();
  t.on("RoundRectangle1", "Switchex1", "Switchex", 41, 194, 45, 19).off().acc("Download Accelerator");
  t.on("RoundRectangle1", "StaticText64", "StaticText", 26, 227, 82, 72,
       "The dowanload accelerator feature will try to speed up downloads that don't reach your bandwidth speed.")
      .size(9).color(0x3F3F3F).multi();
  t.add("Canvas21", "Canvas", 123, 163, 355, 136).acc("Acceleration segments");
  // The gap holds the percentage field and its arrows, which end at 418 + 13 = 431; the percent
  // sign then starts at least 3 pixels after that. Both controls are children of the check box, so
  // they lie above its caption.
  t.add("CheckBox17", "CheckBox", 127, 157, 330, 40,
        "Start Acceleration ONLY if speed fails to reach            %").on().gapsEndAt(127, {431});
  t.on("CheckBox17", "UpDownArrows15", "UpDownArrows", 418, 166, 13, 23).acc("Percentage up or down");
  t.on("CheckBox17", "Percentage", "EditField", 396, 168, 22, 19, "85").maxChars(2).acc("Percentage");
  // Together with the text to its left, this link completes the sentence begun by the check box
  // above: "of my maximum download speed".
  link(t.on("Canvas21", "PrefsLink4", "PrefsLink", 239, 185, 95, 20, "download speed"));
  t.on("Canvas21", "StaticText44", "StaticText", 147, 186, 88, 18, "of my maximum");
  // Written out because revert() adds its arrow under the current parent, the tab panel, while
  // this one belongs to Canvas21. The tip and the form of the name are kept the same as there.
  t.on("Canvas21", "Revertlet18", "Revertlet", 331, 188, 14, 14)
      .tip("Revert to Default")
      .acc(revertName("Acceleration Threshold"));
  t.on("Canvas21", "Rectangle40", "Rectangle", 132, 217, 333, 2).separator();
  t.on("Canvas21", "StaticText43", "StaticText", 130, 226, 200, 18, "Amount of Acceleration Segments:");
  t.on("Canvas21", "UpDownArrows16", "UpDownArrows", 238, 243, 13, 23).acc("Segments up or down");
  t.on("Canvas21", "textfield", "EditField", 211, 245, 27, 19, "8").maxChars(2).acc("Download Segments");
  // The gap in this caption is for the segment field and its arrows, which end at 238 + 13 = 251.
  t.on("Canvas21", "RadioButton32", "RadioButton", 127, 246, 240, 18, "Always Use              Download Segments")
      .on().gapsEndAt(127, {251});
  t.on("Canvas21", "Revertlet27", "Revertlet", 368, 248, 14, 14)
      .tip("Revert to Default")
      .acc(revertName("Download Segments"));
  t.on("Canvas21", "RadioButton31", "RadioButton", 127, 266, 155, 18, "Determine Automatically:").off().disabled();
  t.on("Canvas21", "StaticText82", "StaticText", 288, 266, 32, 18, "Smart").disabled();
  t.on("Canvas21", "StaticText83", "StaticText", 409, 266, 59, 18, "Aggressive").disabled().right();
  t.on("Canvas21", "Slider2", "Slider", 326, 272, 75, 13).disabled().slider(0, 100, 0, 25, 25)
      .acc("Smart to Aggressive");
  t.on("Canvas21", "Rectangle35", "Rectangle", 335, 285, 1, 4).tick();
  t.on("Canvas21", "Rectangle32", "Rectangle", 353, 285, 1, 4).tick();
  t.on("Canvas21", "Rectangle33", "Rectangle", 372, 285, 1, 4).tick();
  t.on("Canvas21", "Rectangle34", "Rectangle", 391, 285, 1, 4).tick();

  t.in("Connections", 1, off);
  t.add("UpDownArrows12", "UpDownArrows", 225, 164, 13, 23).disabled().acc("Global Connections up or down");
  t.add("StaticText42", "StaticText", 22, 166, 169, 20, "Maximum Global Connections:").disabled().right();
  t.add("BConnections1", "EditField", 198, 166, 27, 19, "50").disabled().maxChars(2)
      .acc("Maximum Global Connections");
  revert(t, "Revertlet17", 243, 169, "Maximum Global Connections", false);
  t.add("UpDownArrows9", "UpDownArrows", 305, 186, 13, 23).acc("Concurrent Connections up or down");
  t.add("StaticText21", "StaticText", 30, 188, 161, 20, "Concurrent Connections:").right();
  // The end of 318 is the right edge of the arrows above, 305 + 13. The number field sits in the
  // gap as a child of this button.
  t.add("RadioButton25", "RadioButton", 195, 188, 260, 20, "Allow Upto              Concurrent Connections").on()
      .gapsEndAt(195, {318});
  t.on("RadioButton25", "BConnections", "EditField", 278, 188, 27, 19, "0").maxChars(2)
      .acc("Concurrent Connections");
  revert(t, "Revertlet25", 455, 191, "Concurrent Connections");
  t.add("RadioButton26", "RadioButton", 195, 209, 258, 20, "Determine Automatically based on Available").off()
      .disabled();
  helpButton(t, "Canvas18", 24, 213);
  // Carries on the caption of RadioButton26 on a second line, because a button's caption does not
  // wrap. The two should be enabled or disabled together.
  t.add("StaticText112", "StaticText", 215, 225, 161, 20, "Bandwidth").disabled();

  t.in("Connections", 2, off);
  t.add("BevelButton24", "BevelButton", 366, 164, 86, 20, "Customize...");
  t.add("StaticText41", "StaticText", 25, 165, 179, 20, "Send Cookies to Website for:");
  t.add("CheckBox23", "CheckBox", 182, 165, 90, 20, "Bookmarks").off().disabled();
  t.add("CheckBox44", "CheckBox", 278, 165, 90, 20, "Downloads").on();
  note(t, "Note10", 182, 188, "Note: membership sites");
  t.add("StaticText89", "StaticText", 202, 188, 225, 31,
        "Cookies are required for downloads from membership sites (megaupload.com etc.)")
      .color(0x3F3F3F).multi();
}

// Fills pages 1 and 4 of PrefPanel. Page 1 has a header with a menu of sections; the options below
// it are designed at two other places, each with an offset of its own.
void sections(Table& t) {
  t.in("PrefPanel", 1);
  t.add("Rectangle39", "Rectangle", 0, 0, 500, 39).shape(0xBABABA, 0).acc("Sections header");
  t.on("Rectangle39", "Canvas22", "Canvas", 140, 6, 51, 27).acc("Switch section");
  t.on("Rectangle39", "StaticText105", "StaticText", 271, 6, 222, 31,
       "This panel contains preferences that are specific to each of these sections only")
      .color(0x3F3F3F).multi();
  t.on("Rectangle39", "Note15", "Note", 251, 7, 18, 18).acc("Note: section preferences");
  t.on("Rectangle39", "PopupMenu38", "PopupMenu", 13, 9, 120, 20).items({"Bookmarks", "Downloads"}).item(0).size(0)
      .acc("Section");

  // Designed 624 pixels lower than it is shown, so the top of 36 is stored as 660. Rows are added
  // to page 1 of this panel, the number that Downloads has in the section menu above.
  const QPoint panel(0, 624);
  t.in({}, -1, panel);
  t.add("Sectionpanel", "PagePanel", 5, 36, 480, 270).count(3).item(0).acc("Section options");
  t.in("Sectionpanel", 1, panel);
  t.add("BevelButton20", "BevelButton", 400, 52, 54, 20, "Browse");
  t.add("StaticText80", "StaticText", 13, 53, 73, 20, "Save Files to:");
  t.add("EditField23", "EditField", 85, 53, 309, 20, "Macintosh/Users/Username/Desktop/").acc("Save Files to");
  t.add("CheckBox90", "CheckBox", 12, 81, 165, 20, "Remove Downloaded Files:").off().disabled();
  t.add("PopupMenu36", "PopupMenu", 179, 81, 184, 20).items({"Upon Succesful Download", "When Tarnquill Quits"})
      .item(0).disabled().acc("Remove Downloaded Files");
  t.add("CheckBox85", "CheckBox", 12, 101, 319, 20, "Keep Files Hidden until They Are Complete").off().disabled();
  t.add("CheckBox3", "CheckBox", 12, 121, 319, 20, "Post-process Downloaded Files with these Extensions:").off()
      .disabled();
  t.add("EditField9", "EditField", 13, 145, 441, 20, ".sit,.zip,.dmg").disabled().acc("Extensions");
  t.add("Rectangle29", "Rectangle", 20, 178, 440, 2).separator();
  t.add("CheckBox24", "CheckBox", 12, 210, 288, 20, "Join Split Files (.001,.002) After Downloading").off()
      .disabled();
  t.add("CheckBox25", "CheckBox", 29, 230, 205, 20, "Delete Originals (Recommended)").off().disabled();
  t.add("CheckBox4", "CheckBox", 29, 250, 235, 20, "Download as one file (Recommended)").off().disabled();
  t.add("StaticText12", "StaticText", 49, 270, 379, 20,
        "Tarnquill will not join compressed partial files i.e. .rar,.sitx.")
      .disabled();
  note(t, "Note6", 29, 272, "Note: compressed partial files");

  // The bookmark options form a separate tab panel at yet another place, stored 945 pixels lower
  // than shown: 41 becomes 986. Page 0 is General and page 1 Auto Retrieval.
  const QPoint tabs(0, 945);
  t.in({}, -1, tabs);
  t.add("Booktabs", "TabPanel", 16, 41, 467, 263).items({"General", "Auto Retrieval"}).item(0)
      .acc("Bookmark options");
  t.in("Booktabs", 0, tabs);
  t.add("Checkbox78", "CheckBox", 28, 76, 280, 20, "Select New Bookmarks as they are Created").off().disabled();
  t.add("CheckBox43", "CheckBox", 28, 96, 250, 20, "Allow Bookmarks without Sub-categories").on().disabled();
  t.add("CheckBox46", "CheckBox", 28, 136, 280, 20, "Enable Inline Bookmark Editing").off().disabled();
  t.add("Checkbox31", "CheckBox", 28, 156, 366, 20,
        "Scroll to a Bookmark by Pressing the Corresponding Key (a,b,c)")
      .off().disabled();
  t.add("StaticText49", "StaticText", 67, 176, 282, 20, "This will only work when listed in alphabetical order")
      .color(0x3F3F3F);
  note(t, "Note11", 46, 178, "Note: alphabetical order");
  t.in("Booktabs", 1, tabs);
  t.add("UpDownArrows1", "UpDownArrows", 270, 73, 13, 23).disabled().acc("Timeout up or down");
  t.add("CheckBox93", "CheckBox", 27, 75, 176, 20, "Auto Retrieval Timeout:").on().disabled();
  t.add("EditField1", "EditField", 229, 75, 41, 19, "60").disabled().acc("Auto Retrieval Timeout");
  t.add("StaticText86", "StaticText", 288, 75, 47, 20, "Seconds").disabled();
  revert(t, "Revertlet12", 212, 79, "Auto Retrieval Timeout", false);
  helpButton(t, "Canvas24", 440, 79);
  t.add("UpDownArrows2", "UpDownArrows", 270, 95, 13, 23).acc("Data limit up or down");
  t.add("StaticText85", "StaticText", 288, 96, 30, 20, "KB");
  t.add("CheckBox94", "CheckBox", 27, 97, 176, 20, "Limit Data Retrieval to:").on();
  t.add("EditField2", "EditField", 229, 97, 41, 19, "64").acc("Limit Data Retrieval to");
  revert(t, "Revertlet16", 212, 100, "Limit Data Retrieval");
  t.add("GroupBox8", "GroupBox", 30, 203, 439, 91, "Elements to Auto-Retrieve");
  struct Element {
    const char* name;
    const char* caption;
    int x, y;
    bool on;
  };
  // A grid with columns 100 pixels apart and rows 20 apart. The boxes are 90 wide, which leaves 10
  // pixels between neighbors, so a longer caption would be cut off and not run into the next
  // column.
  const Element elements[] = {
      {"CheckBox33", "Title", 38, 226, true},        {"CheckBox36", "Server", 138, 226, true},
      {"CheckBox39", "Domain", 238, 226, true},      {"CheckBox42", "Whois", 338, 226, false},
      {"CheckBox34", "Keywords", 38, 246, true},     {"CheckBox37", "Powered", 138, 246, true},
      {"CheckBox40", "Country", 238, 246, false},    {"CheckBox35", "Description", 38, 266, true},
      {"CheckBox38", "IP Address", 138, 266, true},  {"CheckBox41", "Links", 238, 266, false},
  };
  for (const Element& e : elements) {
    R row = t.on("GroupBox8", e.name, "CheckBox", e.x, e.y, 90, 20, QString::fromLatin1(e.caption)).disabled();
    e.on ? row.on() : row.off();
  }

  // Back to PrefPanel. Leaving out the offset resets it to zero, which is needed here, because the
  // offset of the bookmark tabs would otherwise push these rows 945 pixels down.
  t.in("PrefPanel", 4);
  t.add("CheckBox45", "CheckBox", 13, 20, 241, 20, "Allow URL's without Top Level Domains").off().disabled();
  t.add("CheckBox52", "CheckBox", 13, 40, 207, 20, "Allow Same Name Categories").on().disabled();
  t.add("CheckBox57", "CheckBox", 13, 60, 193, 20, "Follow JavaScript redirects").off().disabled();
  t.add("BevelButton16", "BevelButton", 13, 262, 165, 22, "Refresh Safari Cookie Cache").disabled();
}

// Fills Panel3, a short assistant of three pages. Its heading and the Previous and Next controls
// stand outside InitialPanel, so they stay in view while the pages change.
void initialSetup(Table& t) {
  const QPoint off(1500, 0);
  t.in("Panel3", -1, off);
  t.add("StaticText15", "StaticText", 19, 10, 184, 33, "Initial Setup").size(28).bold().color(0x7F7F7F);
  // The designed text and the disabled Previous control both describe the first page. They have to
  // agree with the count and the starting item of InitialPanel below.
  t.add("Oneof", "StaticText", 203, 22, 111, 18, "1 of 3");
  t.add("Canvas19", "Canvas", 359, 22, 75, 16).disabled().acc("Previous");
  t.add("Canvas20", "Canvas", 436, 22, 50, 16).acc("Next");
  t.add("GroupBox5", "GroupBox", 16, 45, 467, 260).acc("Initial Setup");
  t.on("GroupBox5", "InitialPanel", "PagePanel", 21, 50, 453, 231).count(3).item(0).acc("Initial Setup page");

  t.in("InitialPanel", 0, off);
  t.add("StaticText11", "StaticText", 30, 52, 315, 18, "Bookmark entry mode").bold();
  // The corner size equals the height of the box, 24, which makes both ends fully round; the speed
  // test box further down does the same with 32. The two zeros before it are border colors,
  // without effect at border width 0.
  t.add("RoundRectangle4", "RoundRectangle", 29, 73, 432, 24).shape(0xF9F9F9, 0, 0, 0, 24)
      .acc("Bookmark entry mode");
  t.on("RoundRectangle4", "Automatic", "RadioButton", 36, 75, 223, 20, "Automatic Entry (Recommended)").on();
  t.on("RoundRectangle4", "Manual", "RadioButton", 269, 75, 148, 20, "Manual Entry").off();
  note(t, "Note1", 31, 104, "Note: switching modes");
  t.add("StaticText25", "StaticText", 51, 105, 373, 15, "To switch modes quickly, move slider in main window")
      .color(0x585858).multi();
  helpButton(t, "Canvas23", 431, 119);
  link(t.add("BackButton1", "PrefsLink", 32, 120, 218, 20, "Choose what information to retreive..."));
  t.add("Rectangle25", "Rectangle", 36, 157, 420, 2).separator();
  t.add("StaticText1", "StaticText", 33, 165, 188, 20, "Language to Request for websites:");
  t.add("PopupMenu33", "PopupMenu", 223, 166, 80, 20).items({"English", "Spanish", "French", "Italian", "German"})
      .item(0).disabled().acc("Language to Request for websites");

  t.in("InitialPanel", 1, off);
  t.add("StaticText55", "StaticText", 30, 52, 111, 18, "Download Speed").bold();
  t.add("StaticText13", "StaticText", 30, 71, 432, 44,
        "To optimize Zol Tarnquill, drag the slider to your maximum download speed.\n"
        "To set automatically, choose your speed bracket and closesed city then press 'Test speed'.")
      .multi();
  t.add("RoundRectangle5", "RoundRectangle", 30, 121, 432, 32).shape(0xC6C6C6, 0, 0, 0, 32).acc("Speed test");
  link(t.on("RoundRectangle5", "PrefsLink2", "PrefsLink", 360, 127, 59, 20, "Test Speed"));
  t.on("RoundRectangle5", "StaticText14", "StaticText", 45, 128, 79, 18, "Automatically:");
  t.on("RoundRectangle5", "PopupMenu32", "PopupMenu", 125, 128, 118, 20)
      .items({"Choose Speed", "Dialup (56kbps)", "DSL (256kbps)", "FIOS (5mbps)", "Cable (10mbps)", "T3 (10mbps+)"})
      .item(0).acc("Speed bracket");
  t.on("RoundRectangle5", "PopupMenu29", "PopupMenu", 248, 128, 105, 20)
      .items({"Choose City", "Atlanta", "Chicago", "Dallas", "Los Angeles", "NYC", "San Fransisco", "Seattle",
              "Wash. D.C."})
      .item(0).acc("City");
  t.on("RoundRectangle5", "Testing", "ProgressWheel", 404, 129, 16, 16).hidden().acc("Testing speed");
  t.add("Canvas17", "Canvas", 27, 161, 440, 47).acc("Download speed scale");
  // Starts at its minimum, 28, which matches the "28 Kbit/s" shown in the Speed text below.
  t.on("Canvas17", "Slider1", "Slider", 31, 169, 430, 16).slider(28, 1179, 28, 1, 20).acc("Maximum download speed");
  // One mark of the speed scale: its label with name, x and width, and its tick with name and x.
  struct Mark {
    const char* label;
    const char* labelName;
    int x, width;
    const char* tickName;
    int tickX;
  };
  // The marks are not spaced evenly by speed: 28K to 56K takes 31 pixels, while 10M to 32M takes
  // 135. A slider position therefore cannot be turned into a speed by simple proportion.
  const Mark marks[] = {
      {"28K", "StaticText71", 31, 21, "Rectangle22", 40},   {"56K", "StaticText65", 62, 21, "Rectangle11", 71},
      {"256K", "StaticText68", 98, 27, "Rectangle19", 110}, {"1M", "StaticText67", 151, 23, "Rectangle18", 162},
      {"3M", "StaticText69", 210, 23, "Rectangle20", 221},  {"10M", "StaticText70", 303, 28, "Rectangle21", 316},
      {"32M >", "StaticText66", 440, 30, "Rectangle17", 451},
  };
  for (const Mark& m : marks) {
    // The last label reaches 440 + 30 = 470, but Canvas17 ends at 27 + 440 = 467. As a child of
    // the canvas it would lose its last 3 pixels, so it is added to the page itself. Its tick at
    // 451 fits and stays on the canvas.
    const bool last = QLatin1String(m.labelName) == QLatin1String("StaticText66");
    t.on("Canvas17", m.tickName, "Rectangle", m.tickX, 185, 1, 5).tick();
    R label = last ? t.add(m.labelName, "StaticText", m.x, 187, m.width, 20, QString::fromLatin1(m.label))
                   : t.on("Canvas17", m.labelName, "StaticText", m.x, 187, m.width, 20, QString::fromLatin1(m.label));
    // The handle refers to the same row whichever branch made it, so the look of all labels is set
    // in one place.
    label.size(9).color(0x5D5D5D).center().scaleLabel();
  }
  t.add("StaticText54", "StaticText", 31, 217, 111, 18, "Selected speed:");
  note(t, "Note12", 168, 218, "Note: accelerator");
  t.add("StaticText81", "StaticText", 189, 218, 264, 35,
        "Tarnquill accelerator will not kick in unless bytes/sec falls below maximum download speed.")
      .color(0x3F3F3F).multi();
  t.add("Speed", "StaticText", 30, 232, 124, 22, "28 Kbit/s").size(18).bold();
  link(t.add("PrefsLink3", "PrefsLink", 189, 244, 203, 16, "Adjust accelerator settings"));

  t.in("InitialPanel", 2, off);
  t.add("StaticText72", "StaticText", 30, 60, 343, 30,
        "Would you like to import bookmarks from an internet browser?\n"
        "To do so select your desired browser and press Import.")
      .multi();
  t.add("BevelButton7", "BevelButton", 160, 92, 54, 20, "Import");
  t.add("PopupMenu1", "PopupMenu", 30, 94, 124, 20).item(0).acc("Browser");
  t.add("Rectangle23", "Rectangle", 30, 124, 400, 2).separator();
  t.add("StaticText73", "StaticText", 30, 133, 343, 30,
        "To search your disk for internet locations;\nselect your desired location and press Search.")
      .multi();
  t.add("BevelButton8", "BevelButton", 160, 164, 54, 20, "Search").disabled();
  t.add("PopupMenu2", "PopupMenu", 30, 165, 124, 20).items({"Macintosh"}).item(0).disabled().acc("Location");
  t.add("Rectangle24", "Rectangle", 30, 195, 400, 2).separator();
  t.add("StaticText75", "StaticText", 30, 206, 343, 18, "To prefill Tarnquill with some bookmarks press Prepopulate.")
      .multi();
  t.add("BevelButton6", "BevelButton", 30, 225, 175, 20, "Prepopulate with Bookmarks");
}

// Page 3 of PrefPanel: a menu of topics, the text field for the chosen topic, and a line about
// donations with its button.
void about(Table& t) {
  t.in("PrefPanel", 3);
  t.add("PopupMenu25", "PopupMenu", 17, 11, 173, 20)
      .items({"Future Plans", "Current Limitations", "Known Bugs", "Version History", "Special Thanks"})
      .item(0).disabled().acc("About topic");
  t.add("RtfEditField1", "RtfEditField", 16, 37, 470, 223)
      .acc("About Zol Tarnquill")
      .make([](QWidget* parent) -> QWidget* {
        auto* field = new RtfEditField(parent);
        field->setReadOnly(true);
        field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return field;
      });
  t.add("StaticText51", "StaticText", 15, 271, 385, 29, "If you use this program often please donate.").multi();
  // The button has no caption, just a picture, so its accessible name is what tells a screen
  // reader its purpose. The icon size is set to the picture's own size, because a button otherwise
  // limits its icon to the style's default size.
  t.add("BevelButton1", "BevelButton", 412, 271, 73, 31).size(12).acc("Donate").setup([](QWidget* w) {
    auto* b = qobject_cast<QPushButton*>(w);
    if (!b) return;
    const QImage& paypal = Pictures::paypal();
    b->setIcon(QIcon(QPixmap::fromImage(paypal)));
    b->setIconSize(paypal.size());
  });
}

// Controls at places that no section shows.
void outside(Table& t) {
  t.in({});
  t.add("Iconbox2", "Iconbox", 642, 1043, 22, 22).acc("Link icon");
  // Six small pictures in rows of one, two and three, lined up on the right. They are 15 pixels
  // apart but 16 wide, so neighbors overlap by 1 pixel; filling the background keeps the one
  // underneath from showing through.
  const auto clicks = [&](const char* name, int x, int y) {
    t.add(name, "Canvas", x, y, 16, 16).acc("Mouse click").setup([](QWidget* w) { w->setAutoFillBackground(true); });
  };
  clicks("Canvas1", 546, 879);
  clicks("Canvas13", 531, 904);
  clicks("Canvas11", 546, 904);
  clicks("Canvas15", 516, 929);
  clicks("Canvas14", 531, 929);
  clicks("Canvas12", 546, 929);
  t.add("Canvas10", "Canvas", 0, 357, 500, 12).acc("Unused");

  // The rest stand in a column below the window, one a line.
  int y = 1100;
  // Returns the current line and then moves on by 24, so the first call gives 1100 and the second
  // 1124. Each call uses up a line, so it must appear exactly once per row; a second call in the
  // same statement would skip a line.
  const auto next = [&y] { return (y += 24) - 24; };
  t.add("CheckBox2", "CheckBox", 20, next(), 300, 20, "Check for Updates on Startup");
  t.add("CheckBox80", "CheckBox", 20, next(), 400, 20, "Remove Spaces and Illegal Characters when entering URL's");
  t.add("CheckBox86", "CheckBox", 20, next(), 300, 20, "Monitor Volume for Available Space");
  t.add("Checkbox91", "CheckBox", 20, next(), 350, 20, "Run in Background mode when Invoked through Menu");
  t.add("CheckBox95", "CheckBox", 20, next(), 300, 20, "Warn for repeated downloads");
  t.add("RadioButton24", "RadioButton", 20, next(), 200, 20, "Monitor Continuously");
  const QStringList clicking{"Select Bookmark", "Open Properties Window", "Launch Bookmark", "Do Nothing"};
  t.add("StaticText57", "StaticText", 20, next(), 200, 20, "Clicking on a Bookmark");
  t.add("PopupMenu20", "PopupMenu", 20, next(), 180, 20).items(clicking).item(0).acc("Clicking on a Bookmark");
  t.add("PopupMenu21", "PopupMenu", 20, next(), 180, 20).items(clicking).item(0).acc("Clicking on a Bookmark");
  t.add("PopupMenu22", "PopupMenu", 20, next(), 180, 20).items(clicking).item(0).acc("Clicking on a Bookmark");
  // The group box takes a line of its own, 1340, and with its height of 130 reaches down to 1470.
  // The rows after it are not its children; they have no parent name, like the rest of this
  // column.
  const int group = next();
  t.add("GroupBox6", "GroupBox", 10, group, 460, 130).acc("If Auto-retrieval Fails");
  t.add("StaticText78", "StaticText", 20, next(), 200, 20, "If Auto-retrieval Fails:");
  t.add("Checkbox13", "CheckBox", 20, next(), 200, 20, "Use this for Title:");
  t.add("PopupMenu34", "PopupMenu", 20, next(), 180, 20).acc("Use this for Title");
  t.add("Checkbox12", "CheckBox", 20, next(), 60, 20, "Use");
  t.add("StaticText79", "StaticText", 20, next(), 200, 20, "instead of regular Favicon");
  link(t.add("PrefsLink1", "PrefsLink", 20, next(), 80, 20, "Change..."));
  t.add("StaticText50", "StaticText", 20, next(), 300, 20).acc("Size limit");
  t.add("Note14", "Note", 20, next(), 18, 18).acc("Note: size limit");
  t.add("StaticText108", "StaticText", 20, next(), 200, 20, "If web page exceeds limit:");
  t.add("RadioButton29", "RadioButton", 20, next(), 150, 20, "Process anyway");
  t.add("RadioButton30", "RadioButton", 20, next(), 150, 20, "Show error");
}

}  // namespace

std::deque<Row> settingsLayout() {
  Table t;
  // Comes first because it adds the panels that the following functions name as parents. The
  // functions share nothing but the Table, and each sets its own parent before adding rows, so
  // nothing is carried over from one to the next.
  frameAndBottom(t);
  general(t);
  appearance(t);
  network(t);
  sections(t);
  initialSetup(t);
  about(t);
  outside(t);
  // The move is needed: rows is a member of a local object, not a local variable, so a plain
  // return would copy the whole deque. Handles into the Table must not be used after this.
  return std::move(t.rows);
}

}  // namespace zol
