/*
 * Finds the real file link behind a file-host page and hands it to Launcher::Download. Special
 * chooses the resolver by address: the viewer reads the page once its fetch has ended, the poller
 * looks into it at one-second steps. Both keep the fetched page in a temporary file, which a sink
 * on the curl process holds to a size limit. The shelf is marked in the engine's Linksgot, and
 * that mark lets the second Launcher::Download of the shelf pass Special by. The item can be gone
 * by the time a page has come, so both resolvers ask gone before they touch it again.
 */
#include "downloads/Sharing.h"

#include "app/Errors.h"
#include "app/Items.h"
#include "app/Logins.h"
#include "app/MainView.h"
#include "app/Records.h"
#include "app/RowStore.h"
#include "downloads/Cookies.h"
#include "downloads/CurlSetup.h"
#include "downloads/DownloadEngine.h"
#include "downloads/FileHostPage.h"
#include "downloads/Launcher.h"
#include "downloads/Unfinished.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace zol {

namespace Sharing {

QList<FileHost> BuiltHosts() {
  // An entry with an empty page, such as megavideo.com, is passed over by Special but still counts
  // in Membership and Listed.
  return {
      {"Megaupload", "megaupload.com", "/"},
      {"Megaupload", "megavideo.com", ""},
      {"Depositfiles", "depositfiles.com", "/files/"},
  };
}

QStringList Membership(const DownloadEngine& engine) {
  QStringList domains;
  for (const FileHost& host : engine.FileHosts()) domains << host.domain;
  return domains;
}

bool Listed(const DownloadEngine& engine, const QString& host) {
  if (host.isEmpty()) return false;
  for (const FileHost& listed : engine.FileHosts()) {
    if (listed.domain.isEmpty()) continue;
    if (host.compare(listed.domain, Qt::CaseInsensitive) == 0) return true;
    if (host.endsWith("." + listed.domain, Qt::CaseInsensitive)) return true;
  }
  return false;
}

}  // namespace Sharing

namespace {

// True also for an item only marked Deleted or when there is no main window, so after false both
// Find(shelf) and MainView::get() can be used without a further check.
bool gone(ItemRun& items, int shelf) {
  const Item* item = items.Find(shelf);
  return !item || item->Deleted || !MainView::exists();
}

void showInRow(ItemRun& items, int shelf, const QString& text) {
  const int row = items.Getrow(shelf);
  if (row != -1) MainView::get().Bookmarks->setCell(row, 0, text);
}

QByteArray readPage(const QString& file) {
  QFile f(file);
  return file.isEmpty() || !f.open(QIODevice::ReadOnly) ? QByteArray() : f.read(FileHostPage::kMaxPage);
}

// Takes the page from curl into its file, no further than the part that is looked into: the
// fetch ends there, so an endless page fills neither the disk nor the wait.
class PageSink : public QObject {
 public:
  // The process owns the sink, so both go together. Writing is unbuffered because the page is read
  // back by name while this handle is still open, and bytes held in a buffer would be missing from
  // it.
  PageSink(QProcess& process, const QString& file) : QObject(&process), file_(file) {
    file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    connect(&process, &QProcess::readyReadStandardOutput, this, [this, &process] { take(process); });
  }

 private:
  void take(QProcess& process) {
    const QByteArray bytes = process.readAllStandardOutput();
    const qint64 room = FileHostPage::kMaxPage - written_;
    if (room > 0 && file_.isOpen()) written_ += qMax<qint64>(0, file_.write(bytes.left(room)));
    if (written_ >= FileHostPage::kMaxPage && process.state() != QProcess::NotRunning) process.kill();
  }

