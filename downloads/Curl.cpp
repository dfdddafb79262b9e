#include "downloads/Curl.h"

#include "app/Additions.h"
#include "app/Errors.h"
#include "app/Items.h"
#include "app/MainView.h"
#include "app/Progress.h"
#include "app/Prompts.h"
#include "app/Records.h"
#include "app/RowStore.h"
#include "downloads/CurlSetup.h"
#include "downloads/DownloadEngine.h"
#include "downloads/Launcher.h"
#include "downloads/Statistics.h"
#include "downloads/Unfinished.h"
#include "formats/framing/ContentLength.h"
#include "prefs/Cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace zol {

namespace {

bool shelfDeleted(const Curl& curl) {
  const Item* item = curl.Engine().Items().Find(curl.Shelf);
  return item && item->Deleted;
}

// curl's own code for a Content-Length it cannot read: the code of a download whose answer
// announces a length that cannot be trusted.
constexpr int kUntrustedLength = 8;

}  // namespace

// ---- The download's first process ----

Curl::Curl(DownloadEngine& engine) : QProcess(&engine), engine_(engine) {
  setObjectName("Curly");
  Downloads::PrepareCurl(*this);
  connect(this, &QProcess::readyReadStandardError, this, &Curl::Event_DataAvailable);
  connect(this, &QProcess::readyReadStandardOutput, this, [this] {
    // Only the answers' header blocks come here, kept small however long they grow.
    headers_.Add(readAllStandardOutput());
    // An answer whose body has no known end is given up as soon as its header block is in.
    if (Downloads::UntrustedLength(headers_.Text())) Abandon(kUntrustedLength);
  });
  connect(this, &QProcess::finished, this, &Curl::Event_Completed);
  connect(this, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart || Performed) return;
    Failure = 2;  // curl's own code for a tool that could not start
    Complete();
  });
}

Curl::~Curl() {
  // Going with the run: nothing the process still writes may reach what is half gone.
  disconnect();
  if (state() != QProcess::NotRunning) kill();
}

void Curl::Launch(const QString& target) {
  final_ = target;
  // Written under a name of its own beside the final one, which it takes only once whole: however
  // the program ends, no partial file bears the final name, and the next start knows its own.
  target_ = engine_.Unfinished().NewPart(target);
  if (target_.isEmpty()) {
    Failure = 23;  // curl's code for an output file that cannot be made
    QMetaObject::invokeMethod(
        this, [this] { Complete(); }, Qt::QueuedConnection);
    return;
  }
  if (Stats) {
    Stats->Master = target_;
    Stats->UpdateIcon(target_, 0);
  }
  targetId_ = Unfinished::Identity(target_);
  if (const Item* item = engine_.Items().Find(Shelf)) {
    engine_.Unfinished().Started(item->Category, item->Handle, target_);
  }
  // curl writes to the file the launcher made, through its handle: should the folder be
  // renamed meanwhile, the bytes still go to that file, and its end can still remove it.
  QString output = target_;
  if (held_.Open(target_)) {
    Downloads::PrepareCurl(*this, held_.fd());
    output = held_.Handle();
  }
  // Headers go to standard output: the exact length and the validators are read from them.
  Downloads::SetCurlArguments(*this, Arguments + QStringList{"-D", "-", "-o", output});
  start(QIODevice::ReadWrite);
  write(Config);
  closeWriteChannel();
}

QString Curl::Asked() const {
  const qsizetype at = Arguments.indexOf("--url");
  return at >= 0 ? Arguments.value(at + 1) : QString();
}

QString Curl::Filter(QString text) { return MeterReader::Filter(std::move(text)); }

void Curl::Event_DataAvailable() {
  const QByteArray read = readAllStandardError();
  // After the cut, at the end, or with an alert of the end up, nothing reaches the gate.
  if (Performed || completing_ || Cut || !Stats) return;
  if (shelfDeleted(*this)) {
    Deleteme();
    return;
  }
  // One meter line is one output event, however many pieces curl wrote it in.
  if (!Meter.Add(read)) return;
  const std::shared_ptr<Statistics> stats = Stats;
  QStringList fields = Meter.fields;
  // Until the cut the first process runs on into the segments' ranges: those bytes count once.
  if (Needed > 0 && fields.size() >= 12 && Additions::Deformat(fields.at(3)) > Needed) {
    fields[3] = QString::number(Needed);
  }
  ItemRun& items = engine_.Items();
  if (stats->Proliferate(fields, items.Getrow(Shelf), false, items.Find(Shelf), engine_.Shows())) {
    engine_.CountSpeeds();
  }
  FinalSize();
  if (!Performed && Stats) Gate();
}

