#include "downloads/Launcher.h"

#include "app/ActiveView.h"
#include "app/Additions.h"
#include "app/App.h"
#include "app/Items.h"
#include "app/Logins.h"
#include "app/MainView.h"
#include "app/Progress.h"
#include "app/Prompts.h"
#include "app/Records.h"
#include "app/RowStore.h"
#include "downloads/Cookies.h"
#include "downloads/Curl.h"
#include "downloads/CurlSetup.h"
#include "downloads/DownloadEngine.h"
#include "downloads/Sharing.h"
#include "downloads/Statistics.h"
#include "downloads/Unfinished.h"
#include "platform/Files.h"
#include "prefs/Cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <memory>

namespace zol::Launcher {

namespace {

bool truthy(const QVariant& value) {
  const QString text = value.toString().trimmed();
  return text.compare("true", Qt::CaseInsensitive) == 0 || text.toLongLong() != 0;
}

}  // namespace

// ---- The launcher ----

void Download(DownloadEngine& engine, const QString& url, int shelf) {
  // A file-host page goes to the resolution first, which comes back here with the real link.
  if (!engine.Linksgot().contains(shelf) && Sharing::Special(engine, url, shelf)) return;
  MainView& main = MainView::get();
  Curl* curl = engine.Start(shelf);
  // The name comes from the address: only a plain name inside the download folder is used.
  ItemRun& items = engine.Items();
  Item* item = items.Find(shelf);
  QString filename = item ? item->Filename : QString();
  const QString name = Downloads::PlainName(filename);
  if (name != filename) {
    if (item) item->Filename = name;
    const int row = items.Getrow(shelf);
    if (row != -1) main.Bookmarks->setCell(row, 0, name);
  }
  const QString folder = Cache::GetText("QVDownloadShellPath");
  const QString target = folder + "/" + name;
  const bool limitRedirects = Cache::GetBoolean("QVLimitHTTPRedirects");
  const bool sendAgent = Cache::GetBoolean("QVSendUserAgentString");
  const bool thresholdState = Cache::GetBoolean("QVAccelerationTresholdState");
  const QString cookies = items.Needcookies() ? Manager::CookiesFor(engine, url) : QString();
  const QString agent = sendAgent ? Downloads::HeaderText(Cache::GetText("QVUserAgentString")) : QString();
  const int redirects = limitRedirects ? Cache::GetInteger("QVMaximumRedirects") : 100;
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    Folderprob(curl);
    return;
  }
  if (!Createfile(engine, target, shelf)) {
    engine.Forget(curl);
    return;
  }
  if (thresholdState) curl->Treshhold = Cache::GetInteger("QVAccelerationTreshold%");
  curl->Stats = std::make_shared<Statistics>();
  Statistics& stats = *curl->Stats;
  stats.Responsible = true;
  stats.Maxspeed = Downloads::Maxspeed(Cache::GetText("QVMaximumDownloadSpeed"));
  // No shell: the address stands after --url, so it is never read as an option; cookies and
  // a log-in reach curl on its standard input, never on its command line. The address goes
  // escaped as the page client sends one; the file keeps the name written in it.
  const QString asked = Downloads::RequestAddress(url);
  curl->Arguments = {
      "-L", "--url", asked, "-A", agent, "--max-redirs", QString::number(redirects), "--fail", "--progress-meter",
      "-K", "-"};
  // As a header, not as curl's cookie option: curl sends that one to every host a redirect
  // leads to, a Cookie header only to the host asked first.
  if (!cookies.isEmpty()) curl->Config += Downloads::ConfigHeader("Cookie: " + cookies);
  if (const auto login = Downloads::ClaimLogin(shelf, url)) {
    curl->Config += Downloads::ConfigLine("user", login->user + ":" + login->password);
  }
  curl->Launch(target);
  if (Item* launched = items.Find(shelf)) launched->Status = "4 - Connecting";
  engine.Data().AddRecord(shelf);
}

bool Createfile(DownloadEngine& engine, const QString& target, int shelf) {
  // A download of this run that is to end under that name counts as the file: its part file
  // takes the name only once whole.
  const std::vector<Curl*>& Curls = engine.Curls();
  const auto running = [](const QString& target, Curl* other) {
    return other && !other->Performed && other->Stats && other->Finalfile() == target;
  };
  if (!QFileInfo::exists(target) &&
      std::none_of(Curls.begin(), Curls.end(), [&](Curl* c) { return running(target, c); })) {
    return true;
  }
  ItemRun& items = engine.Items();
  const auto selectAlone = [&items, shelf] {
    const int row = items.Getrow(shelf);
    if (row == -1) return false;
    MainView::get().Bookmarks->selection()->clearSelection();
    MainView::get().Bookmarks->setListIndex(row);
    return true;
  };
  selectAlone();
  if (Prompts::Ask("Overwrite")) {
    // A download of this run still writing that file would mix its bytes into the new one:
    // it ends first.
    for (std::size_t i = 0; i < Curls.size(); ++i) {
      Curl* other = Curls[i];
      if (running(target, other)) other->Abandon(23);
    }
    return true;
  }
  items.DropItem(shelf);
  if (selectAlone()) engine.Data().DeleteMark(-1);
  return false;
}

bool Folderprob(Curl* download) {
  const int shelf = download->Shelf;
  DownloadEngine& engine = download->Engine();
  engine.Forget(download);
  engine.Items().DropItem(shelf);
  Additions::Alert("Your selected download folder does not exist.");
  return true;
}

