#pragma once

class QString;

namespace zol {

class Curl;
class DownloadEngine;

// The download launcher, the split of a slow download into segments, the pause list and the
// clean-up of finished records. The processes are kept by the run's download engine and live as
// long as it.
namespace Launcher {

// Prepares the target file and starts the download of a shelf in engine; a file-host page goes
// to the link resolution first.
void Download(DownloadEngine& engine, const QString& url, int shelf);
// Asks first when the target exists or a running download of engine is to end under its name;
// false when the user declined. The file itself is made by the download, under a name of its own.
bool Createfile(DownloadEngine& engine, const QString& target, int shelf);
// The download folder is missing: the item is dropped and the user told.
bool Folderprob(Curl* download);
// Starts an accelerated download's extra parts.
void Downranges(Curl* download);
// Writes the running downloads (address, bytes received, record handle) into "pause.data" in
// the support folder; refused while acceleration is on. It stops nothing.
void PauseAll(const DownloadEngine& engine);
// Deletes the finished records of the selected category from engine's records and refills the
// list; in the Downloads view a record of one of the run's items, still under way, stays.
void Cleanup(DownloadEngine& engine);
// The program ends: every download under way and every file-host page fetch stops, and what
// they put on disk goes, as the next start would take it away; the records show them ended.
void EndWithProgram(DownloadEngine& engine);

}  // namespace Launcher

}  // namespace zol
