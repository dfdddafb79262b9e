#pragma once

#include "app/Progress.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zol {

struct Item;

// One download's progress record: size, bytes received over all its parts, speed, time
// left, what the row's progress bar shows and the file's progress icon.
class Statistics {
 public:
  QString Total;     // the size as text; empty until the first usable progress line
  QString Received;  // Totalreceived as text
  QString Speed;     // Totalspeed as text
  quint64 Bytes = 0; // the size from the first usable line; 0 while unknown
  QStringList ALLSpeed;     // by segment: its latest current-speed field
  int Duration = 0;         // slow gate runs in a row
  QString Master;           // the file being written, which takes the final name once whole
  QString DownloadIcon;     // the icon file last applied to the target
  QString Remaining;        // the time-left text
  qint32 Totalspeed = 1;    // bytes per second, segments included, averaged with the last
  QStringList ALLReceived;  // by segment: its latest received field
  quint64 Totalreceived = 0;
  bool Responsible = false; // the first process's own lines drive the record
  qint32 Average = 0;       // the time left shown last
  qint32 Seconds = 0;       // the time left
  qint32 Prevtotalspeed = 0;
  std::vector<int> Numbers; // segments still running
  quint64 Downloaded = 0;   // bytes of the parts that have finished
  QString Stringsize;       // the size exactly as the first usable line printed it
  qint32 Maxspeed = 0;      // bytes per second

  // Takes one progress line (split at blanks) into the record and shows it in row, its bar
  // among what the list shows of downloads (shows); the final flag takes nothing from the line
  // (the first process has been cut). True when the line gave the download its size: the summed
  // speed is counted from then on. The item is the download's own, nullptr when it has none any
  // more.
  bool Proliferate(const QStringList& fields, int row, bool final, Item* item, ProgressShows& shows);
  void UpdateIcon(const QString& file, int percent);
  // What the row's bar shows now, with width of its 245 pixels filled.
  ProgressShows::Shown DrawProgress(int width) const;
  QString Timewatch();
  void Initialize(const QString& size, int row, Item* item);

  // The progress icon's file name for a percentage.
  static QString IconFor(int percent);
};

}  // namespace zol
