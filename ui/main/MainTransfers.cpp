// The main window's part in retrieval and downloads: the status line, the speed line and the
// pause list.
#include "ui/main/Main.h"

#include "app/Additions.h"
#include "app/App.h"
#include "app/Box.h"
#include "app/EngineRun.h"
#include "app/Items.h"
#include "downloads/Curl.h"
#include "downloads/Statistics.h"
#include "platform/Files.h"
#include "prefs/Cache.h"
#include "retrieval/Admission.h"
#include "ui/chrome/PacedText.h"
#include "ui/chrome/Switchex.h"

#include <QDir>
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

// ---- The pause list ----

void Main::PauseAll() {
  const QString file = QDir(App::get().MMSupportFolder).filePath("pause.data");
  if (Cache::GetBoolean("QVDownloadAcceleration")) {
    Additions::Alert(QString("Sorry, Resumable Downloads is not compatible with the Download Acceleration feature in "
                             "this version.") +
                     "\r\r" + "To use Resumable Downloads, turn Download Acceleration off in " +
                     "Preferences > Network > Acceleration, restart download and try again.");
    return;
  }
  QByteArray text;
  const std::vector<Curl*>& Curls = EngineRun::get().Curls;
  for (std::size_t i = 0; i < Curls.size(); ++i) {
    const Curl* curl = Curls[i];
    if (!curl || curl->Performed || !curl->Stats) continue;
    const int shelf = curl->Shelf;
    text += Box::URL.value(shelf).toUtf8() + '\r' + QByteArray::number(curl->Stats->Totalreceived) + '\r' +
            Box::Handle.value(shelf).toUtf8() + '\r';
  }
  // Only the user reads what was being downloaded; a list that cannot be written whole leaves
  // the one before it as it was.
  platform::replaceFile(file, text, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace zol
