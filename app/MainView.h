#pragma once

#include <QString>

namespace zol {

class RowStore;

// What the engine (write-back, intake, sockets, downloads, statistics, deletion, the
// preference store) reaches of the main window: its two lists, their rows and pictures, and
// the status line. The engines' own timers, queues and processes are the run's (EngineRun),
// not the window's. The main window implements it and registers itself when it is made, as
// menu handlers are registered; the engine never sees the window's own class.
class MainView {
 public:
  // How the window is made, asked for and deleted; the window hands these over when it is
  // made, so that a later get() makes a new one.
  struct Hooks {
    MainView& (*get)() = nullptr;
    bool (*exists)() = nullptr;
    void (*destroy)() = nullptr;
  };
  static void Register(const Hooks& hooks);

  // The one main window, made when there is none.
  static MainView& get();
  static bool exists();
  static void destroy();

  // The rows of the category list and of the bookmark or download list.
  RowStore* Categories = nullptr;
  RowStore* Bookmarks = nullptr;
  // The row of Categories whose records Bookmarks shows.
  int Nowcatz = 0;
  // Whether the "Auto retrieval" switch is on.
  virtual bool AutoRetrieval() const = 0;

  // The status line: "Retrieved x of y" on its background, and the total download speed.
  virtual void SetStatusText(const QString& text) = 0;
  virtual void SetStatusShown(bool shown) = 0;
  virtual void SetSpeedShown(bool shown) = 0;
  virtual void SetSpeedText(const QString& text) = 0;


  // Fills Categories with the active view's categories and selects a row.
  virtual void DisplayTables(int row) = 0;
  // Fills Bookmarks with the records of the selected category.
  virtual void DebriefList() = 0;
  // Builds the tab strip for the active view again, in the stored tab colours.
  virtual void Createtabs() = 0;
  // Scrolls Bookmarks to a position, -1 keeping the present one, and repaints it.
  virtual void RBScroller(int position) = 0;
  // Takes in what the clipboard holds.
  virtual void Receptacle() = 0;
  virtual void CloseRoutine() = 0;
  // The table name of the selected category, "Table_" + number; empty when none.
  virtual QString selectedTable() const = 0;

 protected:
  MainView() = default;
  ~MainView() = default;
  MainView(const MainView&) = delete;
  MainView& operator=(const MainView&) = delete;
};

}  // namespace zol
