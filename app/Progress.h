#pragma once

#include <QHash>
#include <QString>

namespace zol {

// What the list shows of downloads for one run, as values: the download engine it is handed to
// sets them, the main list paints each running download's bar and booster and composes its text
// from them, so that it never reaches into the engine. The run holds it and ends it.
class ProgressShows {
 public:
  // A whole bar is this many pixels wide; Filled counts in them.
  static constexpr int kBarWidth = 245;

  // What a running download shows in its row.
  struct Shown {
    int Filled = 0;     // the received part, in pixels of a whole bar (0 to kBarWidth)
    QString Received;   // the bytes received, as text
    QString Total;      // the size, as text
    QString Speed;      // bytes per second, as text
    QString Remaining;  // the time-left text

    bool operator==(const Shown&) const = default;
  };

  // The bar dictionary: each running download's progress by its record handle. An entry comes
  // with the download's first progress in the "Downloads" view and goes when it is cleaned up,
  // or with the run.
  const QHash<QString, Shown>& Bar() const { return byHandle_; }
  void ShowBar(const QString& handle, const Shown& shown) { byHandle_.insert(handle, shown); }
  void RemoveBar(const QString& handle) { byHandle_.remove(handle); }

  // The record handle of the accelerated download: the list draws the booster in its row. Empty
  // while no download is accelerated.
  const QString& Boostrow() const { return boosted_; }
  void SetBoostrow(const QString& handle) { boosted_ = handle; }

  // Whether the run holds a download process, running or ended: bars and the booster are drawn
  // only then, whatever the bar dictionary holds.
  bool HoldsDownloads() const { return downloads_; }
  void SetHoldsDownloads(bool held) { downloads_ = held; }

 private:
  QHash<QString, Shown> byHandle_;
  QString boosted_;
  bool downloads_ = false;
};

// The windows' way to what the run shows of downloads: each call asks the run (one place, in
// app/Progress.cpp); the download engine sets the values it was handed.
namespace Progress {

using Shown = ProgressShows::Shown;
constexpr int kBarWidth = ProgressShows::kBarWidth;

const QHash<QString, Shown>& Bar();
const QString& Boostrow();
bool HoldsDownloads();

}  // namespace Progress

}  // namespace zol
