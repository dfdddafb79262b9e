/*
 * Lets the user pick a cookie policy over the preferences window. The constructor builds the
 * controls and wires them, Event_Open presses the radio button that matches the word in the
 * preferences window's hidden label, and Save turns the pressed button back into that word. The
 * label carries the choice between the two windows, and nothing here writes to the preference
 * store itself. The words compared on opening and written on Save must therefore stay the same.
 */
#include "ui/prefs/CookieSheet.h"

#include "ui/chrome/ListBox.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/dialogs/AlternateRows.h"
#include "ui/prefs/Settings.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace zol {

namespace {

// Null when there is no preferences window, so both callers test the result before using it.
QLabel* policyText() {
  return Settings::exists() ? Settings::get().Sendkukis : nullptr;
}

}  // namespace

const QStringList& Cookiez::Websites() {
  // Hosts whose downloads carry the browser's cookies under "Listed Only".
  static const QStringList hosts{"megaupload.com", "www.megaupload.com", "megavideo.com", "depositfiles.com"};
  return hosts;
}

Cookiez::Cookiez() : SingleWindow(Settings::exists() ? &Settings::get() : nullptr, Qt::Dialog) {
  setObjectName("Cookiez");
  setWindowTitle("Untitled");
  setAccessibleName("Cookie policy");
  setAutoFillBackground(true);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(0xE1E1E1));
  setPalette(grey);
  WindowBuilder build(this, {322, 368});
  build.add({
      {.name = "GroupBox1", .kind = "GroupBox", .place = {12, 14, 297, 312}, .size = 0, .accessible = "Cookie policy"},
      {.name = "ListBox1", .kind = "Listbox", .parent = "GroupBox1", .place = {25, 89, 270, 198}, .count = 1,
       .accessible = "Websites",
       .setup =
           [](QWidget* w) {
             auto* list = static_cast<ListBox*>(w);
             AlternateRows::Apply(list);
             list->setSelectionMode(QAbstractItemView::SingleSelection);
             list->setDragEnabled(false);
             for (const QString& host : Websites()) list->addRow(host);
           }},
      {.name = "BevelButton1", .kind = "BevelButton", .parent = "GroupBox1", .place = {26, 294, 49, 20},
       .enabled = false, .text = "Add"},
      {.name = "BevelButton2", .kind = "BevelButton", .parent = "GroupBox1", .place = {81, 294, 49, 20},
       .enabled = false, .text = "Edit"},
      {.name = "BevelButton3", .kind = "BevelButton", .parent = "GroupBox1", .place = {136, 294, 49, 20},
       .enabled = false, .text = "Delete"},
      {.name = "PushButton1", .kind = "PushButton", .place = {236, 337, 68, 20}, .text = "Save",
       .setup = [](QWidget* w) { static_cast<QPushButton*>(w)->setDefault(true); }},
      {.name = "PushButton2", .kind = "PushButton", .place = {160, 337, 68, 20}, .text = "Cancel",
       .setup = [](QWidget* w) { static_cast<QPushButton*>(w)->setAutoDefault(false); }},
      {.name = "RadioButton1", .kind = "RadioButton", .parent = "GroupBox1", .place = {23, 47, 272, 16}, .value = true,
       .text = "Send cookies to the following websites only:"},
      {.name = "RadioButton2", .kind = "RadioButton", .parent = "GroupBox1", .place = {23, 67, 272, 16},
       .enabled = false, .value = false, .text = "Send cookies to all websites except:"},
      {.name = "RadioButton3", .kind = "RadioButton", .parent = "GroupBox1", .place = {23, 27, 272, 16},
       .value = false, .text = "Always send cookies"},
  });
  setFixedSize(322, 368);
  // The pointers can be fetched only after build.add has made the controls, and the connections
  // below need them set.
  ListBox1 = build.control<ListBox>("ListBox1");
  PushButton1 = build.control<QPushButton>("PushButton1");
  PushButton2 = build.control<QPushButton>("PushButton2");
  RadioButton1 = build.control<QRadioButton>("RadioButton1");
  RadioButton2 = build.control<QRadioButton>("RadioButton2");
  RadioButton3 = build.control<QRadioButton>("RadioButton3");
  // Selected by the user or by code alike.
  const auto onSelect = [this](QRadioButton* button, void (Cookiez::*handler)()) {
    // A change of choice raises toggled twice, once for the button going off and once for the one
    // going on. The test of `on` lets just the newly pressed button's handler run: going from
    // RadioButton1 to RadioButton3 calls RadioButton3_Action alone, which disables the list.
    connect(button, &QRadioButton::toggled, this, [this, handler](bool on) {
      if (on) (this->*handler)();
    });
  };
  onSelect(RadioButton1, &Cookiez::RadioButton1_Action);
  onSelect(RadioButton2, &Cookiez::RadioButton2_Action);
  onSelect(RadioButton3, &Cookiez::RadioButton3_Action);
  connect(PushButton1, &QPushButton::clicked, this, &Cookiez::PushButton1_Action);
  connect(PushButton2, &QPushButton::clicked, this, &Cookiez::PushButton2_Action);
  connect(this, &QWindow::KeyDown, this, &Cookiez::Event_KeyDown);
  AddMenuHandlers();
}

// The comparison ignores case, so "listed only" also presses RadioButton1. Pressing a button here
// runs its handler through toggled, which brings the list's enabled state into line as a click
// would.
void Cookiez::Event_Open() {
  const QLabel* text = policyText();
  const QString word = text ? text->text() : QString();
  // Any other word leaves the buttons as laid out.
  if (word.compare("Always", Qt::CaseInsensitive) == 0) {
    RadioButton3->setChecked(true);
  } else if (word.compare("Listed Only", Qt::CaseInsensitive) == 0) {
    RadioButton1->setChecked(true);
  } else if (word.compare("All Except", Qt::CaseInsensitive) == 0) {
    // RadioButton2 is laid out disabled, but setChecked works on a disabled button. A policy of
    // "All Except" is thus shown, and Save writes it back unchanged, though a click cannot choose
    // it.
    RadioButton2->setChecked(true);
  }
}

void Cookiez::RadioButton1_Action() { ListBox1->setEnabled(true); }
void Cookiez::RadioButton2_Action() { ListBox1->setEnabled(true); }
// The list of websites has no bearing on "Always", so it is greyed out; the other two handlers
// enable it again.
void Cookiez::RadioButton3_Action() { ListBox1->setEnabled(false); }

// Changes the label's text and then closes. With no button pressed the label keeps its word, and
// without a preferences window the sheet just closes.
void Cookiez::PushButton1_Action() {
  if (QLabel* text = policyText()) {
    if (RadioButton3->isChecked()) {
      text->setText("Always");
    } else if (RadioButton1->isChecked()) {
      text->setText("Listed Only");
    } else if (RadioButton2->isChecked()) {
      text->setText("All Except");
    }
  }
  close();
}

// Leaves the label untouched, so the policy stays as it was when the sheet opened.
void Cookiez::PushButton2_Action() { close(); }

void Cookiez::Event_KeyDown(const QString& key) {
  // Escape goes through the Cancel button's click, so both take the same path.
  if (key == QLatin1String("\x1b")) PushButton2->click();
}

}  // namespace zol

namespace zol {

void Settings::BevelButton24_Action() { Cookiez::get().ShowWithin(this); }

}  // namespace zol
