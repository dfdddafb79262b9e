#include "downloads/Curl.h"

#include "app/Additions.h"
#include "app/Box.h"
#include "downloads/CurlSetup.h"
#include "downloads/Statistics.h"
#include "prefs/Cache.h"
#include "retrieval/Manager.h"
#include "ui/main/Main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace zol {

namespace {

// A shelf's flag in one of the shelf table's flag arrays; false for a shelf it does not hold.
bool shelfFlag(const std::vector<bool>& flags, int shelf) {
  return shelf >= 0 && static_cast<std::size_t>(shelf) < flags.size() && flags[static_cast<std::size_t>(shelf)];
}

bool shelfDeleted(int shelf) { return shelfFlag(Box::Deleted, shelf); }

void redrawRow(int row, int column) {
  if (!Main::exists() || row < 0) return;
  ListBox* list = Main::get().Bookmarks;
  if (row < list->rowCount()) list->update(list->model()->index(row, column));
}

}  // namespace

// ---- The download's first process ----

Curl::Curl(QObject* parent) : QProcess(parent) {
  setObjectName("Curly");
  setProgram("curl");
  connect(this, &QProcess::readyReadStandardError, this, &Curl::Event_DataAvailable);
  connect(this, &QProcess::readyReadStandardOutput, this, [this] {
    // Only the answers' header blocks come here; a little is plenty.
    const QByteArray more = readAllStandardOutput();
    if (headers_.size() < 65536) headers_ += more;
  });
  connect(this, &QProcess::finished, this, &Curl::Event_Completed);
  connect(this, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart || Performed) return;
    Failure = 2;  // curl's own code for a tool that could not start
    Complete();
  });
}

Curl::~Curl() {
  // Going with the window: nothing the process still writes may reach a half-gone window.
  disconnect();
  if (state() != QProcess::NotRunning) kill();
}

void Curl::Launch(const QString& target) {
  target_ = target;
  // Headers go to standard output: the exact length is read from them.
  setArguments(QStringList(Arguments) << "-D" << "-" << "-o" << target);
  start(QIODevice::ReadWrite);
  write(Config);
  closeWriteChannel();
}

QString Curl::Joinfile() const {
  const QFileInfo target(target_);
  return target.absolutePath() + "/." + target.fileName();
}

QString Curl::Filter(QString text) {
  text.replace("   ", " ");
  text.replace("  ", " ");
  text.replace("  ", " ");
  return text;
}

namespace {
bool meterLine(const QString& line) { return !line.isEmpty() && line[0].isDigit(); }
}  // namespace

bool MeterReader::Add(const QByteArray& output) {
  // The column heads and curl's closing message are lines of their own that start with no
  // number; a meter line starts with its percentage.
  const QByteArray text = pending + output;
  qsizetype last = text.size() - 1;
  while (last >= 0 && text[last] != '\r' && text[last] != '\n') --last;
  const QByteArray open = text.mid(last + 1);
  const auto take = [this](const QString& found, const QByteArray& rest) {
    fields = found.split(' ');
    pending = rest;
    return true;
  };
  const QString openLine = Curl::Filter(QString::fromLocal8Bit(open)).trimmed();
  if (meterLine(openLine) && openLine.count(' ') >= 11) return take(openLine, {});
  qsizetype end = last;
  while (end >= 0) {
    qsizetype start = end - 1;
    while (start >= 0 && text[start] != '\r' && text[start] != '\n') --start;
    const QString piece = Curl::Filter(QString::fromLocal8Bit(text.mid(start + 1, end - start - 1))).trimmed();
    if (meterLine(piece)) return take(piece, open);
    end = start;
  }
  pending = open.right(4096);
  return false;
}

void Curl::Event_DataAvailable() {
  const QByteArray read = readAllStandardError();
  // After the cut, at the end, or with an alert of the end up, nothing reaches the gate.
  if (Performed || completing_ || Cut || !Stats) return;
  if (shelfDeleted(Shelf)) {
    Deleteme();
    return;
  }
  // One meter line is one output event, however many pieces curl wrote it in.
  if (!Meter.Add(read)) return;
  const std::shared_ptr<Statistics> stats = Stats;
  stats->Proliferate(Meter.fields, Manager::Getrow(Shelf), false, Shelf);
  if (!Performed && Stats) Gate();
}