  QFile file_;
  qint64 written_ = 0;
};

// Fetches a file-host page as a browser would: redirects followed, the cookies that the
// service sets on the way kept for its own hosts, and the browser's cookies of the page's host,
// which reach curl on its standard input. A page that never comes ends after a time limit. The
// page comes on standard output, the address it was found at on standard error.
void fetchPage(DownloadEngine& engine, QProcess& process, const QString& url, const QString& file) {
  Downloads::PrepareCurl(process);
  Downloads::SetCurlArguments(process, {"-L", "--url", Downloads::RequestAddress(url), "-A", "", "--max-redirs", "10",
                                        "--max-time", QString::number(engine.PageSeconds()), "-s", "-b", "", "-o", "-",
                                        "-w", "%{stderr}%{url_effective}", "-K", "-"});
  new PageSink(process, file);
  QByteArray config;
  const QString cookies = Manager::CookiesFor(engine, url);
  if (!cookies.isEmpty()) config = Downloads::ConfigHeader("Cookie: " + cookies);
  process.start();
  process.write(config);
  // With "-K -" curl reads its configuration up to the end of standard input, so the channel is
  // closed even when config is empty; left open, curl would wait and never ask for the page.
  process.closeWriteChannel();
}

// Calls done once, when the fetch has ended or could not start.
template <typename Done>
void whenFetched(QProcess* process, QObject* context, Done done) {
  QObject::connect(process, &QProcess::finished, context, done);
  // Only a failed start is taken from here, as finished never follows it. A crash or a kill raises
  // finished as well and would run done twice.
  QObject::connect(process, &QProcess::errorOccurred, context, [done](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) done();
  });
}

QString newPageFile(DownloadEngine& engine) {
  return engine.Unfinished().NewFile(QDir::tempPath(), "zoltarnquill-page-", true);
}

}  // namespace

// ---- The viewer resolution ----

Hypertext::Hypertext(DownloadEngine& engine, QObject* parent) : QObject(parent), engine_(engine) {}

Hypertext::~Hypertext() {
  // page_ is still set only when the viewer goes before its page was read; engine_ must outlive
  // the viewer for this.
  if (!page_.isEmpty()) engine_.Unfinished().Remove(page_);
}

void Hypertext::Load(const QString& url) {
  page_ = newPageFile(engine_);
  viewer_ = new QProcess(this);
  whenFetched(viewer_, this, [this, url] {
    const QString effective = QString::fromUtf8(viewer_->readAllStandardError()).trimmed();
    Viewer_DocumentComplete(effective.isEmpty() ? url : effective);
  });
  fetchPage(engine_, *viewer_, url, page_);
}

void Hypertext::Viewer_DocumentComplete(const QString& address) {
  if (done_) return;
  done_ = true;
  const QString found = FileHostPage::ViewerLink(readPage(page_), Element, Getvalue);
  engine_.Unfinished().Remove(page_);
  page_.clear();
  // The viewer is deleted only once control is back in the event loop, so the members used below
  // stay valid.
  deleteLater();
  const int shelf = Shelf;
  if (gone(engine_.Items(), shelf)) {
    engine_.Items().EndItem(shelf);
    return;
  }
  QString link = FileHostPage::CheckedLink(found, address);
  if (link.isEmpty()) {
    Sharing::Fail(engine_, shelf);
    return;
  }
  // A log-in written into the link goes to curl on its standard input alone.
  Downloads::TakeLogin(link, shelf);
  Item& item = *engine_.Items().Find(shelf);
  item.URL = link;
  // Set before the launch, because Launcher::Download takes the target file's name from the item.
  item.Filename = Downloads::PlainName(FileHostPage::LinkName(link, true));
  showInRow(engine_.Items(), shelf, item.Filename);
  Launcher::Download(engine_, link, shelf);
}

// ---- The fetched-page resolution ----

Checkback::Checkback(DownloadEngine& engine, QObject* parent) : QTimer(parent), engine_(engine) {
  stop();
  setInterval(1000);
  connect(this, &QTimer::timeout, this, &Checkback::Event_Action);
}

Checkback::~Checkback() {
  const QString file = Data.value(1).toString();
  if (!file.isEmpty()) engine_.Unfinished().Remove(file);
}

