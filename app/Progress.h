#pragma once

#include <QHash>
#include <QString>

namespace zol {

// What a running download shows in its row, as values: the download engine publishes them, the
// main list paints the row's progress bar and booster and composes its text from them, so that
// it never reaches into the engine.
namespace Progress {

// A whole bar is this many pixels wide; Filled counts in them.
constexpr int kBarWidth = 245;

struct Shown {
  int Filled = 0;     // the received part, in pixels of a whole bar (0 to kBarWidth)
  QString Received;   // the bytes received, as text
  QString Total;      // the size, as text
  QString Speed;      // bytes per second, as text
  QString Remaining;  // the time-left text

  bool operator==(const Shown&) const = default;
};

// What the list shows of downloads for one run; the run holds it and ends it. The calls below
// reach the run's.
class Shows {
 public:
  QHash<QString, Shown>& Bar() { return byHandle_; }
  QString& Boostrow() { return boosted_; }
  bool& HoldsDownloads() { return downloads_; }

 private:
  QHash<QString, Shown> byHandle_;
  QString boosted_;
  bool downloads_ = false;
};

// The bar dictionary: each running download's progress by its record handle. An entry comes
// with the download's first progress in the "Downloads" view and goes when it is cleaned up, or
// with the run.
QHash<QString, Shown>& Bar();

// The record handle of the accelerated download: the list draws the booster in its row. Empty
// while no download is accelerated.
QString& Boostrow();

// Whether the run holds a download process, running or ended: bars and the booster are drawn
// only then, whatever the bar dictionary holds.
bool& HoldsDownloads();

}  // namespace Progress

}  // namespace zol