namespace {
// Whether a size as curl's meter prints it (exact below 100000 bytes, else cut to whole k or
// to a tenth of M, G or T) stands for bytes.
bool printsAs(const QString& text, quint64 bytes) {
  const quint64 shown = Additions::Deformat(text);
  const quint64 apart = shown > bytes ? shown - bytes : bytes - shown;
  return !text.isEmpty() && apart <= bytes / 100 + 1;
}
}  // namespace

void Curl::FinalSize() {
  if (!Stats || Stats->Bytes == 0) return;
  headers_.Add(readAllStandardOutput());
  const quint64 announced = Downloads::AnnouncedLength(headers_.Text());
  if (announced == 0) return;
  if (announced != Stats->Bytes) {
    Stats->Bytes = announced;
    Stats->Total = Additions::Enformat(announced);
  }
  // The size as printed is the final answer's line's, not a redirect page's.
  const QString printed = Meter.fields.value(1);
  if (!printsAs(Stats->Stringsize, announced) && printsAs(printed, announced)) Stats->Stringsize = printed;
}

void Curl::Gate() {
  if (engine_.BoostInUse() && !Boosting && !Afterburn) return;
  if (Boostgate == 1) return;
  if (Boostgate == 2 && Gatelock()) return;
  if (!Boosting && !Afterburn) Commence();
  // The first process is cut only once every segment is in whole: until then it is what the
  // download goes on with, should a segment not be had.
  if (Needed > 0 && Stats && Gathered >= static_cast<int>(Boosters.size()) && TargetSize() >= Needed) Cease();
}

bool Curl::Gatelock() {
  const Item* item = engine_.Items().Find(Shelf);
  const bool never = (item && item->Boostnot) || !Cache::GetBoolean("QVDownloadAcceleration");
  Boostgate = never ? 1 : 0;
  return never;
}

bool Curl::Slowrun(qint32 grandTotal) {
  const float limit = static_cast<float>(Stats->Maxspeed / (Treshhold / 100.0));
  if (!(static_cast<double>(grandTotal) < static_cast<double>(limit))) {
    Stats->Duration = 0;
    return false;
  }
  Stats->Duration += 1;
  if (Stats->Duration <= 7) return false;
  Stats->Duration = 0;
  return Stats->Seconds >= 20;
}

void Curl::Commence() {
  if (!Slowrun(engine_.GrandTotal())) return;
  // The segments' ranges are checked against the exact length the answer announced: a
  // download without one is never split, nor a rest too small to share.
  headers_.Add(readAllStandardOutput());
  if (Size == 0) {
    First = Downloads::LastAnswer(headers_.Text());
    // Only a whole header block tells the length: a line still to come may disagree.
    Size = First.whole ? Downloads::AnnouncedLength(headers_.Text()) : 0;
    Landed = Downloads::FinalAddress(Asked(), headers_.Text());
  }
  // Without a validator the parts could not be known to come from one version of the file: the
  // download goes on in its one connection.
  if (Downloads::RangeValidator(First).isEmpty()) {
    if (First.whole) Boostgate = 1;
    return;
  }
  const quint64 segments = static_cast<quint64>(qMax(1, Cache::GetInteger("QVBoosterSegments")));
  if (Size == 0 || Stats->Totalreceived + segments + 1 > Size) return;
  engine_.TakeBoost();
  Boosting = true;
  Launcher::Downranges(this);
}

void Curl::Cease() {
  Cut = true;
  kill();
  Stats->Responsible = false;
  Stats->Downloaded += Needed;
  Flyback(-1);
}

void Curl::Flyback(int part) {
  if (!Stream) Stream = new Streamer(this);
  Gathered += 1;
  Stream->Queue.insert(Stream->Queue.begin(), part);
  const int segments = static_cast<int>(Boosters.size());
  if (Gathered == segments && Boosting) Giveway();
  if (Gathered >= segments + 1) Stream->Finalize = true;
  if (!Stream->isRunning()) Stream->run();
}