void Checkback::Event_Action() {
  if (Caller != QLatin1String("Depositfiles")) return;
  stop();
  const int shelf = Data.value(0).toInt();
  const QString file = Data.value(1).toString();
  // Cutting Data down to the shelf keeps the destructor from removing the file a second time.
  const auto finish = [this, file] {
    engine_.Unfinished().Remove(file);
    Data = {Data.value(0)};
  };
  if (gone(engine_.Items(), shelf)) {
    finish();
    engine_.Items().EndItem(shelf);
    return;
  }
  const QString text = QString::fromUtf8(readPage(file));
  if (!text.contains(QLatin1String("var dwnsrc"), Qt::CaseInsensitive)) {
    Tries += 1;
    // The first nine misses start the timer again and the tenth fails, so a page without the
    // marker is given up about ten seconds after its fetch.
    if (Tries < 10) {
      setSingleShot(false);
      start(1000);
    } else {
      finish();
      Sharing::Fail(engine_, shelf);
    }
    return;
  }
  finish();
  QString link = FileHostPage::CheckedLink(FileHostPage::ScriptLink(text), QString());
  if (link.isEmpty()) {
    Sharing::Fail(engine_, shelf);
    return;
  }
  Downloads::TakeLogin(link, shelf);
  engine_.Items().Find(shelf)->Filename = Downloads::PlainName(FileHostPage::LinkName(link, false));
  Launcher::Download(engine_, link, shelf);
  MainView::get().DebriefList();
}

namespace Sharing {

bool Special(DownloadEngine& engine, const QString& url, int shelf) {
  for (const FileHost& host : engine.FileHosts()) {
    // Domain and page are looked for together, anywhere in the address: "megaupload.com/?d=1" goes
    // to the viewer, while "depositfiles.com/en/" lacks "/files/" after the domain and is not
    // resolved.
    if (host.page.isEmpty() || host.domain.isEmpty() || !url.contains(host.domain + host.page, Qt::CaseInsensitive)) {
      continue;
    }
    if (host.service == QLatin1String("Megaupload")) {
      Megaupload(engine, shelf);
      return true;
    }
    if (host.service == QLatin1String("Depositfiles")) {
      Depositfiles(engine, shelf);
      return true;
    }
  }
  return false;
}

void Megaupload(DownloadEngine& engine, int shelf) {
  auto* viewer = new Hypertext(engine);
  engine.Resolving(viewer);
  Item& item = *engine.Items().Find(shelf);
  QString& url = item.URL;
  // Loaded as a web page: an address without its scheme gets "http://"; one with a secure
  // scheme keeps it.
  if (!url.startsWith("http://", Qt::CaseInsensitive) && !url.startsWith("https://", Qt::CaseInsensitive)) {
    url = "http://" + url;
  }
  viewer->Website = "Megaupload";
  viewer->Element = "download_html";
  viewer->Getvalue = "href";
  viewer->Shelf = shelf;
  viewer->Load(url);
  const int row = engine.Items().Getrow(shelf);
  if (row != -1) MainView::get().Bookmarks->setCell(row, 0, url);
  item.Boostnot = true;
  engine.Linksgot().insert(shelf, true);
}

void Depositfiles(DownloadEngine& engine, int shelf) {
  const QString file = newPageFile(engine);
  auto* checker = new Checkback(engine);
  engine.Resolving(checker);
  // The checker owns the fetch and is the context of its signals, so deleting the checker ends
  // both curl and the wait.
  auto* fetch = new QProcess(checker);
  const QString url = engine.Items().Find(shelf)->URL;
  showInRow(engine.Items(), shelf, url);
  engine.Linksgot().insert(shelf, true);
  checker->Caller = "Depositfiles";
  // Filled before the fetch starts: a curl that cannot start also sets the timer going, and the
  // looks then find an empty page and end in Fail.
  checker->Data = {shelf, file};
  // The first look comes a second after the page has come.
  whenFetched(fetch, checker, [checker] {
    checker->setSingleShot(false);
    checker->start(1000);
  });
  fetchPage(engine, *fetch, url, file);
}

void Fail(DownloadEngine& engine, int shelf) {
  if (gone(engine.Items(), shelf)) {
    engine.Items().EndItem(shelf);
    return;
  }
  engine.Items().Find(shelf)->Title = "✖ " + Manager::HTTPCodes(1201);
  engine.Data().UpdateEntry(shelf, {});
  MainView::get().DebriefList();
  // EndItem comes last, so that the item is still there while its record and the list take up the
  // new title.
  engine.Items().EndItem(shelf);
}

}  // namespace Sharing

}  // namespace zol
