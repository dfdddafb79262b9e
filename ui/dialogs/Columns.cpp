/*
 * Builds the fixed column sheet in two steps. The constructor lays out the heading, the rule, the
 * two buttons and one disabled template box. Event_Open then clones that template through
 * NewCheckse for each caption after the first and ticks two of the clones. No list of the boxes is
 * kept: Checkses finds them again among the children by name and index, so the template has to
 * exist before Event_Open runs.
 */
#include "ui/dialogs/Columns.h"

#include "ui/chrome/Parking.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/main/Main.h"

#include <QCheckBox>
#include <QPushButton>

namespace zol {

// A caption's position here is its box's index and so its place on the sheet. Event_Open ticks
// boxes 1 and 2 by number, so a new order also changes which names are ticked.
const QStringList& Columns::Captions() {
  static const QStringList captions{"Dummy",         "Title",         "Hostname",   "Domain",     "Address",
                                    "Visits",        "Description",   "Keywords",   "Notes",      "Server Location",
                                    "Status",        "Rating",        "Last Visit", "Date Created",
                                    "Date Modified", "Category",      "Last Update", "Username"};
  return captions;
}

Columns::Columns() : SingleWindow(Main::exists() ? &Main::get() : nullptr, Qt::Dialog) {
  setObjectName("Columns");
  setWindowTitle("View Options");
  setAccessibleName("View Options");
  setAutoFillBackground(true);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(0xE0E0E0));
  setPalette(grey);
  WindowBuilder build(this, {264, 314});
  build.add({
      {.name = "StaticText1", .kind = "StaticText", .place = {16, 12, 100, 20}, .text = "Show Columns:", .size = 0},
      {.name = "Checkses", .index = 0, .kind = "CheckBox", .place = {16, 391, 100, 20}, .enabled = false,
       .value = false, .text = "Parent"},
      {.name = "PushButton1", .kind = "PushButton", .place = {182, 274, 66, 20}, .text = "Save",
       .setup = [](QWidget* w) { static_cast<QPushButton*>(w)->setDefault(true); }},
      {.name = "PushButton2", .kind = "PushButton", .place = {101, 274, 73, 20}, .text = "Cancel"},
      {.name = "Rectangle1", .kind = "Rectangle", .place = {130, 43, 2, 210}, .fill = QColor(0xFFFFFF),
       .setup =
           [](QWidget* w) {
             auto* rule = static_cast<Rectangle*>(w);
             rule->setTopLeftColor(QColor(0xBFBFBF));
             rule->setBottomRightColor(QColor(0xFFFFFF));
           }},
  });
  setFixedSize(264, 314);
  // The template of the boxes lies below the sheet, never seen: it is parked.
  parkIfOutside(Checkses(0));
  PushButton1 = build.control<QPushButton>("PushButton1");
  PushButton2 = build.control<QPushButton>("PushButton2");
  connect(PushButton1, &QPushButton::clicked, this, &Columns::PushButton1_Action);
  connect(PushButton2, &QPushButton::clicked, this, &Columns::PushButton2_Action);
  connect(this, &QWindow::KeyDown, this, &Columns::Event_KeyDown);
}

QCheckBox* Columns::Checkses(int index) const { return findControl<QCheckBox>(this, "Checkses", index); }

QCheckBox* Columns::NewCheckse() {
  const QCheckBox* model = Checkses(0);
  // Probes upwards from 1 until no box answers, so the name and index must be set on each new box
  // before the next call, or that call would hand out the same number.
  int index = 1;
  while (Checkses(index)) ++index;
  auto* box = new QCheckBox(this);
  box->setObjectName("Checkses");
  box->setProperty("controlIndex", index);
  box->setFont(model->font());
  box->resize(model->size());
  box->setEnabled(model->isEnabled());
  box->show();
  return box;
}

void Columns::Event_Open() {
  const QStringList& captions = Captions();
  for (int i = 1; i < captions.size(); ++i) {
    QCheckBox* box = NewCheckse();
    box->setText(captions[i]);
    // Integer division makes two columns: boxes 1 to 9 stand at x 15, y 40 to 200; from box 10 on
    // x is 141, and taking off 180 starts again at y 40, so box 17 lands at y 180.
    box->move(15 + (i / 10) * 126, 20 * i + 20 - (i / 10) * 180);
  }
  Checkses(1)->setChecked(true);
  Checkses(2)->setChecked(true);
}

void Columns::PushButton1_Action() { close(); }

void Columns::PushButton2_Action() { close(); }

void Columns::Event_KeyDown(const QString& key) {
  if (key == QLatin1String("\x1b")) PushButton2->click();
}

}  // namespace zol
