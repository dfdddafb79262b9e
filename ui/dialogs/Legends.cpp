#include "ui/dialogs/Legends.h"

#include "app/Additions.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/ChromeKinds.h"
#include "ui/chrome/QWindow.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/main/Main.h"

#include <QAction>
#include <QScreen>
#include <QWindow>

#include <algorithm>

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
  if (Main::exists()) {
    windowHandle()->setTransientParent(Main::get().window()->windowHandle());
    placeBeside(Main::get().window());
  }
  // Command-Q quits here as in every other window of the program.
  auto* quit = new QAction(QStringLiteral("Quit"), this);
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setShortcutContext(Qt::WindowShortcut);
  connect(quit, &QAction::triggered, this, [] { QWindow::commandQuit(); });
  addAction(quit);
  // Escape and Ctrl+W close it, as the close box does.
  auto* close = new QAction(QStringLiteral("Close"), this);
  close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
  close->setShortcutContext(Qt::WindowShortcut);
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);
}

// To the right of the main window, its top at the main window's top; on the left when the
// screen has no room on the right; always on the screen.
void Legends::placeBeside(const QWidget* main) {
  constexpr int kGap = 8;
  const QRect owner = main->frameGeometry();
  const QScreen* screen = main->screen();
  const QRect room = screen ? screen->availableGeometry() : QRect(owner.topLeft(), owner.size() + size());
  // The frame around the content, as the main window has it.
  const QSize frame = owner.size() - main->size();
  const QSize outer = size() + frame;
  QPoint at(owner.right() + 1 + kGap, owner.top());
  if (at.x() + outer.width() > room.right() + 1) at.setX(owner.left() - kGap - outer.width());
  at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
  at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
  move(at);
}

// The download list loads "Booster.png"; file names in the resources match in any case.
void Legends::Canvas1_Open() { Canvas1->setBackdrop(Additions::DrawPNG("booster.png")); }

void Legends::Canvas2_Open() { Canvas2->setBackdrop(Additions::DrawPNG("reverse.png")); }

}  // namespace zol
