// The main window's part in retrieval and downloads: the status line and the speed line.
#include "ui/main/Main.h"

#include "ui/chrome/PacedText.h"
#include "ui/chrome/Switchex.h"

#include <QLabel>

namespace zol {

// ---- The status line and the switch ----

bool Main::AutoRetrieval() const { return Dryswitch->Value(); }
// Items end many times a frame in a fast batch: the line shows the latest count once a frame.
void Main::SetStatusText(const QString& text) { PacedText::set(StatusTXT, text); }
void Main::SetStatusShown(bool shown) {
  // The run's last count is painted before the line goes.
  if (!shown) PacedText::flush(StatusTXT);
  Statusbkg->setVisible(shown);
}

void Main::SetSpeedShown(bool shown) {
  if (Speedplay) Speedplay->setVisible(shown);
}

void Main::SetSpeedText(const QString& text) {
  if (Speedplay) Speedplay->setText(text);
}

}  // namespace zol
