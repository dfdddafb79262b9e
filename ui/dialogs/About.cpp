#include "ui/dialogs/About.h"

#include "app/Additions.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/prefs/Settings.h"

#include <QMouseEvent>
#include <QPushButton>

namespace zol {

About::About() : SingleWindow(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) {
  setObjectName("About");
  // No title: the window system shows the program's name in place of an empty one.
  setWindowTitle(QStringLiteral("\u00A0"));
  setAccessibleName("About Zol Tarnquill");
  // A movable modal window: the program waits for nothing, but the other windows do.
  setWindowModality(Qt::ApplicationModal);
  WindowBuilder build(this, {260, 280});
  build.add({
      {.name = "Canvas1", .kind = "Canvas", .place = {63, 14, 134, 134}, .accessible = "Globe"},
      {.name = "StaticText1", .kind = "StaticText", .place = {0, 153, 260, 20}, .text = "Zol Tarnquill", .size = 15,
       .bold = true, .align = Qt::AlignHCenter},
      {.name = "StaticText3", .kind = "StaticText", .place = {0, 175, 260, 13}, .text = "Version 0.4",
       .align = Qt::AlignHCenter},
      {.name = "StaticText2", .kind = "StaticText", .place = {0, 200, 260, 28},
       .text = "A bookmark and download manager.\nMade with care, free to share.", .multiline = true,
       .align = Qt::AlignHCenter},
      {.name = "BevelButton1", .kind = "BevelButton", .place = {94, 240, 73, 22}, .text = "More Info",
       .align = Qt::AlignHCenter},
  });
  setFixedSize(260, 280);
  Canvas1 = build.control<Canvas>("Canvas1");
  Canvas1->setBackdrop(Additions::DrawMe(Pictures::globe()));
  BevelButton1 = build.control<QPushButton>("BevelButton1");
  connect(BevelButton1, &QPushButton::clicked, this, &About::BevelButton1_Action);
  connect(this, &QWindow::KeyDown, this, &About::Event_KeyDown);
}

void About::BevelButton1_Action() {
  Settings& settings = Settings::get();
  settings.setVisible(true);
  settings.Director("ToolAbout");
  close();
}

void About::mousePressEvent(QMouseEvent* e) {
  // Only the background; a press that a control leaves unused comes here too and is not one.
  if (childAt(e->position().toPoint()) == nullptr) {
    close();
    return;
  }
  QWindow::mousePressEvent(e);
}

void About::Event_KeyDown(const QString& key) {
  if (key == QLatin1String("\x1b")) close();
}

}  // namespace zol
