#pragma once

#include "ui/chrome/ListBox.h"
#include "ui/chrome/UnifiedWindow.h"

#include <QImage>

class QCheckBox;
class QLabel;

namespace zol {

class Fiber;

// The main window: the category list, the bookmark or download list and the status line.
class Main : public UnifiedWindow {
  Q_OBJECT

 public:
  static Main& get();
  static bool exists();
  static void destroy();

  ListBox* Categories = nullptr;
  ListBox* Bookmarks = nullptr;
  QCheckBox* Dryswitch = nullptr;  // "Auto retrieval"
  QLabel* StatusTXT = nullptr;
  QWidget* Statusbkg = nullptr;
  QLabel* TabLink = nullptr;
  Fiber* Loader = nullptr;

  int Nowcatz = 0;

  void OpenRoutine();
  void CloseRoutine();
  void DisplayTables(int row);
  void DebriefList();
  void Receptacle();
  void RBScroller(int position);
  // The table name of the selected category, "Table_" + number; empty when none.
  QString selectedTable() const;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  Main();
  void CreateControls();
  void Categories_Change();
  void Loader_Run();
  QImage FolderIcon(const QString& view) const;
};

}  // namespace zol
