/*
 * Builds a fixed-size window of twenty numbered fields in two columns of ten, with one button that
 * closes it. The constructor does nearly all the work. Return reaches the button as the default
 * one and Escape through KeyDown, so both end in the same close().
 */
#include "ui/dialogs/Service.h"

#include "ui/chrome/WindowBuilder.h"

#include <QPushButton>

namespace zol {

Service::Service()
    : SingleWindow(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                Qt::WindowMinimizeButtonHint) {
  setObjectName("Service");
  setWindowTitle("Service Codes");
  WindowBuilder build(this, {509, 352});
  // Each field just before its label; the two columns side by side.
  for (int i = 1; i <= 20; ++i) {
    const int left = i <= 10 ? 0 : 251;
    // The remainder starts the rows again in the second column: field 13 has left 251 and top 29 *
    // 2 = 58, so it sits at (290, 74), with its label "#13" at (264, 75).
    const int top = 29 * ((i - 1) % 10);
    const QString number = QString("#%1").arg(i, 2, 10, QChar('0'));
    build.add({.name = "EditField" + QString::number(i), .kind = "EditField", .place = {39 + left, 16 + top, 200, 22},
               .size = 0, .accessible = number});
    build.add({.name = "StaticText" + QString::number(i), .kind = "StaticText", .place = {13 + left, 17 + top, 31, 20},
               .text = number, .color = QColor(Qt::black)});
  }
  build.add({.name = "PushButton1", .kind = "PushButton", .place = {420, 316, 71, 20}, .text = "Dismiss",
             .setup = [](QWidget* w) { static_cast<QPushButton*>(w)->setDefault(true); }});
  setFixedSize(509, 352);
  PushButton1 = build.control<QPushButton>("PushButton1");
  connect(PushButton1, &QPushButton::clicked, this, &QDialog::close);
  connect(this, &QWindow::KeyDown, this, &Service::Event_KeyDown);
}

// Escape presses Dismiss, as Return does.
void Service::Event_KeyDown(const QString& key) {
  if (key == QLatin1String("\x1b")) PushButton1->click();
}

}  // namespace zol