void Curl::Giveway() {
  Boosting = false;
  Afterburn = true;
  // Gone with the run, the process reports to nothing.
  if (engine_.Ending()) return;
  engine_.Shows().SetBoostrow(QString());
  engine_.GiveBoostBack();
}

void Curl::Killboosters() {
  for (Booster* booster : Boosters) {
    if (booster) booster->Drop();
  }
  Boosters.clear();
}

void Curl::Event_Completed() {
  // The process closed at the cut ends nothing: the joining thread completes the download.
  if (Performed || Cut) return;
  Complete();
}

int Curl::Result() const {
  if (Failure != 0) return Failure;
  if (Cut) return 0;
  if (exitStatus() == QProcess::CrashExit) return exitCode() != 0 ? exitCode() : 1;
  return exitCode();
}

namespace {
// A download whose curl ended with a non-zero exit code: the log-in sheet for 67, else an alert.
void CurlError(const Curl* curl) {
  const int status = curl->Result();
  const Item* item = curl->Engine().Items().Find(curl->Shelf);
  const QString url = item ? item->URL : QString();
  const QString name = url.split('/').last();
  QString text = QString("\r") + "\r" + "There was an error downloading " + '"' + name + '"' + ".";
  if (status == 67) {
    Prompts::LogIn(url);
    return;
  }
  text += QString("\r") + "File might be corrupted.";
  Manager::MaxError("Error CURL" + QString::number(status) + text, false);
}
}  // namespace

void Curl::Complete() {
  if (completing_ || Performed) return;
  completing_ = true;
  int code = Result();
  // An answer whose length cannot be trusted has no known end: what curl saved of it is no file.
  headers_.Add(readAllStandardOutput());
  if (code == 0 && !placed_ && Downloads::UntrustedLength(headers_.Text())) {
    Failure = kUntrustedLength;
    code = Result();
  }
  // A whole file takes its final name; one that cannot is a write that failed.
  if (code == 0 && !Place()) {
    Failure = 23;
    code = Result();
  }
  // A download that fails leaves nothing of itself behind.
  if (code != 0) Dropfile();
  if (code != 0) CurlError(this);
  const std::shared_ptr<Statistics> stats = Stats;
  // The size shown is the file's that was put in place, whatever an answer or the meter said.
  if (stats && code == 0) stats->Total = Additions::Enformat(placedSize_);
  const int row = engine_.Items().Getrow(Shelf);
  QString text = "Download complete - " + (stats ? stats->Total : QString());
  if (code != 0) text = "Error CURL" + QString::number(code);
  if (Item* item = engine_.Items().Find(Shelf)) {
    item->Hostname = text;
    item->Status = "6 - Finished";
  }
  if (row != -1) MainView::get().Bookmarks->setCell(row, 1, text);
  if (stats) Downloads::RemoveProgressIcon(TargetNow());
  engine_.Data().UpdateEntry(Shelf, {});
  Stopfirst();
  engine_.Items().EndItem(Shelf);
  Cleanup();
  if (code == 0 && row != -1 && MainView::exists()) MainView::get().Bookmarks->setCell(row, 1, text);
}

void Curl::Stopfirst() {
  if (state() == QProcess::NotRunning) return;
  Cut = true;
  kill();
}

void Curl::Stopparts() {
  Killboosters();
  if (Streamer* stream = Stream) {
    Stream = nullptr;
    // A thread still joining ends at its next turn; the one running this ends by itself.
    if (stream != Fiber::current()) stream->kill();
  }
  // A download that did not end in its joined file leaves no join file behind, wherever its
  // folder went.
  if (joined_.isOpen()) {
    joined_.Remove();
    joined_.Close();
    engine_.Unfinished().Forget(Join);
  } else {
    engine_.Unfinished().Remove(Join);
  }
  Join.clear();
}

void Curl::Dropfile() {
  // Once whole under its final name, the file is the user's.
  if (placed_) return;
  if (held_.isOpen()) {
    held_.Remove();
  } else if (!targetId_.isEmpty() && Unfinished::Identity(target_) == targetId_) {
    QFile::remove(target_);
  }
  engine_.Unfinished().Forget(target_);
}

quint64 Curl::TargetSize() const {
  const qint64 size = held_.isOpen() ? held_.Size() : QFileInfo(target_).size();
  return size > 0 ? static_cast<quint64>(size) : 0;
}

