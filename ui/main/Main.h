#pragma once

#include "app/Database.h"
#include "app/MainView.h"
#include "retrieval/Processor.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/SingleWindow.h"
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
// One instance; closing it runs the close routine and keeps it. What the engine reaches of
// it (the lists, the status line, the queues) is its MainView.
class Main : public SingleWindow<Main, UnifiedWindow, Closing::Keeps>, public MainView {
  Q_OBJECT
  friend SingleWindow;

 public:
  using SingleWindow::destroy;
  using SingleWindow::exists;
  using SingleWindow::get;

  QWidget& asWidget() override { return *this; }
  // Made: the open routine, then shown.
  void Event_Open();

  QLabel* StaticText12 = nullptr;  // the caption of Dryswitch
  QLabel* TabLink = nullptr;  // a PrefsLink
  MainTB* MainTB1 = nullptr;  // the toolbar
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
  void Download(const QString& url, int shelf) override;
  // Downloads: every process started in the run, and the accelerated download's icon.
  std::vector<Curl*> Curls;
  QImage Boosticon;
  bool Createfile(const QString& target, int shelf);
  bool Folderprob(Curl* download);
  void Downranges(Curl* download) override;
  void Totalspeed_Action();
  void Cleanup();
  // A click on a toolbar item, told apart by the item's name.
  void MainTB1_Action(QAction* item);
  void PauseAll();
  Undertab* RoundBKG = nullptr;  // the coloured strip under the tabs
  Fiber* Loader = nullptr;

  void OpenRoutine();
  void CloseRoutine() override;
  void DisplayTables(int row) override;
  void DebriefList() override;
  void Receptacle() override;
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
  void RBScroller(int position) override;
  QString selectedTable() const override;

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
