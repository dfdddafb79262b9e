#pragma once

#include "downloads/CurlSetup.h"
#include "downloads/HeldFile.h"
#include "downloads/MeterReader.h"
#include "platform/Fiber.h"

#include <QByteArray>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QFile;

namespace zol {

class Booster;
class DownloadEngine;
namespace Unfinished {
class List;
}
class Statistics;
class Streamer;

// One download's curl process. Its progress meter feeds the statistics and the acceleration
// gate; a slow download is split into byte-range segments whose parts a joining thread puts
// together. The object stays in its engine's list after the download has ended.
class Curl : public QProcess {
  Q_OBJECT

 public:
  // A process of engine, and its child.
  explicit Curl(DownloadEngine& engine);
  ~Curl() override;

  DownloadEngine& Engine() const { return engine_; }

  int Shelf = 0;
  std::shared_ptr<Statistics> Stats;  // released by the clean-up
  QStringList Arguments;              // curl's arguments without the output option
  QByteArray Config;                  // cookies and log-in, read by curl from standard input
  std::vector<Booster*> Boosters;     // the segments; the index is the segment number
  bool Boosting = false;              // segments run and this download holds the slot
  quint64 Needed = 0;                 // where the first process is cut; 0 for no cut
  bool Performed = false;             // over and cleaned up
  int Gathered = 0;                   // parts handed to the joining thread
  QPointer<Streamer> Stream;
  int Boostgate = 2;                  // 2 undecided, 1 never, 0 allowed
  int Treshhold = 100;                // percent
  bool Afterburn = false;             // the slot was given back: never split again

  quint64 Size = 0;           // the exact length the answer announced; 0 while unknown
  Downloads::Answer First;    // the answer the split was made on: the segments must match it
  bool Cut = false;           // the first process was closed at the cut: its end is not the download's
  int Failure = 0;            // the exit code an abandoned download ends with
  QString Join;               // the join file's name as made, when the first part is joined
  QString Landed;             // the address the first answer came from, after its redirects

  // Runs the first process with its output option and its configuration on standard input. It
  // writes a part file beside target, which takes target's name once whole.
  void Launch(const QString& target);
  // The address the download was given.
  QString Asked() const;
  // The name the file takes once whole, as the launcher chose it.
  QString Finalfile() const { return final_; }
  QString Joinfile() const { return Join; }
  // The target file as the launcher made it, wherever it is now: its length, a name that opens
  // it for reading, and its name now.
  quint64 TargetSize() const;
  QString Targetfile() const;
  QString TargetNow() const;
  // Makes the join file beside the target and holds it; false when it cannot be made.
  bool MakeJoin();
  QString Joinhandle() const;
  quint64 JoinSize() const { return joined_.Size() > 0 ? static_cast<quint64>(joined_.Size()) : 0; }
  // Gives the joined file the final name with one rename; false when it cannot.
  bool Replace();

  void Event_DataAvailable();
  void Event_Completed();
  void Flyback(int part);
  static QString Filter(QString text);
  void Cleanup();
  void Complete();
  void Killboosters();
  void Commence();
  // Counts one run of the gate against the summed speed of all downloads; true when this run
  // is the eighth slow one in a row with at least twenty seconds left.
  bool Slowrun(qint32 grandTotal);
  bool Gatelock();
  void Cease();
  bool Deleteme();
  void Giveway();
  // Ends the download as failed with code: every process closed, every partial file removed.
  void Abandon(int code);
  // The program ends: every process of the download is ended, and its row shows it as the
  // next start would; its files and record are left to the end of its engine's unfinished list.
  void EndWithProgram();
  // A segment cannot be had (its range refused, answered wrongly, or broken off twice): the first
  // process, never cut while a segment may still fail, goes on alone, and whatever the segments
  // brought is dropped.
  void Refused();
  // The exit code the download ends with.
  int Result() const;

  MeterReader Meter;

 private:
  void Gate();
  // Ends the first process; its end is then not the download's.
  void Stopfirst();
  // Ends the segments and the joining thread and removes the join file.
  void Stopparts();
  // Removes the target file, as long as it is still the one the launcher made.
  void Dropfile();
  // The size shown is the final answer's: curl's meter may have shown a redirect's own.
  void FinalSize();
  // Gives the whole part file the final name, beside it wherever its folder is now; false when
  // it cannot.
  bool Place();
  DownloadEngine& engine_;
  QString final_;
  bool placed_ = false;  // the whole file bears its final name
  quint64 placedSize_ = 0;  // the length of the file that took the final name
  QString target_;
  QString targetId_;
  HeldFile held_;    // the target file, from the launch to the end
  HeldFile joined_;  // the join file, from its making to the rename
  Downloads::HeaderDump headers_;
  bool completing_ = false;
  bool started_ = false;
};

// One byte-range segment of an accelerated download, fetched into a temporary file.
class Booster : public QProcess {
  Q_OBJECT

 public:
  // A segment of download, and its child; its file is on download's engine's list.
  explicit Booster(Curl& download);  // interactive, asynchronous
  ~Booster() override;

  QString Tempfile;
  QPointer<Curl> Mommy;
  int Sequence = 0;
  quint64 Offset = 0;
  bool Deleted = false;
  bool Checked = false;

  QString Range;       // curl's range option: "first-last", or "first-" for the rest
  quint64 Length = 0;  // the bytes its range holds
  int Tries = 0;
  bool Judged = false;    // the answer's header block has been checked
  bool Answered = false;  // ... and holds exactly the range asked for
  MeterReader Meter;

  // Fetches the range into Tempfile, once more on a second call.
  void Fetch();
  void Event_DataAvailable();
  void Event_Completed();
  void Complete();
  // The range test on the segment's own final answer, never on a meter line, which may be a
  // redirect page's: true when it holds exactly the range asked for, else the acceleration is
  // given up and the first process goes on alone.
  bool Boostable(const Downloads::Answer& answer);
  // Marks the segment cancelled and ends its process; its file is removed.
  void Drop();

 private:
  // Runs the range test once the final answer's header block is in.
  void Judge();
  Unfinished::List& unfinished_;
  Downloads::HeaderDump headers_;
};

// The joining thread of one accelerated download: copies every finished part at its offset
// into the hidden join file beside the target, which then replaces the target.
class Streamer : public Fiber {
  Q_OBJECT

 public:
  explicit Streamer(Curl* download);
  ~Streamer() override;

  QString Tempfile;
  quint64 Offset = 0;
  QPointer<Curl> Karen;
  std::vector<int> Queue;  // Flyback inserts at the front; parts are taken from the back
  bool Finalize = false;
  bool Mainfile = false;

  void Event_Run();
  void Complete();
  void Populate();
  void Gofishes();

  // Copies the file part into join at offset, in pieces of 2 MiB with a yield after each;
  // false when a file cannot be read or written.
  static bool CopyPart(QFile& join, const QString& part, quint64 offset);
  static constexpr qint64 kPiece = 2097152;

 private:
  bool attached() const;
};

}  // namespace zol
