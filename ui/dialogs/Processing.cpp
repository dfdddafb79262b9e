/*
 * Runs the progress sheet shown while items are taken in. showWithin makes or reuses the single
 * sheet, Write puts the current item on it, and closeSheet or either button closes it, which also
 * destroys it. The heading follows the active tab each time the window is activated.
 */
#include "ui/dialogs/Processing.h"

#include "ui/chrome/WindowBuilder.h"
#include "ui/chrome/WindowFront.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace zol {

void Processing::showWithin() {
  // Shown already (a later pass of the same batch): showing it again would take it off its
  // window and put it back, a flicker on every dropped item.
  if (exists() && get().isVisible()) return;
  // get() makes the sheet when there is none. One that was only hidden, as Messenger does for two
  // of its messages, still exists and is shown again.
  Processing& sheet = get();
  sheet.ShowWithin(sheet.parentWidget());
}

void Processing::closeSheet() { get().close(); }

Processing::Processing() : SingleWindow(Main::exists() ? &Main::get() : nullptr) {
  setObjectName("Processing");
  setAccessibleName("Processing");
  setAttribute(Qt::WA_DeleteOnClose);
  const QColor white(0xFFFFFF);
  WindowBuilder build(this, {357, 133});
  build.add({
      {.name = "ProgressBar1", .kind = "ProgressBar", .place = {18, 36, 319, 18}, .accessible = "Working"},
      {.name = "StaticText1", .kind = "StaticText", .place = {17, 13, 170, 20}, .text = "Processing", .size = 12,
       .color = white},
      {.name = "PushButton1", .kind = "PushButton", .place = {154, 98, 64, 20}, .text = "Cancel"},
      {.name = "PushButton2", .kind = "PushButton", .place = {226, 98, 114, 20}, .text = "Stop Importing"},
      {.name = "URLNow", .kind = "StaticText", .place = {17, 60, 319, 30}, .multiline = true, .color = white},
  });
  setFixedSize(357, 133);
  StaticText1 = build.control<QLabel>("StaticText1");
  URLNow = build.control<QLabel>("URLNow");
  ProgressBar1 = build.control<QProgressBar>("ProgressBar1");
  ProgressBar1->setRange(0, 0);  // busy
  PushButton1 = build.control<QPushButton>("PushButton1");
  PushButton2 = build.control<QPushButton>("PushButton2");
  for (QPushButton* b : {PushButton1, PushButton2}) {
    // Push buttons in a QDialog are auto-default by Qt's own rule, so Return could press one;
    // turning that off keeps Return from closing the sheet.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, &QDialog::close);
  }
  connect(this, &Blackwidow::Open, this, [this] { URLNow->clear(); });
  connect(this, &QWindow::KeyDown, this, &Processing::Event_KeyDown);
}

void Processing::Write(const QString& text) {
  URLNow->setText(text);
  // Paints at once instead of waiting for the event loop, so the text appears even while the
  // caller is busy with the item.
  URLNow->repaint();
}

// On a tab that is neither bookmarks nor downloads the heading keeps its last text, which is
// "Processing" on a new sheet.
void Processing::Event_Activate() {
  Manager::WindowFront = "Processing";
  if (Tabs::isBookmarks(Tabs::Active())) {
    StaticText1->setText("Processing bookmark(s)");
  } else if (Tabs::isDownloads(Tabs::Active())) {
    StaticText1->setText("Processing download(s)");
  }
}

void Processing::Event_KeyDown(const QString& key) {
  // Escape presses Cancel; Return and Enter do nothing, as no button is the default.
  if (key == QLatin1String("\x1b")) PushButton1->click();
}

bool Processing::event(QEvent* e) {
  // Only listens in: the event still goes on to Blackwidow, whose own handling must not be cut
  // off.
  if (e->type() == QEvent::WindowActivate) Event_Activate();
  return Blackwidow::event(e);
}

}  // namespace zol