QString Curl::Targetfile() const { return held_.isOpen() ? held_.Handle() : target_; }

QString Curl::TargetNow() const {
  const QString now = held_.Path();
  return now.isEmpty() ? target_ : now;
}

bool Curl::MakeJoin() {
  // Made fresh for each download beside the target, wherever its folder is now, under a name no
  // file had: a file of the user's or of another download is never joined into.
  Join = engine_.Unfinished().NewFile(QFileInfo(TargetNow()).absolutePath(), ".zoltarnquill-", false);
  if (Join.isEmpty()) return false;
  if (joined_.Open(Join)) return true;
  engine_.Unfinished().Remove(Join);
  Join.clear();
  return false;
}

QString Curl::Joinhandle() const { return joined_.Handle(); }

bool Curl::Replace() {
  const QString join = joined_.Path();
  if (join.isEmpty()) return false;
  // Beside the joined file, which lies beside the part file wherever its folder went.
  const QString target = QFileInfo(join).absolutePath() + "/" + QFileInfo(final_).fileName();
  const quint64 size = JoinSize();
  if (std::rename(QFile::encodeName(join).constData(), QFile::encodeName(target).constData()) != 0) return false;
  placedSize_ = size;
  engine_.Unfinished().Forget(Join);
  Join.clear();
  joined_.Close();
  // The first process's file has served: its bytes are in the joined one.
  held_.Remove();
  held_.Close();
  engine_.Unfinished().Forget(target_);
  placed_ = true;
  return true;
}

bool Curl::Place() {
  if (placed_) return true;
  QString now = held_.Path();
  if (!held_.isOpen() && !targetId_.isEmpty() && Unfinished::Identity(target_) == targetId_) now = target_;
  if (now.isEmpty()) return false;
  const QString target = QFileInfo(now).absolutePath() + "/" + QFileInfo(final_).fileName();
  const quint64 size = TargetSize();
  if (std::rename(QFile::encodeName(now).constData(), QFile::encodeName(target).constData()) != 0) return false;
  placedSize_ = size;
  engine_.Unfinished().Forget(target_);
  placed_ = true;
  return true;
}

void Curl::Refused() {
  Needed = 0;
  Stopparts();
  Gathered = 0;
  if (Stats) {
    Stats->Numbers.clear();
    Stats->Downloaded = 0;
  }
}

void Curl::Cleanup() {
  Stopparts();
  held_.Close();
  // Gone with the run, the process reports to nothing.
  const bool reports = !engine_.Ending();
  if (Boosting && reports) engine_.GiveBoostBack();
  Performed = true;
  Stats.reset();
  if (const Item* item = engine_.Items().Find(Shelf)) {
    engine_.Unfinished().Ended(item->Handle);
    engine_.Shows().RemoveBar(item->Handle);
  }
  if (Boosting && reports) engine_.Shows().SetBoostrow(QString());
  MainView* main = MainView::exists() ? &MainView::get() : nullptr;
  if (!main) return;
  // The whole list, the download's row with it: its bar and icon go.
  main->Bookmarks->redraw();
}

bool Curl::Deleteme() {
  Stopfirst();
  Dropfile();
  Cleanup();
  engine_.Items().EndItem(Shelf);
  return true;
}

void Curl::Abandon(int code) {
  if (Performed || completing_) return;
  Failure = code;
  Stopfirst();
  Stopparts();
  Complete();
}

void Curl::EndWithProgram() {
  if (Performed || completing_) return;
  // What its processes still report ends nothing now.
  completing_ = true;
  if (state() != QProcess::NotRunning) {
    Cut = true;
    kill();
    waitForFinished(5000);
  }
  Stopparts();
  // Its folder may have moved: the file goes by its handle now, not by its old name later.
  Dropfile();
  held_.Close();
  Performed = true;
  Item* item = engine_.Items().Find(Shelf);
  if (!item) return;
  item->Hostname = QString::fromLatin1(Unfinished::kEnded);
  item->Status = "6 - Finished";
  const int row = engine_.Items().Getrow(Shelf);
  if (row != -1) MainView::get().Bookmarks->setCell(row, 1, item->Hostname);
}

// ---- A segment ----

