#include "retrieval/Processor.h"

#include "app/ActiveView.h"
#include "app/Addresses.h"
#include "app/App.h"
#include "app/Errors.h"
#include "app/Items.h"
#include "app/Logins.h"
#include "app/MainView.h"
#include "app/Objects.h"
#include "app/Prompts.h"
#include "app/Records.h"
#include "formats/addresslist/AddressList.h"
#include "formats/plist/plist.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/NetworkStatus.h"
#include "prefs/Cache.h"
#include "retrieval/PageEngine.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <new>
#include <utility>
#include <vector>

namespace zol {

namespace {

// What a web location or an internet shortcut holds, as one address: trimmed, and none when it
// spans lines or holds other control characters (a damaged file would give one row per line).
QString oneAddress(const QString& held, bool* noAddress) {
  const QString url = held.trimmed();
  const bool controls =
      std::any_of(url.cbegin(), url.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
  if (url.isEmpty() || controls || url.size() > AddressList::kMaxAddress) {
    if (noAddress) *noAddress = true;
    return {};
  }
  return url;
}

// The "URL" key of the "[InternetShortcut]" section, read as Windows reads such files: lines
// end with CR LF, LF or CR, other keys and sections may come first, names ignore letter case
// and blanks around a key or its value do not count. Empty when there is none.
QByteArray shortcutURL(const QByteArray& data) {
  const qsizetype n = data.size();
  qsizetype from = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  bool inSection = false;
  while (from < n) {
    qsizetype end = from;
    while (end < n && data[end] != '\r' && data[end] != '\n') ++end;
    const QByteArray line = data.mid(from, end - from).trimmed();
    from = end + 1;
    if (line.startsWith('[')) {
      inSection = line.compare("[InternetShortcut]", Qt::CaseInsensitive) == 0;
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    if (!inSection || equals < 0) continue;
    if (line.left(equals).trimmed().compare("URL", Qt::CaseInsensitive) == 0) return line.mid(equals + 1).trimmed();
  }
  return {};
}

// The stem followed by the number's decimal digits, made in one piece: a long list makes one
// handle per address.
QString numbered(const QString& stem, int number) {
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  const qsizetype count = ec == std::errc() ? end - digits : 0;
  QString text(stem.size() + count, Qt::Uninitialized);
  QChar* out = std::copy(stem.cbegin(), stem.cend(), text.data());
  for (qsizetype i = 0; i < count; ++i) out[i] = QLatin1Char(digits[i]);
  return text;
}

QString unescapeXml(QString s) {
  s.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
  return s.replace("&amp;", "&");
}

}  // namespace

Processor::Processor(PageEngine& pages)
    : d(QDateTime::currentDateTime()), r(QRandomGenerator::securelySeeded()), pages_(&pages) {
  pages.Data().ClearHandshelf();
  if (pages.Items().Engines.batchStart) Membership = pages.Items().Engines.batchStart();
  pages.AddBatch(this);
  setBody([this] { Event_Run(); });
  // Each batch owns its thread object; it goes once the batch is taken in.
  connect(this, &Fiber::finished, this, &QObject::deleteLater);
}

Processor::~Processor() { killNow(); }

void Processor::Run() { run(); }

void Processor::Event_Run() {
  // Batches are taken one at a time: from reading the input to the last shelf distributed, a
  // batch owns the shelf table's counters. One that waits is resumed when its turn comes, so
  // that batches are taken in the order they were handed in.
  {
    // A batch ended while it waits (killed, or the run goes) leaves the line.
    struct Waiting {
      Processor* self;
      bool taken = false;
      ~Waiting() {
        if (!taken && self->pages_) self->pages_->EndIntake(self);
      }
    } waiting{this};
    while (!pages_->TakeIntake(this)) suspend();
    waiting.taken = true;
  }
  freeBefore_ = platform::freeInsideHeap();
  struct Release {
    Processor* self;
    ~Release() {
      self->Finish();
      if (self->pages_) self->pages_->EndIntake(self);
    }
  } release{this};

  ItemRun& run = pages_->Items();
  run.BeginBatch();
  if (!Assertions()) return;
  MainView& main = MainView::get();
  const bool manual = Tabs::isBookmarks(Tabs::Active()) && !main.AutoRetrieval();
  try {
    if (GetAllURLs()) {
      if (manual) {
        Addmanual();
      } else {
        Redimmer();
        // The shelves are admitted, counted and shown as they are handed out (Distributor).
        Distributor();
      }
    }
  } catch (const std::bad_alloc&) {
    StopForMemory(read_);
  }
  // After a long batch, the list lays out its last rows in a turn of their own, before the
  // batch's memory goes back (Finish).
  constexpr qsizetype kLongBatch = 65536;
  if (read_ >= kLongBatch) Fiber::yield();
  TellRefused();
}

void Processor::CheckMemory() {
  // Room for the heap to grow by a step or two past what the batch takes meanwhile, and for
  // the message: an allocation that fails in the middle of Qt's own code may not be checked.
  if (!platform::roomFor(2 * platform::kHeapStep)) throw std::bad_alloc();
}

void Processor::StopForMemory(qsizetype addresses) {
  // A shelf that was being set up goes with its row: the table ends with the last one whole,
  // and none of the shelves past it is ever admitted.
  ItemRun& run = pages_->Items();
  const int last = std::max(rowsUpTo_, run.Start() - 1);
  if (distributing_ || run.Count() > last) {
    if (rows_.size() > rowsKept_) rows_.erase(rows_.begin() + std::ptrdiff_t(rowsKept_), rows_.end());
    pages_->Data().ForgetHandlesAbove(last);
    const auto size = static_cast<std::size_t>(last + 1);
    if (pages_->NetSockets().size() > size) pages_->SizeShelves(size);
    run.TruncateQueue(last);
  }
  // The addresses read and not stored go first: their room is the message's.
  addresses_ = QStringList();
  FlushRows();
  Prompts::CloseProcessing();
  const QString text =
      addresses > 0
          ? QString("Out of memory: %1 of the batch's %2 addresses were stored, the others were not taken in.")
                .arg(stored_)
                .arg(addresses)
          : QString("Out of memory: the addresses could not all be read, and none of them were stored.");
  Manager::MaxError(text, false);
}

void Processor::TellRefused() {
  if (refused_.isEmpty()) return;
  FlushRows();
  Prompts::CloseProcessing();
  for (const QString& text : std::exchange(refused_, QStringList())) Prompts::Alert(text);
}

void Processor::Finish() {
  FlushRows(true);
  // Addresses read but never made into shelves (a manual batch, a batch cut short) leave the
  // table, so that the next batch starts after the last shelf.
  addresses_ = QStringList();
  if (distributing_) {
    distributing_ = false;
    ItemRun& run = pages_->Items();
    run.SetDistributing(false);
    if (MainView::exists()) {
      pages_->ArmAdmission();
      // Every item may have ended, or been deleted, while the batch was still being taken in.
      if (run.Current() == run.Toprocess()) run.Socketflow(0);
    }
  }
  // The sheet belongs to the batch: it goes when the batch is done, whichever window is in
  // front by then.
  Prompts::CloseProcessing();
  // What the batch read and looked up is freed now, and its pages go back to the system: a
  // long batch would otherwise leave the program holding them until later blocks reuse them.
  Nondrop.clear();
  platform::giveBackFreeMemory(freeBefore_);
}

bool Processor::Assertions() {
  // Nothing is listed that cannot be stored: the batch is refused with the reason.
  if (const QString why = pages_->Data().CannotStore(); !why.isEmpty()) {
    Prompts::Alert(Prompts::NotWritableText("Nothing was taken in", why));
    return false;
  }
  bool ok = true;
  if (MainView::get().AutoRetrieval() && !platform::networkAvailable()) ok = Ask4Action();
  if (Nondrop.isEmpty() && Dragged.isEmpty() && Dropped.empty()) {
    Prompts::Display("Dropped Nil");
    return false;
  }
  return ok;
}

bool Processor::Ask4Action() {
  const QString text = QString("No Internet Connection.") + "\n\n" +
                       "Your computer is not currently connected to the internet. " + "\n" +
                       "To proceed anyway press Ignore, " + "or check your connections and press Retry.";
  for (;;) {
    const Prompts::NetworkAnswer answer = Prompts::NoNetwork(text);
    Fiber::yield();
    if (answer == Prompts::NetworkAnswer::Retry) {
      if (platform::networkAvailable()) return true;
      continue;
    }
    if (answer == Prompts::NetworkAnswer::Ignore) return true;
    Prompts::CloseProcessing();
    return false;
  }
}

bool Processor::GetAllURLs() {
  QStringList urls;
  bool input = false;       // some piece held text, if only blank lines
  qsizetype tooLong = 0;    // lines of the text refused for their length
  const auto takeText = [&](const QString& text) {
    if (text.isEmpty()) return;
    input = true;
    // A long paste is split a piece of lines at a time, the window kept up in between. Its
    // lines are counted first, so that room for its addresses is made once.
    constexpr qsizetype kPiece = 256 * 1024;
    constexpr qsizetype kCounted = 16 * kPiece;
    qsizetype lines = 0;
    for (qsizetype from = 0; from < text.size(); from += kCounted) {
      // A part cut inside a line or a CR LF pair counts one line more: room for one address more.
      lines += AddressList::CountLines(QStringView(text).mid(from, kCounted));
      Fiber::pause();
    }
    urls.reserve(urls.size() + lines);
    for (qsizetype from = 0; from < text.size();) {
      qsizetype end = std::min(text.size(), from + kPiece);
      while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) ++end;
      urls.append(AddressList::Split(QStringView(text).mid(from, end - from), &tooLong));
      from = end;
      Fiber::pause();
    }
  };
  const auto takeFile = [&](const QString& file) {
    if (IsList(file)) {
      input = ReadList(file, urls) || input;
    } else {
      bool noAddress = false;
      takeText(Extract(file, &noAddress));
      if (noAddress) {
        refused_ << QString("\"%1\" was not taken: what it holds is no address.").arg(QFileInfo(file).fileName());
      }
    }
  };
  const std::size_t passes = Nondrop.isEmpty() && Dragged.isEmpty() ? Dropped.size() : 1;
  for (std::size_t pass = 0; pass < passes; ++pass) {
    if (pass > 0) Prompts::ShowProcessing();
    if (!Nondrop.isEmpty()) {
      takeText(Nondrop);
    } else if (!Dragged.isEmpty()) {
      takeFile(Dragged);
    } else {
      const DropItem& item = Dropped[pass];
      if (!item.text.isEmpty()) {
        takeText(item.text);
      } else if (!item.file.isEmpty() && !Check4Folder(item.file)) {
        takeFile(item.file);
      }
    }
    Fiber::yield();
  }
  // Refused as a list's lines are, and told as they are.
  if (tooLong == 1) {
    refused_ << "A line was not taken: it is longer than an address can be (64 KB).";
  } else if (tooLong > 1) {
    refused_ << QString("%1 lines were not taken: each is longer than an address can be (64 KB).").arg(tooLong);
  }
  if (!input) return false;
  // A log-in whose "@", ":" or "/" is not escaped leaves part of the password in whatever is
  // read as the host: such an address is refused whole.
  const qsizetype before = urls.size();
  qsizetype looked = 0;
  urls.removeIf([&](const QString& url) {
    if (++looked % 4096 == 0) Fiber::pause();
    return Downloads::MalformedLogin(url);
  });
  if (urls.size() != before) refused_ << "A URL you entered has caused an error, you do not have to quit.";
  // Taken whole when there is nothing before it: appended, a million would be moved into new
  // memory at once.
  if (addresses_.isEmpty()) {
    addresses_ = std::move(urls);
  } else {
    addresses_.append(std::move(urls));
  }
  read_ = addresses_.size();
  return true;
}

bool Processor::IsList(const QString& file) {
  const QString name = QFileInfo(file).fileName();
  const int dot = name.lastIndexOf('.');
  return (dot < 0 ? name : name.mid(dot + 1)).compare("txt", Qt::CaseInsensitive) == 0;
}

bool Processor::ReadList(const QString& file, QStringList& urls) {
  QFile device;
  if (!platform::openRegularFile(device, file)) return false;
  AddressList::Reader reader(device);
  // However long the list, the window keeps up while it is read.
  while (reader.ReadOn(64 * 1024)) {
    CheckMemory();
    Fiber::pause();
  }
  urls.append(reader.Take());
  const QString name = "\"" + QFileInfo(file).fileName() + "\"";
  if (reader.TooLong() == 1) {
    refused_ << QString("Line %1 of %2 was not taken: it is longer than an address can be (64 KB).")
                    .arg(reader.FirstTooLong())
                    .arg(name);
  } else if (reader.TooLong() > 1) {
    refused_ << QString(
                    "%1 lines of %2 were not taken, the first of them line %3: each is longer than an "
                    "address can be (64 KB).")
                    .arg(reader.TooLong())
                    .arg(name)
                    .arg(reader.FirstTooLong());
  }
  if (!reader.Whole()) {
    refused_ << QString("Only the first %1 lines of %2 were taken: the rest could not be read (%3).")
                    .arg(reader.Lines())
                    .arg(name, reader.Error());
  }
  return reader.Lines() > 0;
}

bool Processor::Check4Folder(const QString& file) {
  const QFileInfo info(file);
  if (!info.isDir()) return false;
  Prompts::NoFolder("\"" + info.fileName() + "\"");
  return true;
}

QString Processor::Extract(const QString& file, bool* noAddress) {
  const QString name = QFileInfo(file).fileName();
  const int dot = name.lastIndexOf('.');
  const QString kind = dot < 0 ? name : name.mid(dot + 1);
  if (kind.compare("url", Qt::CaseInsensitive) == 0) {
    // As a web location: one that can be read but gives no address says so.
    const std::optional<platform::FileBytes> read = platform::readRegularFile(file, platform::kMaxShortcut);
    if (!read) return {};
    return oneAddress(QString::fromUtf8(shortcutURL(read->bytes)), noAddress);
  }
  if (kind.compare("webloc", Qt::CaseInsensitive) == 0) return GetWebloc(file, noAddress);
  // Text clippings keep their text in a resource fork, which files here do not have.
  return {};
}

QString Processor::GetWebloc(const QString& file, bool* noAddress) {
  // A file that can be read but gives no address says so, whatever is wrong with it; one that
  // cannot be read at all gives nothing, as every other file that cannot.
  const std::optional<platform::FileBytes> read = platform::readRegularFile(file, platform::kMaxShortcut);
  if (!read) return {};
  const auto none = [noAddress] {
    if (noAddress) *noAddress = true;
    return QString();
  };
  // Larger than any web location: only its start was read.
  if (!read->whole) return none();
  const QByteArray& data = read->bytes;
  // A web location is a property list, XML or binary, that keeps its address under "URL".
  plist document;
  document.LoadData(data);
  if (!document.error && document.root) {
    plistDict& root = *document.root;
    for (int i = 0; i < root.types.count(); ++i) {
      const QString key = root.types.keyAt(i);
      if (key.compare(QLatin1String("URL"), Qt::CaseInsensitive) != 0 || root.GetType(key) != QLatin1String("string"))
        continue;
      return oneAddress(root.GetValue(key), noAddress);
    }
    return none();
  }
  // Anything else the property-list reader cannot read: the first string in it.
  const QString text = QString::fromUtf8(data);
  const qsizetype open = text.indexOf("<string>", 0, Qt::CaseInsensitive);
  if (open < 0) return none();
  const qsizetype start = open + 8;
  const qsizetype close = text.indexOf("</string>", start, Qt::CaseInsensitive);
  if (close < 0) return none();
  // The web location is XML: its address may hold escaped characters such as "&amp;".
  return oneAddress(unescapeXml(text.mid(start, close - start)), noAddress);
}

bool Processor::CheckURL(const QString& url) const {
  for (const QString& domain : Membership) {
    if (url.contains(domain, Qt::CaseInsensitive)) return true;
  }
  return false;
}

void Processor::LoadKukis() {
  const bool sheet = Prompts::ShowProcessing();
  Prompts::WriteProcessing("Loading cookies...");
  // Shown is enough: the sheet's activation may come late, or not at all, under some window
  // managers.
  if (sheet) Fiber::waitFor([] { return Prompts::ProcessingShown(); }, 10000);
  if (App::get().AllCookieCount == 0) pages_->RunGeneral("Cookies");
  // The load always ends with a count, whatever the cookie file is like; the wait also ends
  // with a load that went away unfinished.
  while (App::get().AllCookieCount == 0 && pages_ && pages_->CookiesLoading()) Fiber::yield();
}

void Processor::Redimmer() {
  ItemRun& run = pages_->Items();
  const int n = run.Count() + static_cast<int>(addresses_.size());
  pages_->SizeShelves(static_cast<std::size_t>(n + 1));
  // Until admitted, a shelf holds only its address, its record's handle and table.
  run.Enqueue(std::exchange(addresses_, QStringList()));
}

QString Processor::Randomize() {
  return QString::number(d.toSecsSinceEpoch()) + QString::number(r.bounded(10, 100));
}

void Processor::DrawStem() {
  stem_ = Randomize();
  // A stem that begins no handle of the table makes a new handle of every number: the batch's
  // numbers are its own, so its handles need no look-up each.
  stemIsFree_ = !pages_->Data().HoldsHandleBeginning(Category, stem_);
}

QString Processor::UniqueHandle(int number) {
  if (stem_.isEmpty()) DrawStem();
  QString handle = numbered(stem_, number);
  if (stemIsFree_) return handle;
  // A handle selects its record alone: never hand out one that the table holds already, looked
  // up in the index by handle. The batch's own handles need no check: its stems are all of one
  // length and each number is given once, so no two of them are alike.
  Records& records = pages_->Data();
  for (int tries = 0; tries < 100 && records.HoldsHandle(Category, handle); ++tries) {
    DrawStem();
    handle = numbered(stem_, number);
    if (stemIsFree_) return handle;
  }
  return handle;
}

void Processor::MakeRoomForRows(int count) {
  if (count <= 0) return;
  // The rows wait for the list in one block, which an empty list takes whole; a list that holds
  // rows already makes its room now. Its views make theirs either way.
  rows_.reserve(static_cast<std::size_t>(count));
  RowStore* list = MainView::get().Bookmarks;
  const std::size_t all = static_cast<std::size_t>(list->rowCount()) + std::size_t(count);
  if (list->rowCount() > 0) {
    list->reserveRows(all);
  } else {
    list->expectRows(all);
  }
}

int Processor::AddRow(const QImage& picture, const QStringList& cells, const QVariantList& tags) {
  RowStore* list = MainView::get().Bookmarks;
  if (rows_.empty()) fills_ = list->fills();
  rows_.push_back(list->makeRow(picture, cells, tags));
  return list->rowCount() + static_cast<int>(rows_.size()) - 1;
}

void Processor::OpenRecords() {
  if (pages_) pages_->Data().Begin();
}

void Processor::CommitRecords() {
  if (pages_) pages_->Data().Commit();
}

void Processor::FlushRows(bool batchDone) {
  // The rows go on show only with their records stored.
  CommitRecords();
  flushed_.start();
  if (!rows_.empty()) {
    // A list filled afresh meanwhile (another category or view shown) already holds these
    // records if they belong there, and must not get them if they do not.
    if (MainView::exists() && MainView::get().Bookmarks->fills() == fills_) {
      MainView::get().Bookmarks->appendRows(std::move(rows_));
    }
    rows_.clear();
    rowsKept_ = 0;
  }
  // Downloads wait for the whole batch: the browser's cookies, which a listed file host in it
  // asks for, are loaded at its end, before any of them starts.
  if (distributing_ && rowsUpTo_ > pages_->Items().Distributed() && (batchDone || !Tabs::isDownloads(Tabs::Active()))) {
    pages_->Items().DistributedUpTo(rowsUpTo_);
    pages_->ArmAdmission();
  }
}

void Processor::Breathe() {
  // A long batch's rows and shelves make the heap grow: in large pages, each a single fault.
  platform::preferLargePagesForGrowth(heapMarked_);
  if (!Fiber::sliceOver()) return;
  CheckMemory();
  // Nothing else runs until this thread yields: the records stored since it last did form one
  // transaction, committed before it yields. Rows go into the list a few times a second; the
  // list lays out only the rows that join it.
  if (!flushed_.isValid() || flushed_.elapsed() >= 100) {
    FlushRows();
  } else {
    CommitRecords();
  }
  Fiber::yield();
}

void Processor::ShowOnSheet(const QString& url) {
  if (!Prompts::ProcessingShown()) return;
  if (shown_.isValid() && shown_.elapsed() < 50) return;
  shown_.start();
  Prompts::WriteProcessing(url);
}

void Processor::StoreFailed() {
  if (storeFailed_) return;
  storeFailed_ = true;
  // Read before the rows are flushed, whose statements leave words of their own.
  const QString why = pages_->Data().WhyNotWritten();
  FlushRows();
  Manager::MaxError(2023, false, why);
}

void Processor::Distributor() {
  const bool limitRedirects = Cache::GetBoolean("QVLimitHTTPRedirects");
  const bool cutoff = Cache::GetBoolean("QVAutoretDataCutoff");
  const qint64 cutoffValue = Cache::GetInteger("QVAutoretDataCutoffValue");
  const int maxRedirects = Cache::GetInteger("QVMaximumRedirects");
  MainView& main = MainView::get();
  ItemRun& run = pages_->Items();
  MakeRoomForRows(run.Count() - run.Start() + 1);
  for (int s = run.Start(); s <= run.Count(); ++s) {
    Shelf = s;
    Handle = UniqueHandle(s);
    if (!run.SetQueuedRecord(s, Handle, Category)) continue;
    pages_->Data().NoteHandle(Handle, s);
    const bool download = Tabs::isDownloads(Tabs::Active());
    if (download) {
      Addfile();
    } else {
      Addmark();
    }
    SocketSettings settings;
    settings.downloader = download;
    if (limitRedirects) settings.maxRedirects = maxRedirects;
    if (cutoff) settings.cutoff = cutoffValue * 1024;
    pages_->PlanSockets(s, settings);
    rowsUpTo_ = s;
    rowsKept_ = rows_.size();
    if (!distributing_) {
      // The first shelf opens the batch's part of the run: retrieval starts while the rest
      // of a long list is still being taken in.
      distributing_ = true;
      run.SetDistributing(true);
      main.SetStatusText(QString());
      main.SetStatusShown(true);
    }
    run.CountToProcess();
    Breathe();
  }
  FlushRows();
  if (Tabs::isDownloads(Tabs::Active()) && run.Needcookies()) LoadKukis();
  main.RBScroller(-1);
}

void Processor::Addmark() {
  ItemRun& run = pages_->Items();
  QString url = run.Queued(Shelf)->URL;
  // A log-in written into a bookmark's address goes nowhere: not to the server, not into the
  // record, not onto the screen.
  if (Downloads::SplitLogin(url)) run.SetQueuedURL(Shelf, url);
  ShowOnSheet(url);
  run.SetQueuedRow(Shelf, AddRow(Objects::Icon4Links(), {"Retrieving data...", QString()}, {Handle}));
  OpenRecords();
  if (!pages_->Data().InsertMark(Category, Handle, url)) {
    StoreFailed();
  } else {
    ++stored_;
  }
}

QString Processor::FileNameOf(const QString& url) {
  // The fragment is never asked of the server: it names nothing of the file, and a "/" in it
  // is no path step.
  const QStringList fields = url.section('#', 0, 0).split('/');
  QString name = fields.last().section('?', 0, 0);
  if (name.isEmpty() && fields.size() >= 2) name = fields.at(fields.size() - 2);
  return name;
}

void Processor::Addfile() {
  const int s = Shelf;
  ItemRun& run = pages_->Items();
  QString url = run.Queued(s)->URL;
  // A log-in written into the address goes to curl on its standard input alone.
  const qsizetype length = url.size();
  Downloads::TakeLogin(url, s);
  if (url.size() != length) run.SetQueuedURL(s, url);
  // The item takes its file name from the address again when it is admitted.
  const QString name = FileNameOf(url);
  ShowOnSheet(url);
  if (!run.Needcookies()) run.SetNeedcookies(CheckURL(url));
  run.SetQueuedRow(s, AddRow(Objects::Icon4Files(), {name, "Waiting in queue..."}, {Handle, url}));
  OpenRecords();
  if (!pages_->Data().InsertFile(Category, Handle, url, name)) {
    StoreFailed();
  } else {
    ++stored_;
  }
}

void Processor::Addmanual() {
  const int start = pages_->Items().Start();
  const int n = start + static_cast<int>(addresses_.size()) - 1;
  if (EnteredTitle.isEmpty()) EnteredTitle = "Untitled";
  // Its first rows, too, wait a tenth of a second: a batch shorter than that costs the list one
  // layout and one repaint, at its end. Nothing waits for these rows to start work meanwhile.
  flushed_.start();
  // The addresses go in runs: a run's records are inserted one right after the other, with
  // the database's working set still in the processor's caches, and their rows made after. A
  // record that cannot be stored is reported with the rows of the records before it on show.
  constexpr int kRun = 64;
  std::vector<std::pair<QString, QString>> run;  // handle and base address
  run.reserve(kRun);
  MakeRoomForRows(n - start + 1);
  for (int i = start; i <= n; i += kRun) {
    const int last = std::min(n, i + kRun - 1);
    run.clear();
    for (int k = i; k <= last; ++k) {
      QString& address = addresses_[k - start];
      Downloads::SplitLogin(address);
      QString handle = UniqueHandle(k);
      run.emplace_back(std::move(handle), Manager::Basepath(address));
    }
    std::size_t rowsMade = 0;
    const auto makeRows = [&](std::size_t upTo) {
      for (; rowsMade < upTo; ++rowsMade) {
        const auto& [handle, base] = run[rowsMade];
        AddRow(Objects::Icon4Links(), {EnteredTitle, base}, {handle, base});
      }
    };
    for (std::size_t j = 0; j < run.size(); ++j) {
      OpenRecords();
      if (pages_->Data().InsertManual(Category, run[j].first, run[j].second, EnteredTitle)) {
        ++stored_;
        continue;
      }
      makeRows(j);
      StoreFailed();
    }
    makeRows(run.size());
    // A long list keeps the window responsive while it is stored.
    Breathe();
  }
  // The batch's addresses leave the shelf table again (Finish): a manual batch makes no shelf.
  FlushRows();
  MainView::get().RBScroller(-1);
}

}  // namespace zol
