#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zol {

class Records;

namespace Unfinished {

// What running downloads put on disk is listed in the support folder before it is made, so
// that the next start can take away what a download ended with the program left behind.
//
// The list of one run: the download engine keeps it and hands it to its processes, page viewers
// and pollers, which may still remove their files while the engine ends. The downloads it lists
// are marked ended in the run's records, which it is handed.
class List {
 public:
  explicit List(Records& records) : records_(records) {}
  List(const List&) = delete;
  List& operator=(const List&) = delete;

  // Starts a run: reads the list the last run left in the support folder, removes every file on
  // it, marks every download on it, and every one still waiting in queue, as ended in its record
  // and removes its target file while it is still the one the launcher made; then the list is
  // empty.
  void Recover(const QString& supportFolder);
  // Ends a run: what is still on the list goes as Recover takes it away at the next start, now,
  // so nothing half-done stays behind the program, and downloads still waiting in queue end as
  // well. Every process writing those files has ended.
  void EndRun();

  // Makes a new empty file named prefix + random letters + suffix in folder by exclusive
  // creation, so never a file that is there already; a private one only the user may read.
  // Empty on failure.
  QString NewFile(const QString& folder, const QString& prefix, bool privateFile, const QString& suffix = {});
  // Makes the file a download writes until it is whole, beside its final name: that name, the
  // program's mark and random letters, ending in ".part". Empty on failure.
  QString NewPart(const QString& target);
  // Removes a file that NewFile made, and takes it off the list.
  void Remove(const QString& file);
  // Takes a file off the list that has become something else (the joined file the target).
  void Forget(const QString& file);

  // Lists a download that starts: its record, and its target file as the launcher made it.
  void Started(const QString& table, const QString& handle, const QString& target);
  // Takes an ended download off the list.
  void Ended(const QString& handle);

 private:
  void save() const;
  void removeEntries(const QString& kind, int field, const QString& value);
  // Removes every file listed and marks every download listed as ended, as its record shows.
  void removeListed(const QList<QStringList>& listed);
  // Downloads still waiting in queue never start now: their records show them ended too.
  void endWaiting();

  Records& records_;

  // The list's file in the support folder; empty while no run has recovered one.
  QString path_;
  // One entry a file ("file", path) or a download ("download", table, handle, device, inode,
  // target).
  QList<QStringList> entries_;
};

// A file's identity on its disk; empty when it is no plain file.
QString Identity(const QString& file);

// What the record of a download ended by the program's end shows: curl's code for a transfer
// its program stopped.
extern const char* const kEnded;

}  // namespace Unfinished

}  // namespace zol
