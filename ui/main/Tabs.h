#pragma once

#include "app/ActiveView.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace zol::Tabs {

// How a switch lists the records: afresh, or only where the list does not hold them already
// (Main::ListUnlessListed), for a switch that hands the list rows of its own next.
enum class Listing { Afresh, UnlessListed };

// Switches the main window to a view: the tab strip, the per-view texts and places, both
// lists refilled. A name that is neither view changes only the tabs and the lists.
void Swap(const QString& name, Listing listing = Listing::Afresh);

// The action-bar table: one row per label, the labels in the column; the pictures in the column.
void Populate(const QStringList& labels, int column);
void Temp(const std::vector<QImage>& icons, int column);
// Hides or shows the favourites bar's labels (in narrow mode only the first sixteen).
void Defavorite(bool hide);

}  // namespace zol::Tabs
