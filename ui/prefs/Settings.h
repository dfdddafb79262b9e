#pragma once

#include "ui/chrome/QWindow.h"

#include <QStringList>

#include <vector>

class QPushButton;

namespace zol {

// The preferences window, one instance, created hidden when first asked for. It holds the
// controls that the preference store binds, by their names and classes, with the window's
// activation, Save and Cancel as far as they reach the store.
class Settings : public QWindow {
  Q_OBJECT

 public:
  static Settings& get();
  static bool exists();
  // Closes the window if it was ever made.
  static void closeWindow();
  static void destroy();

  // The next activation shows the stored preferences in the controls.
  bool Initial = true;
  // While true the store's live update of one control does nothing.
  bool Releasing = true;

  // The window's controls, enumerated by index from 0: every named widget in it.
  int ControlCount() const;
  QWidget* Control(int index) const;
  // The control of that name, nullptr when none.
  QWidget* control(const QString& name) const;

  // Shows the section of a toolbar item, "ToolGeneral" to "ToolAbout": the window takes its
  // title and remembers the item in TBItem. Any other name changes nothing.
  void Director(const QString& item);
  QString TBItem = QStringLiteral("ToolGeneral");
  // The appearance section's page by its row: "Window", "Tabs", "Listbox", "Favicons",
  // "Titles", "Sounds", "Errors" or "Themes"; any other text selects none.
  void Selection(const QString& row);
  QString AppearanceRow;

  // A top-level collection of the browser's bookmarks: its title and, when it has children,
  // their addresses in file order.
  struct BrowserCollection {
    QString Title;
    bool HasChildren = false;
    QStringList URLStrings;
  };
  // The collections listed in the picker, entry i for its row i.
  std::vector<BrowserCollection> Collection;
  // Lists the collections in the picker, one ticked row each, and shows it within this window.
  void ListCollections(std::vector<BrowserCollection> collections);
  // Takes in the addresses of the ticked collections: a category "Safari" in the "Bookmarks"
  // view receives them. Called by the picker while its ticks are still there.
  void Import();

  void Event_Activate();
  void Event_Close();
  // Save.
  void PushButton1_Action();
  // Cancel.
  void PushButton6_Action() { Cancel(); }
  void Cancel();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  Settings();
  void CreateControls();

  bool activating_ = false;
};

}  // namespace zol
