#include "retrieval/Processor.h"

#include "app/App.h"
#include "app/Box.h"
#include "app/Dataflow.h"
#include "app/Objects.h"
#include "downloads/CurlSetup.h"
#include "downloads/Sharing.h"
#include "platform/NetworkStatus.h"
#include "prefs/Cache.h"
#include "retrieval/General.h"
#include "retrieval/Manager.h"
#include "retrieval/Sockets.h"
#include "ui/chrome/Switchex.h"
#include "ui/dialogs/Messenger.h"
#include "ui/dialogs/Processing.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace zol {

namespace Manager {
int Distributed = -1;
}

namespace {

// Batches are taken one at a time: from reading the input to the last shelf distributed,
// a batch owns the shelf table's counters.
Processor* s_intake = nullptr;
QList<QPointer<Processor>> s_live;

QString timestamp() { return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"); }

QString readText(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

QString unescapeXml(QString s) {
  s.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
  return s.replace("&amp;", "&");
}

}  // namespace

Processor::Processor() : d(QDateTime::currentDateTime()), r(QRandomGenerator::securelySeeded()) {
  Dataflow::Handshelf.clear();
  Sharing::Linksgot.clear();
  Membership = Sharing::Membership();
  s_live.removeIf([](const QPointer<Processor>& p) { return p.isNull(); });
  s_live.append(this);
  setBody([this] { Event_Run(); });
  // Each batch owns its thread object; it goes once the batch is taken in.
  connect(this, &Fiber::finished, this, &QObject::deleteLater);
}

Processor::~Processor() { killNow(); }

void Processor::Run() { run(); }

void Processor::KillAll() {
  const auto live = s_live;
  s_live.clear();
  for (const QPointer<Processor>& p : live) delete p.data();
  s_intake = nullptr;
}

void Processor::Event_Run() {
  while (s_intake && s_intake != this) Fiber::sleep(5);
  s_intake = this;
  struct Release {
    Processor* self;
    ~Release() {
      if (s_intake == self) s_intake = nullptr;
    }
  } release{this};

  Box::Start = Box::Count + 1;
  if (!Assertions()) return;
  Main& main = Main::get();
  const bool manual = Tabs::isBookmarks(Tabs::Active) && !main.Dryswitch->Value();
  if (!GetAllURLs()) return;
  if (manual) {
    Addmanual();
    return;
  }
  Redimmer();
  Distributor();
  main.Submitter->setInterval(1);
  main.Submitter->setSingleShot(true);
  main.Submitter->start();
  main.StatusTXT->setText(QString());
  main.Statusbkg->setVisible(true);
  Manager::Toprocess += Box::Count - Box::Start + 1;
}

bool Processor::Assertions() {
  bool ok = true;
  if (Main::get().Dryswitch->Value() && !platform::networkAvailable()) ok = Ask4Action();
  if (Nondrop.isEmpty() && Dragged.isEmpty() && Dropped.empty()) {
    Messenger::Display("Dropped Nil");
    return false;
  }
  return ok;
}

bool Processor::Ask4Action() {
  const QString text = QString("No Internet Connection.") + "\n\n" +
                       "Your computer is not currently connected to the internet. " + "\n" +
                       "To proceed anyway press Ignore, " + "or check your connections and press Retry.";
  for (;;) {
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
    box.setObjectName("NoNetwork");
    const int answer = box.exec();
    Fiber::yield();
    if (answer == QMessageBox::Retry) {
      if (platform::networkAvailable()) return true;
      continue;
    }
    if (answer == QMessageBox::Ignore) return true;
    if (answer == QMessageBox::Abort && Processing::exists()) Processing::closeSheet();
    return false;
  }
}

bool Processor::GetAllURLs() {
  QStringList pieces;
  const std::size_t passes = Nondrop.isEmpty() && Dragged.isEmpty() ? Dropped.size() : 1;
  for (std::size_t pass = 0; pass < passes; ++pass) {
    if (pass > 0) Processing::showWithin();
    QString piece;
    if (!Nondrop.isEmpty()) {
      piece = Nondrop;
    } else if (!Dragged.isEmpty()) {
      piece = Extract(Dragged);
    } else {
      const DropItem& item = Dropped[pass];
      if (!item.text.isEmpty()) {
        piece = item.text;
      } else if (!item.file.isEmpty() && !Check4Folder(item.file)) {
        piece = Extract(item.file);
      }
    }
    if (!piece.isEmpty()) pieces << piece;
    Fiber::yield();
  }
  Textblock = pieces.join('\r');
  if (Textblock.isEmpty()) return false;
  for (const QString& field : Textblock.split('\r')) {
    const QString url = field.trimmed();
    if (!url.isEmpty()) Box::URL.append(url);
    Fiber::pause();
  }
  return true;
}

bool Processor::Check4Folder(const QString& file) {
  const QFileInfo info(file);
  if (!info.isDir()) return false;
  Messenger::Foldername = "\"" + info.fileName() + "\"";
  Messenger::Ask("No Folder");
  return true;
}

QString Processor::Extract(const QString& file) {
  const QString name = QFileInfo(file).fileName();
  const int dot = name.lastIndexOf('.');
  const QString kind = dot < 0 ? name : name.mid(dot + 1);
  if (kind.compare("url", Qt::CaseInsensitive) == 0) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = f.readAll();
    const qsizetype marker = data.indexOf("[InternetShortcut]");
    if (marker < 0) return {};
    const qsizetype start = marker + 24;
    const qsizetype end = data.indexOf('\r', start);
    if (start > data.size() || end < 0) return {};
    return QString::fromUtf8(data.mid(start, end - start));
  }
  if (kind.compare("webloc", Qt::CaseInsensitive) == 0) return GetWebloc(file);
  if (kind.compare("txt", Qt::CaseInsensitive) == 0) return readText(file).replace('\n', '\r');
  // Text clippings keep their text in a resource fork, which files here do not have.
  return {};
}

QString Processor::GetWebloc(const QString& file) {
  const QString text = readText(file);
  const qsizetype open = text.indexOf("<string>", 0, Qt::CaseInsensitive);
  if (open < 0) return {};
  const qsizetype start = open + 8;
  const qsizetype close = text.indexOf("</string>", start, Qt::CaseInsensitive);
  if (close < 0) return {};
  // The web location is XML: its address may hold escaped characters such as "&amp;".
  return unescapeXml(text.mid(start, close - start));
}

bool Processor::CheckURL(const QString& url) const {
  for (const QString& domain : Membership) {
    if (url.contains(domain, Qt::CaseInsensitive)) return true;
  }
  return false;
}

void Processor::LoadKukis() {
  Processing::showWithin();
  Processing::get().URLNow->setText("Loading cookies...");
  Fiber::waitFor([] { return Manager::WindowFront == "Processing"; }, 10000);
  if (App::get().AllCookieCount == 0) Manager::RunGeneral("Cookies");
  // The load always ends with a count, whatever the cookie file is like; the wait also ends
  // with a load that went away unfinished.
  while (App::get().AllCookieCount == 0 && General::CookiesLoading()) Fiber::yield();
}

void Processor::Redimmer() {
  const int n = static_cast<int>(Box::URL.size()) - 1;
  Manager::NetSockets.resize(static_cast<std::size_t>(n + 1), nullptr);
  Manager::FaviconSockets.resize(static_cast<std::size_t>(n + 1), nullptr);
  Manager::ResizeFlows(n);
  Box::Count = n;
  Box::Resize(n);
  if (n >= Box::Start) Box::Status[n] = "1 - Initialized";
}

QString Processor::Randomize() {
  return QString::number(d.toSecsSinceEpoch()) + QString::number(r.bounded(10, 100));
}

QString Processor::UniqueHandle(const QString& table, int number) {
  if (stem_.isEmpty()) stem_ = Randomize();
  // A handle selects its record alone: never hand out one that the table holds already.
  for (int tries = 0; tries < 100; ++tries) {
    const QString handle = stem_ + QString::number(number);
    auto found = isCategoryTable(table)
                     ? Dataflow::MaxDB->select("SELECT count(*) FROM " + table + " WHERE fHandle = ?", {handle})
                     : std::optional<RecordSet>();
    if (!found || found->idxField(0).toInt() == 0) return handle;
    stem_ = Randomize();
  }
  return stem_ + QString::number(number);
}

void Processor::Distributor() {
  const bool limitRedirects = Cache::GetBoolean("QVLimitHTTPRedirects");
  const bool cutoff = Cache::GetBoolean("QVAutoretDataCutoff");
  const qint64 cutoffValue = Cache::GetInteger("QVAutoretDataCutoffValue");
  const int maxRedirects = Cache::GetInteger("QVMaximumRedirects");
  for (int s = Box::Start; s <= Box::Count; ++s) {
    Shelf = s;
    Handle = UniqueHandle(Category, s);
    Box::Handle[s] = Handle;
    Box::Category[s] = Category;
    Box::Status[s] = "2 - Queued";
    Dataflow::Handshelf.insert(Handle, s);
    const bool download = Tabs::isDownloads(Tabs::Active);
    if (download) {
      Addfile();
    } else {
      Addmark();
    }
    SocketSettings settings;
    settings.downloader = download;
    if (limitRedirects) settings.maxRedirects = maxRedirects;
    if (cutoff) settings.cutoff = cutoffValue * 1024;
    MakeSockets(s, settings);
    Manager::Distributed = s;
    Fiber::pause();
  }
  if (Tabs::isDownloads(Tabs::Active) && Manager::Needcookies) LoadKukis();
  Main::get().RBScroller(-1);
  if (Manager::WindowFront == "Processing" && Processing::exists()) Processing::closeSheet();
}

void Processor::Addmark() {
  const int s = Shelf;
  ListBox* list = Main::get().Bookmarks;
  list->addRow();
  const int row = list->lastIndex();
  if (Manager::WindowFront == "Processing" && Processing::exists()) Processing::get().Write(Box::URL[s]);
  Box::Therow[static_cast<std::size_t>(s)] = row;
  list->setRowPicture(row, Objects::Icon4Links);
  list->setCellTag(row, 0, Handle);
  list->setCell(row, 0, "Retrieving data...");
  if (isCategoryTable(Box::Category[s])) {
    Dataflow::MaxDB->execute("INSERT INTO " + Box::Category[s] +
                                 " (fHandle, fAddress, fTitle, fProcessed) VALUES (?, ?, ?, 0)",
                             {Handle, Box::URL[s], "Data not retrieved..."});
    Dataflow::MaxDB->commit();
  }
}

QString Processor::FileNameOf(const QString& url) {
  const QStringList fields = url.split('/');
  QString name = fields.last().section('?', 0, 0);
  if (name.isEmpty() && fields.size() >= 2) name = fields.at(fields.size() - 2);
  return name;
}

void Processor::Addfile() {
  const int s = Shelf;
  // A log-in written into the address goes to curl on its standard input alone.
  Downloads::TakeLogin(Box::URL[s], s);
  ListBox* list = Main::get().Bookmarks;
  list->addRow();
  const int row = list->lastIndex();
  const QString name = FileNameOf(Box::URL[s]);
  if (Manager::WindowFront == "Processing" && Processing::exists()) Processing::get().Write(Box::URL[s]);
  if (!Manager::Needcookies) Manager::Needcookies = CheckURL(Box::URL[s]);
  Box::Therow[static_cast<std::size_t>(s)] = row;
  Box::Filename[s] = name;
  list->setRowPicture(row, Objects::Icon4Files);
  list->setCellTag(row, 0, Handle);
  list->setCellTag(row, 1, Box::URL[s]);
  list->setCell(row, 0, name);
  list->setCell(row, 1, "Waiting in queue...");
  if (isCategoryTable(Box::Category[s])) {
    Dataflow::MaxDB->execute("INSERT INTO " + Box::Category[s] +
                                 " (fHandle, fAddress, fTitle, fHostname) VALUES (?, ?, ?, ?)",
                             {Handle, Box::URL[s], name, "Waiting in queue..."});
    Dataflow::MaxDB->commit();
  }
}

void Processor::Addmanual() {
  ListBox* list = Main::get().Bookmarks;
  const int n = static_cast<int>(Box::URL.size()) - 1;
  for (int i = Box::Start; i <= n; ++i) {
    list->addRow();
    const int row = list->lastIndex();
    const QString handle = UniqueHandle(Category, i);
    const QString base = Manager::Basepath(Box::URL[Box::Start]);
    if (EnteredTitle.isEmpty()) EnteredTitle = "Untitled";
    if (isCategoryTable(Category)) {
      const QString now = timestamp();
      Dataflow::MaxDB->execute("INSERT INTO " + Category +
                                   " (fHandle, fAddress, fTitle, fHostname, fProcessed, fCustomIcon, fCreated,"
                                   " fModified) VALUES (?, ?, ?, ?, 1, 0, ?, ?)",
                               {handle, base, EnteredTitle, base, now, now});
      Dataflow::MaxDB->commit();
    }
    list->setRowPicture(row, Objects::Icon4Links);
    list->setCellTag(row, 0, handle);
    list->setCellTag(row, 1, base);
    list->setCell(row, 0, EnteredTitle);
    list->setCell(row, 1, base);
    Box::URL.removeAt(Box::Start);
    // A long list keeps the window responsive while it is stored.
    Fiber::pause();
  }
  if (Processing::exists()) Processing::closeSheet();
  Main::get().RBScroller(-1);
}

QString Manager::Basepath(const QString& url) {
  // Positions count from 1: the search for "/" starts at the ninth character.
  const qsizetype slash = url.indexOf('/', 8);
  const QString base = slash < 0 ? QString() : url.left(slash + 1);
  if (url.contains(' ') || url.contains('\r') || !url.contains('.')) return "Bad address";
  if (!base.isEmpty()) return base;
  if (url.startsWith("http://", Qt::CaseInsensitive) || url.startsWith("https://", Qt::CaseInsensitive)) return url;
  const qsizetype first = url.indexOf('/');
  if (url.startsWith("www.", Qt::CaseInsensitive)) {
    if (first < 0) return url;
    return first > 0 ? url.left(first) : url;
  }
  return first < 0 ? url : url.left(first);
}

}  // namespace zol
