#pragma once

#include <QByteArray>

namespace zol::Manager {

// The write-back of a retrieved or finished item into its record and its list row, done by the
// run's records (app/Records.h). What it keeps (the favicon decoded last, the decoded answers
// and row pictures kept for rows to share, the write-backs waiting) is theirs and goes with them.

// Decodes a favicon answer into the run's favicon picture and mask, 16 by 16, and notes on the
// shelf whether it gave a picture.
void ExtractIcon(int shelf, const QByteArray& bytes);
// Writes a retrieved shelf back into its record and row, and lets its item go; favicon is the
// favicon answer's body. A page whose record was written when it was read gets only the icon.
void UpdateEntry(int shelf, const QByteArray& favicon);
// UpdateEntry once the event loop has nothing more urgent to do, in the order they came:
// answers already waiting, and the requests they lead to, go first.
void UpdateEntryWhenIdle(int shelf, const QByteArray& favicon);
// Writes the write-backs still waiting now, as the run ends.
void WriteWaitingEntries();
// How many favicon answers have been decoded in this run.
int FaviconDecodings();

}  // namespace zol::Manager
