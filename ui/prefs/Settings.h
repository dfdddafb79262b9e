#pragma once

#include "ui/chrome/QWindow.h"
#include "ui/chrome/SingleWindow.h"

#include <QHash>
#include <QStringList>

#include <vector>

class QAction;
class QPushButton;

namespace zol {

class Canvas;
class Dontrename;
class ListBox;
class PagePanel;
class RtfEditField;

// The preferences window, one instance, created hidden when first asked for: a fixed
// 500 by 350 content area under its section toolbar, where seven sections share the 310-pixel
// section area above the bottom row. Every control is made from the layout table, in order.
class Settings : public SingleWindow<Settings, QWindow, Closing::Keeps> {
  Q_OBJECT
  friend SingleWindow;

 public:
  // Closes the window if it was ever made.
  static void closeWindow();

  // The next activation shows the stored preferences in the controls.
  bool Initial = true;
  // While true the store's live update of one control does nothing.
  bool Releasing = true;

  // The window's controls in the order they were made, enumerated by index from 0.
  int ControlCount() const;
  QWidget* Control(int index) const;
  // The control of that name, nullptr when none.
  QWidget* control(const QString& name) const;
  // The content area under the toolbar, in whose coordinates controls are placed.
  QWidget* content() const { return content_; }
  Dontrename* MyToolbar = nullptr;

  // Shows the section of a toolbar item, "ToolGeneral" to "ToolAbout": title, toolbar button,
  // page and container places. Any other name changes nothing.
  void Director(const QString& item);
  QString TBItem = QStringLiteral("ToolGeneral");
  // The section "Return..." leads back to.
  QString BackTo;
  // Selects the Appearance category row of that text; the list shows its page.
  void Selection(const QString& row);
  // The text of the Appearance category row selected; empty when none.
  QString AppearanceRow;
  // Row text of the Appearance category list to its row.
  QHash<QString, int> UIList;
  // Has no effect.
  void JumpJumper(int row, bool flag);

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

  // Browser import and sample bookmarks, restore defaults and master reset, cookie policy.
  // Connects the handlers below; run once while the window is built.
  void attachImportResetCookies();
  // Fills the browser list of the import; "Safari" is chosen.
  void PopupMenu1_Open();
  // "Import": reads the browser's bookmarks file and lists its collections in the picker.
  void BevelButton7_Action();
  // "Prepopulate with Bookmarks": the sample list goes into a new category "Sample".
  void BevelButton6_Action();
  // The browser's bookmarks file under the home folder.
  static QString BookmarksFile();
  // The top-level collections of a bookmarks file in file order; none when it cannot be read.
  static std::vector<BrowserCollection> ReadCollections(const QString& file);
  // The sixty sample addresses, without scheme, separated by carriage returns.
  static QString SampleList();
  // "Restore Defaults": the General section on its "Defaults" tab.
  void PushButton9_Action();
  void Revertlet6_Clicked();
  // Restore Default Preferences and Master Reset: asked first, then the program starts again.
  void BevelButton17_Action();
  void BevelButton19_Action();
  // The folder that must exist for Restore Default Preferences to start the program again.
  static QString RelaunchFolder();
  // "Customize...": the cookie-policy sheet over this window.
  void BevelButton24_Action();

  void Event_Open();
  void Event_Activate();
  void Event_Close();
  // Save.
  void PushButton1_Action();
  // Cancel.
  void PushButton6_Action() { Cancel(); }
  void Cancel();

  // The donation form's address.
  static QString donationAddress();

  // Handlers, named after control and event.
  void MyToolbar_Action(QAction* item);
  void ListBox1_Open();
  void ListBox1_Change();
  void PopupMenu38_Change();
  void BackButton_Clicked();
  void PrefsLink3_Clicked();
  void StaticText251_Clicked();
  void PrefsLink4_Clicked();
  void BackButton1_Clicked();
  void RtfEditField1_Open();
  void BevelButton1_Action();
  bool Jumper_KeyDown(const QString& key);

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Settings();
  void Layout();
  void CreateControls();
  void SetupBindings();
  void AddMenuHandlers() {}
  void attachHandlers();
  void pictureButtons();
  // A cross-section link: from the section it lies in to another section.
  void crossLink(const QString& from, const QString& to);
  void linkToBookmarkTab(const QString& from, int tab);
  void initialPageChanged();

  QWidget* content_ = nullptr;
  std::vector<QWidget*> controls_;
  QHash<QString, QWidget*> byName_;
  bool activating_ = false;
};

}  // namespace zol
