#include "ui/dialogs/Legends.h"

#include "app/Additions.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/ChromeKinds.h"
#include "ui/chrome/QWindow.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/main/Main.h"

#include <QAction>
#include <QWindow>

namespace zol {

Legends::Legends() : SingleWindow(nullptr, Qt::Tool) {
  setObjectName("Legends");
  setWindowTitle("Icon Legends");
  const auto separator = [](QWidget* w) {
    auto* line = static_cast<Rectangle*>(w);
    line->setBorderColor(QColor(0xA5A5A5));
    line->setFillColor(QColor(0xA5A5A5));
  };
  WindowBuilder build(this, {234, 209}, chromeKinds());
  build.add({
      {.name = "Canvas1", .kind = "Canvas", .place = {12, 15, 16, 16}, .accessible = "Booster"},
      {.name = "StaticText1", .kind = "StaticText", .place = {29, 14, 173, 16}, .text = "Booster On"},
      {.name = "Rectangle1", .kind = "Rectangle", .place = {14, 35, 200, 1}, .setup = separator},
      {.name = "Canvas2", .kind = "Canvas", .place = {12, 42, 16, 16}, .accessible = "Revert"},
      {.name = "StaticText2", .kind = "StaticText", .place = {29, 41, 173, 16}, .text = "Revert To Default"},
      {.name = "Rectangle2", .kind = "Rectangle", .place = {14, 62, 200, 1}, .setup = separator},
      {.name = "Lock1", .kind = "Lock", .place = {13, 69, 12, 13}, .tip = "This property is read-only",
       .accessible = "Read-only"},
      {.name = "StaticText3", .kind = "StaticText", .place = {29, 68, 173, 16}, .text = "Read-only Field"},
  });
  setFixedSize(234, 209);
  Canvas1 = build.control<Canvas>("Canvas1");
  Canvas2 = build.control<Canvas>("Canvas2");
  Canvas1_Open();
  Canvas2_Open();
  // A floating window: the main window owns it for the window system, which keeps it above
  // that window, also once it is clicked.
  winId();
  if (Main::exists()) windowHandle()->setTransientParent(Main::get().window()->windowHandle());
  // Command-Q quits here as in every other window of the program.
  auto* quit = new QAction(QStringLiteral("Quit"), this);
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setShortcutContext(Qt::WindowShortcut);
  connect(quit, &QAction::triggered, this, [] { QWindow::commandQuit(); });
  addAction(quit);
}

// The download list loads "Booster.png"; file names in the resources match in any case.
void Legends::Canvas1_Open() { Canvas1->setBackdrop(Additions::DrawPNG("booster.png")); }

void Legends::Canvas2_Open() { Canvas2->setBackdrop(Additions::DrawPNG("reverse.png")); }

}  // namespace zol
