#pragma once

#include "app/Database.h"
#include "retrieval/Processor.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/UnifiedWindow.h"

#include <QHash>
#include <QImage>

#include <array>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QMimeData;
class QTimer;

namespace zol {

class Curl;
class Fiber;
class MainTB;
class Switchex;
class FaviconSocket;
class DNSLookup;
class DNSLookup1;
class URLParser;
class Undertab;

// The main window: the category list, the bookmark or download list and the status line.
class Main : public UnifiedWindow {
  Q_OBJECT

 public:
  static Main& get();
  static bool exists();
  static void destroy();

  ListBox* Categories = nullptr;
  ListBox* Bookmarks = nullptr;
  Switchex* Dryswitch = nullptr;  // "Auto retrieval"
  QLabel* StaticText12 = nullptr;  // its caption
  QLabel* StatusTXT = nullptr;
  QWidget* Statusbkg = nullptr;
  QLabel* TabLink = nullptr;  // a PrefsLink
  MainTB* MainTB1 = nullptr;  // the toolbar
  QLabel* Speedplay = nullptr;  // the total download speed
  // The admission timer, and the timers that serve the re-look-up and favicon look-up queues.
  QTimer* Submitter = nullptr;
  QTimer* Resub = nullptr;
  QTimer* Favsub = nullptr;
  // Shelves waiting for a new host look-up after a redirect to another host; favicon fetches
  // waiting for a free favicon look-up. New entries go in front, the oldest is served first.
  std::vector<int> Relookups;
  std::vector<FaviconSocket*> Favlookups;
  // Every page look-up made; the nine favicon look-up slots.
  std::vector<DNSLookup1*> Lookups;
  std::array<DNSLookup*, 9> FavLookups{};

  // Admission and host look-ups.
  void Submitter_Action();
  bool Restart(QTimer* timer);
  void LookupPage(int shelf, URLParser& parser);
  void NSLookup_GotAddress(DNSLookup1* lookup, const QString& address, int index, int count);
  void NSLookup_Error(DNSLookup1* lookup);
  void GotIPError(int shelf);
  void Resub_Action();
  void Favsub_Action();
  bool LookupFavi(const QString& host, int shelf);
  void FavLookup_GotAddress(int slot, const QString& address, int index, int count);
  void FavLookup_Error(int slot);
  void GotIP4Favi(const QString& address, int shelf);
  // The download launcher.
  void Download(const QString& url, int shelf);
  // Downloads: every process started in the run, the rows' progress bars by record handle,
  // the accelerated download's row and icon, and the summed speed shown every second.
  std::vector<Curl*> Curls;
  QHash<QString, QImage> Bar;
  QString Boostrow;
  QImage Boosticon;
  bool BoostInUse = false;
  qint32 GrandTotal = 0;
  QTimer* Totalspeed = nullptr;  // made, with the bars' painting, by the first download
  bool Createfile(const QString& target, int shelf);
  bool Folderprob(Curl* download);
  void Downranges(Curl* download);
  void Totalspeed_Action();
  void Cleanup();
  // A click on a toolbar item, told apart by the item's name.
  void MainTB1_Action(QAction* item);
  void PauseAll();
  Undertab* RoundBKG = nullptr;  // the coloured strip under the tabs
  Fiber* Loader = nullptr;

  int Nowcatz = 0;

  void OpenRoutine();
  void CloseRoutine();
  void DisplayTables(int row);
  void DebriefList();
  void Receptacle();
  void ProcessMe(const std::vector<DropItem>& items);
  void Bookmarks_DropObject(const QMimeData* data);
  QImage Favicon(const RecordSet& record);
  void Bookmarks_DoubleClick();
  bool _BookmarksNewCategory_Action();
  static bool _WindowView_Action(const QString& view);
  // "Add Bookmark": the new-entry sheet; "Show Columns…": the column chooser. Both shown
  // within this window without waiting.
  bool _FileNewBookmark_Action();
  bool _ViewOptions_Action();
  QImage FixRecord(const QString& handle);
  void RBScroller(int position);
  // The table name of the selected category, "Table_" + number; empty when none.
  QString selectedTable() const;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Main();
  void CreateControls();
  void Categories_Change();
  void Loader_Run();
  void CreateLookupSlots();
  void CreateInput();
  DNSLookup1* NewPageLookup(int shelf);
  bool admitting_ = false;
  QImage FolderIcon(const QString& view) const;
};

}  // namespace zol