void Curl::Gate() {
  Main& main = Main::get();
  if (main.BoostInUse && !Boosting && !Afterburn) return;
  if (Boostgate == 1) return;
  if (Boostgate == 2 && Gatelock()) return;
  if (!Boosting && !Afterburn) Commence();
  if (Needed > 0 && Stats && static_cast<quint64>(QFileInfo(Stats->Master).size()) >= Needed) Cease();
}

bool Curl::Gatelock() {
  const bool never = shelfFlag(Box::Boostnot, Shelf) || !Cache::GetBoolean("QVDownloadAcceleration");
  Boostgate = never ? 1 : 0;
  return never;
}

void Curl::Commence() {
  Main& main = Main::get();
  const float limit = static_cast<float>(Stats->Maxspeed / (Treshhold / 100.0));
  if (!(static_cast<double>(main.GrandTotal) < static_cast<double>(limit))) {
    Stats->Duration = 0;
    return;
  }
  Stats->Duration += 1;
  if (Stats->Duration <= 7) return;
  Stats->Duration = 0;
  if (Stats->Seconds < 20) return;
  // The segments' ranges are checked against the exact length the answer announced: a
  // download without one is never split, nor a rest too small to share.
  headers_ += readAllStandardOutput();
  if (Size == 0) Size = Downloads::AnnouncedLength(headers_);
  const quint64 segments = static_cast<quint64>(qMax(1, Cache::GetInteger("QVBoosterSegments")));
  if (Size == 0 || Stats->Totalreceived + segments + 1 > Size) return;
  main.BoostInUse = true;
  Boosting = true;
  main.Downranges(this);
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
  if (!Main::exists()) return;
  Main& main = Main::get();
  main.Boostrow.clear();
  main.BoostInUse = false;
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

void Curl::Complete() {
  if (completing_ || Performed) return;
  completing_ = true;
  const int code = Result();
  if (code != 0) Manager::CurlError(this);
  const std::shared_ptr<Statistics> stats = Stats;
  if (stats && stats->Total.isEmpty()) {
    Meter.Add(readAllStandardError());
    stats->Total = Additions::Enformat(Additions::Deformat(Meter.fields.value(1)));
  }
  const int row = Manager::Getrow(Shelf);
  Box::Hostname[Shelf] = "Download complete - " + (stats ? stats->Total : QString());
  Box::Status[Shelf] = "6 - Finished";
  if (code != 0) Box::Hostname[Shelf] = "Error CURL" + QString::number(code);
  const QString text = Box::Hostname[Shelf];
  if (row != -1) Main::get().Bookmarks->setCell(row, 1, text);
  if (stats) Downloads::RemoveProgressIcon(stats->Master);
  Manager::UpdateEntry(Shelf, {});
  Stopfirst();
  Manager::EndItem(Shelf);
  Cleanup();
  if (code == 0 && row != -1 && Main::exists()) Main::get().Bookmarks->setCell(row, 1, text);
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
  // A download that did not end in its joined file leaves no join file behind.
  if (Joining) QFile::remove(Joinfile());
  Joining = false;
}

void Curl::Cleanup() {
  const int row = Manager::Getrow(Shelf);
  Stopparts();
  Main* main = Main::exists() ? &Main::get() : nullptr;
  if (Boosting && main) main->BoostInUse = false;
  Performed = true;
  Stats.reset();
  if (!main) return;
  if (Boosting) main->Boostrow.clear();
  if (Shelf >= 0 && Shelf < Box::Handle.size()) main->Bar.remove(Box::Handle[Shelf]);
  redrawRow(row, 0);
  main->Bookmarks->viewport()->update();
}

bool Curl::Deleteme() {
  Stopfirst();
  if (Stats) QFile::remove(Stats->Master);
  Cleanup();
  Manager::EndItem(Shelf);
  return true;
}

void Curl::Abandon(int code) {
  if (Performed || completing_) return;
  Failure = code;
  Stopfirst();
  Stopparts();
  // Part of the file is missing: what was fetched is not left to look like the file.
  if (Stats) QFile::remove(Stats->Master);
  Complete();
}

// ---- A segment ----

Booster::Booster(QObject* parent) : QProcess(parent) {
  setProgram("curl");
  setStandardOutputFile(QProcess::nullDevice());
  connect(this, &QProcess::readyReadStandardError, this, &Booster::Event_DataAvailable);
  connect(this, &QProcess::finished, this, &Booster::Event_Completed);
  connect(this, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) Event_Completed();
  });
}

Booster::~Booster() {
  disconnect();
  if (state() != QProcess::NotRunning) kill();
}

