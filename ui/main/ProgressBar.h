#pragma once

#include "app/Progress.h"

#include <QImage>
#include <QString>

class QPainter;

namespace zol::ProgressBar {

// The bar's text: "received of total (speed/sec) — time left".
QString Text(const Progress::Shown& shown);

// Paints a bar from (0, 0), barWidth wide: the track, its filled part (filled of the
// Progress::kBarWidth pixels of a whole bar, in proportion) and the text at its own size, cut
// at the bar's end.
void Paint(QPainter& p, int barWidth, int filled, const QString& text);

// A whole bar's picture, 245 by 15, transparent around the bar.
QImage Picture(const Progress::Shown& shown);

// A download's bar at x 4, y 1 of its Status cell: whole where it fits, else as wide as the
// cell leaves room for, its text at its own size and cut where the bar ends.
void Draw(QPainter& g, const Progress::Shown& shown, int room);

}  // namespace zol::ProgressBar
