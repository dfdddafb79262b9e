// The main window's part in retrieval and downloads: the status line, the total speed, the
// pause list, and its handlers under their own names for the engines' admission, look-ups,
// download launcher and clean-up.
#include "ui/main/Main.h"

#include "app/Additions.h"
#include "app/App.h"
#include "app/Box.h"
#include "app/Items.h"
#include "downloads/Curl.h"
#include "downloads/Launcher.h"
#include "downloads/Statistics.h"
#include "platform/Files.h"
#include "prefs/Cache.h"
#include "retrieval/Admission.h"
#include "ui/chrome/PacedText.h"
#include "ui/chrome/Switchex.h"

#include <QDir>
#include <QLabel>
#include <QTimer>

#include <algorithm>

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

// ---- Admission and host look-ups ----

void Main::CreateLookupSlots() { Admission::CreateLookupSlots(*this); }
void Main::Submitter_Action() { Admission::Submitter_Action(); }
bool Main::Restart(QTimer* timer) { return Admission::Restart(timer); }
void Main::LookupPage(int shelf, URLParser& parser) { Admission::LookupPage(shelf, parser); }
void Main::NSLookup_GotAddress(DNSLookup1* lookup, const QString& address, int index, int count) {
  Admission::NSLookup_GotAddress(lookup, address, index, count);
}
void Main::NSLookup_Error(DNSLookup1* lookup) { Admission::NSLookup_Error(lookup); }
void Main::DropPageLookup(DNSLookup1* lookup) { Admission::DropPageLookup(lookup); }
void Main::GotIPError(int shelf) { Admission::GotIPError(shelf); }
void Main::Resub_Action() { Admission::Resub_Action(); }
void Main::Favsub_Action() { Admission::Favsub_Action(); }
bool Main::LookupFavi(const QString& host, int shelf) { return Admission::LookupFavi(host, shelf); }
void Main::FavLookup_GotAddress(int slot, const QString& address, int index, int count) {
  Admission::FavLookup_GotAddress(slot, address, index, count);
}
void Main::FavLookup_Error(int slot) { Admission::FavLookup_Error(slot); }
void Main::GotIP4Favi(const QString& address, int shelf) { Admission::GotIP4Favi(address, shelf); }

// ---- The launcher, acceleration and the clean-up ----

void Main::Download(const QString& url, int shelf) { Launcher::Download(url, shelf); }
bool Main::Createfile(const QString& target, int shelf) { return Launcher::Createfile(target, shelf); }
bool Main::Folderprob(Curl* download) { return Launcher::Folderprob(download); }
void Main::Downranges(Curl* download) { Launcher::Downranges(download); }
void Main::Cleanup() { Launcher::Cleanup(); }

// ---- The total speed ----

void Main::Totalspeed_Action() {
  Speedplay->setVisible(true);
  qint64 total = 0;
  bool counted = false;
  for (std::size_t i = 0; i < Curls.size(); ++i) {
    Curl* curl = Curls[i];
    if (!curl || curl->Performed || !curl->Stats) continue;
    const std::shared_ptr<Statistics> stats = curl->Stats;
    // A cut first process reports nothing any more: its segments keep the figures moving.
    if (!stats->Responsible) stats->Proliferate({}, Manager::Getrow(curl->Shelf), true, curl->Shelf);
    total += stats->Totalspeed;
    counted = true;
  }
  GrandTotal = static_cast<qint32>(std::clamp<qint64>(total, 0, 2147483647));
  Speedplay->setText("Downloading " + Additions::Enformat(static_cast<quint64>(GrandTotal)) + "/sec");
  if (!counted) {
    Totalspeed->stop();
    Speedplay->setVisible(false);
  }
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
