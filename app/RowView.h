#pragma once

#include "app/MainView.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>

namespace zol {

class RowStore;

// What the main view does to its rows, the same with a window or without one.
namespace RowView {

// The folder picture of a category row of that view ("Bookmarks" or "Downloads").
QImage FolderIcon(const QString& view);
// Empties `categories` and fills it with the active view's categories; false when they could
// not be read (reported).
bool FillCategories(RowStore& categories);
// Empties `bookmarks` and fills it with the records of a category table, one slice of rows at a
// time, each slice's rows joining the list once read; `between` runs after each slice and ends
// the fill when it returns false. A fill started meanwhile (by `between`) ends this one.
void FillRecords(RowStore& bookmarks, const QString& table, bool pictureWhenDrawn,
                 const std::function<bool()>& between);
// The table name of the selected category row; empty when none is selected.
QString SelectedTable(const RowStore& categories);

}  // namespace RowView

// The main view of a run without windows (the engines' tests): the two row stores, the
// selection kept as the window keeps it, and the status line as values. Use() registers it.
class HeadlessView : public QObject, public MainView {
 public:
  // Makes this the main view of the run: MainView::get() then makes one.
  static void Use();
  static HeadlessView& get();
  static bool exists();
  static void destroy();


  // The "Auto retrieval" switch, read from the stored preference when made.
  bool Auto = false;
  bool AutoRetrieval() const override { return Auto; }

  QString StatusText;
  bool StatusShown = false;
  bool SpeedShown = false;
  QString SpeedText;
  void SetStatusText(const QString& text) override { StatusText = text; }
  void SetStatusShown(bool shown) override { StatusShown = shown; }
  void SetSpeedShown(bool shown) override { SpeedShown = shown; }
  void SetSpeedText(const QString& text) override { SpeedText = text; }

  void DisplayTables(int row) override;
  void DebriefList() override;
  // No tab strip, no scrolling, no clipboard without a window.
  void Createtabs() override {}
  void RBScroller(int) override {}
  void Receptacle() override {}
  void CloseRoutine() override;
  QString selectedTable() const override;

 private:
  HeadlessView();
  ~HeadlessView() override = default;
  void categoryChanged();
};

}  // namespace zol