Booster::Booster(Curl& download) : QProcess(&download), unfinished_(download.Engine().Unfinished()) {
  Downloads::PrepareCurl(*this);
  connect(this, &QProcess::readyReadStandardError, this, &Booster::Event_DataAvailable);
  connect(this, &QProcess::readyReadStandardOutput, this, [this] {
    // Only the answers' header blocks come here.
    const QByteArray more = readAllStandardOutput();
    if (Judged) return;
    headers_.Add(more);
    Judge();
  });
  connect(this, &QProcess::finished, this, &Booster::Event_Completed);
  connect(this, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) Event_Completed();
  });
}

Booster::~Booster() {
  disconnect();
  if (state() != QProcess::NotRunning) {
    kill();
    waitForFinished(5000);
  }
  if (Deleted) unfinished_.Remove(Tempfile);
}

void Booster::Fetch() {
  if (Deleted || !Mommy) return;
  Tries += 1;
  Meter = MeterReader();
  headers_.Clear();
  Judged = false;
  Answered = false;
  QFile file(Tempfile);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.close();
  // Asked where the first answer came from: a link that answers once, or only before its
  // redirect, is never asked again.
  QStringList arguments = Mommy->Arguments;
  const QString asked = Mommy->Asked();
  const QString landed = Mommy->Landed.isEmpty() ? asked : Mommy->Landed;
  const qsizetype at = arguments.indexOf("--url");
  if (at >= 0 && at + 1 < arguments.size()) arguments[at + 1] = landed;
  arguments += QStringList{"-r", Range, "-D", "-", "-o", Tempfile};
  Downloads::SetCurlArguments(*this, arguments);
  start(QIODevice::ReadWrite);
  // The log-in and the cookies go where curl sends them along redirects: to the address given
  // alone.
  QByteArray config = Downloads::SameOrigin(asked, landed) ? Mommy->Config : QByteArray();
  // A file changed since the first answer is sent whole, never as a range of another file.
  const QByteArray validator = Downloads::RangeValidator(Mommy->First);
  if (!validator.isEmpty()) config += Downloads::ConfigHeader("If-Range: " + QString::fromLatin1(validator));
  write(config);
  closeWriteChannel();
}

void Booster::Judge() {
  Curl* mommy = Mommy;
  if (Deleted || !mommy || mommy->Performed || !mommy->Stats) return;
  const Downloads::Answer answer = Downloads::LastAnswer(headers_.Text());
  // A redirect is followed: the answer after it counts.
  if (!answer.whole || (answer.status >= 300 && answer.status < 400)) return;
  Judged = true;
  Answered = Boostable(answer);
}

void Booster::Event_DataAvailable() {
  const QByteArray out = readAllStandardError();
  if (Deleted || !Mommy || Mommy->Performed || !Mommy->Stats) return;
  if (shelfDeleted(*Mommy)) {
    Mommy->Deleteme();
    return;
  }
  if (!Meter.Add(out)) return;
  const QStringList& fields = Meter.fields;
  if (fields.size() < 12) return;
  // Until its own answer has shown the range asked for, a line may be a redirect page's:
  // its size and bytes are not the segment's.
  if (!Answered) return;
  Statistics& stats = *Mommy->Stats;
  if (Sequence < stats.ALLSpeed.size()) stats.ALLSpeed[Sequence] = fields.at(11);
  if (Sequence < stats.ALLReceived.size()) stats.ALLReceived[Sequence] = fields.at(3);
}

bool Booster::Boostable(const Downloads::Answer& answer) {
  Checked = true;
  Curl* mommy = Mommy;
  // A body announced longer or shorter than the range, or with no length to be trusted, is not
  // the range, whatever its label.
  const framing::ContentLength announced = answer.Length();
  const bool sized =
      announced.kind == framing::ContentLength::Kind::None ||
      (announced.kind == framing::ContentLength::Kind::Length && static_cast<quint64>(announced.length) == Length);
  if (sized && Downloads::RangeAnswered(answer, Offset, Offset + Length - 1, mommy->Size, mommy->First)) return true;
  // The whole file, another range or another file, or a refusal: the first process goes on alone.
  mommy->Refused();
  return false;
}

void Booster::Event_Completed() {
  if (Deleted) {
    unfinished_.Remove(Tempfile);
    deleteLater();
    return;
  }
  Complete();
}

