#pragma once

#include <QByteArray>
#include <QImage>

namespace zol::Manager {

// The write-back of a retrieved or finished item into its record and its list row.

// The favicon decoded last, picture and mask.
extern QImage FaviPicture;
extern QImage FaviMask;

// Decodes a favicon answer into FaviPicture and FaviMask, 16 by 16, and notes on the shelf
// whether it gave a picture.
void ExtractIcon(int shelf, const QByteArray& bytes);
// Writes a retrieved shelf back into its record and row; favicon is the favicon answer's body.
void UpdateEntry(int shelf, const QByteArray& favicon);
// UpdateEntry once the event loop has nothing more urgent to do, in the order they came:
// answers already waiting, and the requests they lead to, go first.
void UpdateEntryWhenIdle(int shelf, const QByteArray& favicon);
// Writes the write-backs still waiting now, as the run ends.
void WriteWaitingEntries();
// Drops the write-backs still waiting, for a fresh run.
void DropWaitingEntries();
// Forgets the row pictures and decoded favicons kept for rows to share, for a fresh run.
void ForgetRowPictures();
// How many favicon answers have been decoded in this process.
int FaviconDecodings();

}  // namespace zol::Manager