void Booster::Fetch() {
  if (Deleted || !Mommy) return;
  Tries += 1;
  Meter = MeterReader();
  QFile file(Tempfile);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.close();
  setArguments(QStringList(Mommy->Arguments) << "-r" << Range << "-o" << Tempfile);
  start(QIODevice::ReadWrite);
  write(Mommy->Config);
  closeWriteChannel();
}

void Booster::Event_DataAvailable() {
  const QByteArray out = readAllStandardError();
  if (Deleted || !Mommy || Mommy->Performed || !Mommy->Stats) return;
  if (shelfDeleted(Mommy->Shelf)) {
    Mommy->Deleteme();
    return;
  }
  if (!Meter.Add(out)) return;
  const QStringList& fields = Meter.fields;
  if (fields.size() < 12) return;
  // curl's first line shows no size yet: the range test waits for a line that does.
  if (!Checked && Additions::Deformat(fields.at(1)) != 0 && !Boostable(fields.at(1))) return;
  Statistics& stats = *Mommy->Stats;
  if (Sequence < stats.ALLSpeed.size()) stats.ALLSpeed[Sequence] = fields.at(11);
  if (Sequence < stats.ALLReceived.size()) stats.ALLReceived[Sequence] = fields.at(3);
}

bool Booster::Boostable(const QString& total) {
  Checked = true;
  Curl* mommy = Mommy;
  if (total != mommy->Stats->Stringsize) return true;
  // The server sent the whole file for a range: the first process goes on alone.
  mommy->Needed = 0;
  mommy->Killboosters();
  mommy->Stats->Numbers.clear();
  return false;
}

void Booster::Event_Completed() {
  if (Deleted) {
    deleteLater();
    return;
  }
  Complete();
}

void Booster::Complete() {
  Curl* mommy = Mommy;
  if (!mommy || mommy->Performed || !mommy->Stats) return;
  const bool whole = exitStatus() == QProcess::NormalExit && exitCode() == 0 &&
                     static_cast<quint64>(QFileInfo(Tempfile).size()) == Length;
  if (!whole) {
    if (Tries < 2) {
      // Fetched once more from the start of its range.
      Statistics& stats = *mommy->Stats;
      if (Sequence < stats.ALLSpeed.size()) stats.ALLSpeed[Sequence].clear();
      if (Sequence < stats.ALLReceived.size()) stats.ALLReceived[Sequence].clear();
      QMetaObject::invokeMethod(this, &Booster::Fetch, Qt::QueuedConnection);
      return;
    }
    const int code = exitStatus() == QProcess::NormalExit && exitCode() != 0 ? exitCode() : 18;
    mommy->Abandon(code);
    return;
  }
  std::erase(mommy->Stats->Numbers, Sequence);
  mommy->Stats->Downloaded += Length;
  mommy->Flyback(Sequence);
}

void Booster::Drop() {
  Deleted = true;
  if (!Tempfile.isEmpty()) QFile::remove(Tempfile);
  if (state() != QProcess::NotRunning) {
    kill();
  } else {
    deleteLater();
  }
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
    Tempfile = Karen->Stats->Master;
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
    QFile join(karen->Joinfile());
    // Made fresh for each download: a file left by another one is never joined into.
    const QIODevice::OpenMode mode =
        karen->Joining ? QIODevice::ReadWrite : QIODevice::ReadWrite | QIODevice::Truncate;
    const bool opened = join.open(mode);
    karen->Joining = true;
    if (!opened || Tempfile.isEmpty() || !CopyPart(join, Tempfile, Offset)) {
      if (attached()) Karen->Abandon(23);  // curl's code for a write that failed
      return;
    }
    join.close();
    if (!attached()) return;
    if (!Mainfile) QFile::remove(Tempfile);
    Fiber::yield();
    if (!attached()) return;
    if (shelfDeleted(Karen->Shelf)) {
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
  const QString join = karen->Joinfile();
  if (static_cast<quint64>(QFileInfo(join).size()) != karen->Size) {
    karen->Abandon(18);  // curl's code for a partial file
    return;
  }
  // One rename puts the joined file in the target's place.
  if (std::rename(QFile::encodeName(join).constData(), QFile::encodeName(karen->Stats->Master).constData()) != 0) {
    karen->Abandon(23);
    return;
  }
  karen->Joining = false;
  karen->Complete();
}

void Streamer::Gofishes() { Karen->Stream = nullptr; }

}  // namespace zol