void Booster::Complete() {
  Curl* mommy = Mommy;
  if (!mommy || mommy->Performed || !mommy->Stats) return;
  const bool whole = Answered && exitStatus() == QProcess::NormalExit && exitCode() == 0 &&
                     static_cast<quint64>(QFileInfo(Tempfile).size()) == Length;
  if (!whole) {
    // A transfer broken off is tried once more; a range the server refuses is not.
    const bool refused = exitStatus() == QProcess::NormalExit && exitCode() == 22;
    if (Tries < 2 && !refused) {
      // Fetched once more from the start of its range.
      Statistics& stats = *mommy->Stats;
      if (Sequence < stats.ALLSpeed.size()) stats.ALLSpeed[Sequence].clear();
      if (Sequence < stats.ALLReceived.size()) stats.ALLReceived[Sequence].clear();
      QMetaObject::invokeMethod(this, &Booster::Fetch, Qt::QueuedConnection);
      return;
    }
    // The segment cannot be had: the first process, still running, fetches the rest alone.
    mommy->Refused();
    return;
  }
  std::erase(mommy->Stats->Numbers, Sequence);
  mommy->Stats->Downloaded += Length;
  mommy->Flyback(Sequence);
}

void Booster::Drop() {
  Deleted = true;
  // The process ends before its file goes: curl makes its output file only when the first
  // bytes come, so a file removed while it still ran could come back and stay behind.
  if (state() != QProcess::NotRunning) {
    kill();
    if (waitForFinished(5000)) return;  // its end removed the file
  }
  unfinished_.Remove(Tempfile);
  deleteLater();
}

// ---- The joining thread ----

Streamer::Streamer(Curl* download) : Fiber({}, download), Karen(download) {
  setObjectName("Streamer");
  setBody([this] { Event_Run(); });
  connect(this, &Fiber::finished, this, &QObject::deleteLater);
}

Streamer::~Streamer() { killNow(); }

bool Streamer::attached() const { return Karen && Karen->Stream == this && !Karen->Performed && Karen->Stats; }

void Streamer::Populate() {
  const int part = Queue.back();
  Queue.pop_back();
  if (part == -1) {
    Offset = 0;
    Tempfile = Karen->Targetfile();
    Mainfile = true;
    return;
  }
  const Booster* booster = static_cast<std::size_t>(part) < Karen->Boosters.size()
                               ? Karen->Boosters[static_cast<std::size_t>(part)]
                               : nullptr;
  Tempfile = booster ? booster->Tempfile : QString();
  Offset = booster ? booster->Offset : 0;
  Mainfile = false;
}

bool Streamer::CopyPart(QFile& join, const QString& part, quint64 offset) {
  QFile in(part);
  if (!in.open(QIODevice::ReadOnly)) return false;
  if (!join.seek(static_cast<qint64>(offset))) return false;
  QByteArray piece(kPiece, Qt::Uninitialized);
  for (;;) {
    const qint64 n = in.read(piece.data(), kPiece);
    if (n < 0) return false;
    if (n == 0) break;
    if (join.write(piece.constData(), n) != n) return false;
    Fiber::yield();
  }
  return join.flush();
}

void Streamer::Event_Run() {
  while (!Queue.empty()) {
    if (!attached()) return;
    Populate();
    Curl* karen = Karen;
    const bool made = !karen->Join.isEmpty() || karen->MakeJoin();
    QFile join(karen->Joinhandle());
    const bool opened = made && join.open(QIODevice::ReadWrite);
    if (!opened || Tempfile.isEmpty() || !CopyPart(join, Tempfile, Offset)) {
      if (attached()) Karen->Abandon(23);  // curl's code for a write that failed
      return;
    }
    join.close();
    if (!attached()) return;
    if (!Mainfile) Karen->Engine().Unfinished().Remove(Tempfile);
    Fiber::yield();
    if (!attached()) return;
    if (shelfDeleted(*Karen)) {
      Karen->Deleteme();
      return;
    }
  }
  if (Finalize) {
    Complete();
  } else {
    Gofishes();
  }
}

void Streamer::Complete() {
  Curl* karen = Karen;
  if (karen->JoinSize() != karen->Size) {
    karen->Abandon(18);  // curl's code for a partial file
    return;
  }
  if (!karen->Replace()) {
    karen->Abandon(23);
    return;
  }
  karen->Complete();
}

void Streamer::Gofishes() { Karen->Stream = nullptr; }

}  // namespace zol