// ---- Acceleration ----

void Downranges(Curl* download) {
  MainView& main = MainView::get();
  Statistics& stats = *download->Stats;
  const quint64 received = stats.Totalreceived;
  const int segments = qMax(1, Cache::GetInteger("QVBoosterSegments"));
  download->Boosters.assign(static_cast<std::size_t>(segments), nullptr);
  stats.ALLSpeed = QStringList(QList<QString>(segments));
  stats.ALLReceived = QStringList(QList<QString>(segments));
  const int shelf = download->Shelf;
  ItemRun& items = download->Engine().Items();
  const Item* item = items.Find(shelf);
  download->Engine().Shows().SetBoostrow(item ? item->Handle : QString());
  const int row = items.Getrow(shelf);
  if (row != -1) main.Bookmarks->redraw(row);
  // Offsets and sizes stay 64-bit, and the split is made on the exact length.
  const quint64 size = download->Size;
  const quint64 part = (size - received) / static_cast<quint64>(segments + 1);
  download->Needed = received + part;
  for (int i = 0; i < segments; ++i) {
    auto* booster = new Booster(*download);
    download->Boosters[static_cast<std::size_t>(i)] = booster;
    booster->Tempfile = download->Engine().Unfinished().NewFile(QDir::tempPath(), "zoltarnquill-", true);
    booster->Mommy = download;
    booster->Sequence = i;
    booster->Offset = download->Needed + part * static_cast<quint64>(i);
    stats.Numbers.push_back(i);
    const bool last = i == segments - 1;
    booster->Range = QString::number(booster->Offset) + "-" + (last ? QString() : QString::number(booster->Offset + part));
    booster->Length = last ? size - booster->Offset : part + 1;
    booster->Fetch();
  }
}

void EndWithProgram(DownloadEngine& engine) {
  for (Curl* download : engine.Curls()) {
    if (download) download->EndWithProgram();
  }
  engine.StopResolving();
  engine.Unfinished().EndRun();
  // Rows still waiting in queue show the end their records now hold, as cut-off ones do.
  if (!Tabs::isDownloads(Tabs::Active()) || !MainView::exists()) return;
  RowStore* list = MainView::get().Bookmarks;
  for (int row = 0; row < list->rowCount(); ++row) {
    if (list->cell(row, 1) == "Waiting in queue...") list->setCell(row, 1, QString::fromLatin1(Unfinished::kEnded));
  }
}

// ---- The pause list ----

void PauseAll(const DownloadEngine& engine) {
  const QString file = QDir(App::get().MMSupportFolder).filePath("pause.data");
  if (Cache::GetBoolean("QVDownloadAcceleration")) {
    Additions::Alert(QString("Sorry, Resumable Downloads is not compatible with the Download Acceleration feature in "
                             "this version.") +
                     "\r\r" + "To use Resumable Downloads, turn Download Acceleration off in " +
                     "Preferences > Network > Acceleration, restart download and try again.");
    return;
  }
  QByteArray text;
  const std::vector<Curl*>& Curls = engine.Curls();
  for (std::size_t i = 0; i < Curls.size(); ++i) {
    const Curl* curl = Curls[i];
    if (!curl || curl->Performed || !curl->Stats) continue;
    const int shelf = curl->Shelf;
    const Item* item = engine.Items().Find(shelf);
    if (!item) continue;
    text += item->URL.toUtf8() + '\r' + QByteArray::number(curl->Stats->Totalreceived) + '\r' + item->Handle.toUtf8() +
            '\r';
  }
  // Only the user reads what was being downloaded; a list that cannot be written whole leaves
  // the one before it as it was.
  platform::replaceFile(file, text, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// ---- Clean-up of finished records ----

void Cleanup(DownloadEngine& engine) {
  MainView& main = MainView::get();
  RowStore* const Categories = main.Categories;
  const int Nowcatz = main.Nowcatz;
  if (Categories->rowCount() == 0 || Nowcatz < 0 || Nowcatz >= Categories->rowCount()) return;
  const QString table = Categories->cellTag(Nowcatz, 1).toString();
  Records& records = engine.Data();
  if (const QString why = records.CannotStore(); !why.isEmpty()) {
    Prompts::Alert(Prompts::NotWritableText("Nothing was cleaned up", why));
    return;
  }
  // A record set of its own, and deletions by row: nothing that runs meanwhile moves the walk.
  auto found = records.ProcessedStates(table);
  if (!found) return;
  RecordSet states = *found;
  const bool downloads = Tabs::isDownloads(Tabs::Active());
  const QStringList handles = engine.Items().Handles();
  const QSet<QString> inRun(handles.cbegin(), handles.cend());
  records.Begin();
  while (!states.eof()) {
    const QVariant processed = states.field("fProcessed");
    bool remove = false;
    if (downloads) {
      // Unset: a download not ended; only one of this run may still be worked on.
      if (processed.isNull() || processed.toString().isEmpty()) {
        remove = !inRun.contains(states.field("fHandle").toString());
      } else {
        remove = truthy(processed);
      }
    } else {
      remove = processed.isNull() || !truthy(processed);
    }
    if (remove) records.DeleteRow(table, states.field("zolRow"));
    states.moveNext();
  }
  records.Commit();
  main.DebriefList();
}

}  // namespace zol::Launcher
