/*
 * Turns curl's meter lines, one at a time, into the speed, byte count, time left, icon and bar of
 * a download. Proliferate is the entry: it sets the size through Initialize while none is known,
 * adds what the extra segments report, then calls UpdateIcon and Timewatch. Timewatch works from
 * the totals set just before it, so that order has to stay. Prevtotalspeed and Average carry over
 * from line to line and smooth the speed and the estimate.
 */
#include "downloads/Statistics.h"

#include "app/ActiveView.h"
#include "app/Additions.h"
#include "app/App.h"
#include "app/Items.h"
#include "app/MainView.h"
#include "app/RowStore.h"
#include "downloads/CurlSetup.h"
#include "platform/Paths.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zol {

namespace {

// A quotient as a whole number with the fraction dropped; `fallback` when it has none.
qint64 whole(double value, qint64 fallback = 0) {
  // Division by zero gives infinity or NaN, and both end here. The bound lies just under the
  // qint64 limit of about 9.22e18, past which the cast is undefined.
  if (!std::isfinite(value) || std::fabs(value) > 9.0e18) return fallback;
  return static_cast<qint64>(value);
}

qint32 clamp32(qint64 value) {
  return static_cast<qint32>(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                                std::numeric_limits<qint32>::max()));
}

}  // namespace

bool Statistics::Proliferate(const QStringList& fields, int row, bool final, Item* item, ProgressShows& shows) {
  // Columns count from 0: 1 is the full size, 3 the bytes received, 11 the current speed. The
  // final call needs no line once the size is known.
  if (!final && (fields.size() < 12 || fields.at(11) == "0")) return false;
  bool sized = false;
  if (Bytes == 0) {
    // A cut download always knows its size: the split needs it.
    if (fields.size() < 2) return false;
    Initialize(fields.at(1), row, item);
    sized = true;
  }
  qint64 speed = 0;
  if (!final) {
    speed = static_cast<qint32>(static_cast<quint32>(Additions::Deformat(fields.at(11))));
    Totalreceived = Additions::Deformat(fields.at(3)) + Downloaded;
  } else {
    Totalreceived = Downloaded;
  }
  for (const int n : Numbers) {
    speed += static_cast<qint64>(Additions::Deformat(ALLSpeed.value(n)));
    Totalreceived += Additions::Deformat(ALLReceived.value(n));
  }
  // Half the new speed and half the previous result: 300000 after 100000 gives 200000, and 300000
  // again gives 250000.
  Totalspeed = clamp32(whole((static_cast<double>(clamp32(speed)) + Prevtotalspeed) / 2.0));
  Speed = Additions::Enformat(static_cast<quint64>(qMax<qint32>(0, Totalspeed)));
  Received = Additions::Enformat(Totalreceived);
  const int percent = Bytes == 0 ? 0 : static_cast<int>(whole(100.0 / static_cast<double>(Bytes) *
                                                                static_cast<double>(Totalreceived)));
  UpdateIcon(Master, percent);
  Remaining = Timewatch();
  Prevtotalspeed = Totalspeed;
  if (row == -1 || !Tabs::isDownloads(Tabs::Active()) || !MainView::exists()) return sized;
  const qint64 filled = Bytes == 0 ? 0
                                   : whole(static_cast<double>(ProgressShows::kBarWidth) / static_cast<double>(Bytes) *
                                           static_cast<double>(Totalreceived));
  const int width = static_cast<int>(std::clamp<qint64>(filled, 0, ProgressShows::kBarWidth));
  if (item) shows.ShowBar(item->Handle, DrawProgress(width));
  MainView::get().Bookmarks->redraw(row, 1);
  return sized;
}

void Statistics::Initialize(const QString& size, int row, Item* item) {
  Bytes = Additions::Deformat(size);
  Total = Additions::Enformat(Bytes);
  if (MainView::exists() && row >= 0) MainView::get().Bookmarks->setCell(row, 1, QString());
  Stringsize = size;
  if (item) item->Status = "5 - Downloading";
}

ProgressShows::Shown Statistics::DrawProgress(int width) const {
  return {.Filled = width, .Received = Received, .Total = Total, .Speed = Speed, .Remaining = Remaining};
}

QString Statistics::Timewatch() {
  const bool calculating = Average == 0 && Totalreceived == 0;
  const quint64 left = Bytes - Totalreceived;  // wraps like the unsigned difference it is
  const qint64 plain = whole(static_cast<double>(left) / static_cast<double>(Totalspeed), -1);
  // No finite estimate (no speed, or more received than the size): keep calculating.
  if (plain < 0 || plain > std::numeric_limits<qint32>::max()) {
    Seconds = std::numeric_limits<qint32>::max();
    // With Average this high, a next estimate of 100 seconds is taken as it is, since Average is
    // not below 200.
    Average = Seconds;
    return "calculating time...";
  }
  qint64 seconds = plain;
  // The old average weighs three to one: from 100, a new 60 gives (60 + 300) / 4 = 90. An average
  // of at least twice the new value is dropped: from 200, a 60 is taken at once.
  if (Average < 2 * seconds) seconds = whole((static_cast<double>(seconds) + 3.0 * Average) / 4.0);
  Seconds = static_cast<qint32>(seconds);
  Average = Seconds;
  if (calculating) return "calculating time...";
  if (Seconds >= 86400) return QString::number(Seconds / 86400) + " day(s) remaining";
  if (Seconds >= 3600) return QString::number(Seconds / 3600) + " hour(s) remaining";
  if (Seconds >= 60) return QString::number(Seconds / 60) + " min(s) remaining";
  return QString::number(Seconds) + " sec(s) remaining";
}

QString Statistics::IconFor(int percent) {
  // Tested from the top down, so the order matters: 92 gives Download-8.icns, 93 and above
  // Download-9.icns, 0 or less Download.icns.
  if (percent > 92) return "Download-9.icns";
  if (percent >= 86) return "Download-8.icns";
  if (percent >= 76) return "Download-7.icns";
  if (percent >= 66) return "Download-6.icns";
  if (percent >= 56) return "Download-5.icns";
  if (percent >= 46) return "Download-4.icns";
  if (percent >= 36) return "Download-3.icns";
  if (percent >= 23) return "Download-2.icns";
  if (percent >= 11) return "Download-1.icns";
  if (percent >= 1) return "Download-0.icns";
  return "Download.icns";
}

void Statistics::UpdateIcon(const QString& file, int percent) {
  // Every progress line comes here: the folders are looked in only when the icon changes.
  const QString wanted = IconFor(percent);
  // DownloadIcon holds the path from the last change, so its file name tells which icon is in
  // place: 12 and 20 percent both want Download-1.icns, and the second returns here.
  if (!DownloadIcon.isEmpty() && QFileInfo(DownloadIcon).fileName().compare(wanted, Qt::CaseInsensitive) == 0) return;
  const QString folder = platform::childIgnoringCase(App::get().Resources, "Download Icons");
  DownloadIcon = platform::childIgnoringCase(folder, wanted);
  const QString name = QFileInfo(DownloadIcon).fileName();
  // Only an icon the Resources folder holds is named on the file.
  if (QFileInfo(DownloadIcon).isFile()) Downloads::SetProgressIcon(file, name);
}

}  // namespace zol
