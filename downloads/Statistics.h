#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;

namespace zol {

// One download's progress record: size, bytes received over all its parts, speed, time
// left, the row's progress bar and the file's progress icon.
class Statistics {
 public:
  Statistics();  // makes the bar picture

  QString Total;     // the size as text; empty until the first usable progress line
  QString Received;  // Totalreceived as text
  QString Speed;     // Totalspeed as text
  quint64 Bytes = 0; // the size from the first usable line; 0 while unknown
  QStringList ALLSpeed;     // by segment: its latest current-speed field
  int Duration = 0;         // slow gate runs in a row
  QString Master;           // the target file
  QString DownloadIcon;     // the icon file last applied to the target
  QString Output;           // the latest progress text
  QImage Bar;               // 245 by 15, redrawn in place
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

  // Takes one progress line (split at blanks) into the record and shows it in row; the
  // final flag takes nothing from the line (the first process has been cut).
  void Proliferate(const QStringList& fields, int row, bool final, int shelf);
  void UpdateIcon(const QString& file, int percent);
  QImage DrawProgress(int width);
  QString Timewatch();
  void Initialize(const QString& size, int row, int shelf);

  // The progress icon's file name for a percentage.
  static QString IconFor(int percent);

  // Paints a progress bar from (0, 0), barWidth wide: the track, its filled part (filled of
  // the 245 pixels of the bar picture, in proportion) and the text at its own size, cut at
  // the bar's end. The bar picture is this at 245 pixels; a narrower cell gets it at its width.
  static void PaintBar(QPainter& p, int barWidth, int filled, const QString& text);
  // What a bar picture shows, kept in it: its filled pixels and its text.
  static constexpr const char* kFilledKey = "Filled";
  static constexpr const char* kTextKey = "Output";
};

}  // namespace zol
