#pragma once

#include "ui/chrome/QWindow.h"
#include "ui/chrome/SingleWindow.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QEvent;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;

namespace zol {

class Canvas;
class Dontrename;
class Fiber;
class Iconbox;
class NewMenu;
class ListBox;
class PagePanel;
class PrefsLink;
class ProgressWheel;
class Revertlet;
class RtfEditField;
class SpeedTest;
class Swatch;
class TabPanel;
class Switchex;
class UpDownArrows;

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
  // Controls that code reaches, made by the builder from the layout; a name missing from the
  // layout stops the window's making at once.
  Canvas* Panel1 = nullptr;           // the General section
  Canvas* Panel2 = nullptr;           // the Appearance section
  Canvas* Panel3 = nullptr;           // the Initial Setup section
  PagePanel* PrefPanel = nullptr;     // the sections' page panel
  PagePanel* Connections = nullptr;   // the Network section's tabs
  PagePanel* Sectionpanel = nullptr;  // the Sections section's pages
  PagePanel* Booktabs = nullptr;      // the bookmark options' tabs
  PagePanel* pPanel1 = nullptr;       // the Appearance pages
  PagePanel* InitialPanel = nullptr;  // the assistant's pages
  ListBox* ListBox1 = nullptr;        // the Appearance categories
  ListBox* Tablist = nullptr;         // the tab editor
  QLineEdit* Jumper = nullptr;        // the tab editor's name field
  QComboBox* PopupMenu38 = nullptr;   // the Sections pop-up
  PrefsLink* BackButton = nullptr;    // "Return..."
  PrefsLink* BackButton1 = nullptr;
  PrefsLink* PrefsLink3 = nullptr;
  PrefsLink* PrefsLink4 = nullptr;
  PrefsLink* StaticText251 = nullptr;
  QLabel* Oneof = nullptr;              // the assistant's page counter
  Canvas* Canvas19 = nullptr;           // the assistant's Previous
  Canvas* Canvas20 = nullptr;           // the assistant's Next
  Canvas* Canvas22 = nullptr;           // the Sections stepper
  Canvas* Canvas18 = nullptr;  // help on concurrent connections
  Canvas* Canvas23 = nullptr;  // help on retrieval
  Canvas* Canvas24 = nullptr;  // help on retrieval
  std::array<Canvas*, 6> Clicks{};  // the mouse-click icons Canvas1 and Canvas11 to Canvas15
  QPushButton* PushButton1 = nullptr;   // Save
  QPushButton* PushButton6 = nullptr;   // Cancel
  QPushButton* BevelButton1 = nullptr;  // the donation button
  QCheckBox* CheckBox30 = nullptr;      // "Display Favicons"
  QRadioButton* FaviDownload = nullptr;
  QRadioButton* FaviGeneric = nullptr;
  QPushButton* BevelButton4 = nullptr;  // the generic icon's chooser
  Revertlet* Revertlet1 = nullptr;
  QLineEdit* EditField16 = nullptr;  // the main window's title
  Revertlet* Revertlet19 = nullptr;
  QCheckBox* CtrlLiveresize = nullptr;
  QRadioButton* CtrlRemember = nullptr;
  QRadioButton* CtrlForget = nullptr;
  QLineEdit* WinTop = nullptr;
  QLineEdit* WinLeft = nullptr;
  QLineEdit* WinWidth = nullptr;
  QLineEdit* WinHeight = nullptr;
  QPushButton* BevelButton12 = nullptr;  // "Current"
  QSlider* Transparency = nullptr;
  QLabel* TransValue = nullptr;
  Swatch* Swatch1 = nullptr;  // alternate row colour
  Swatch* Swatch2 = nullptr;  // list background
  Swatch* Swatch3 = nullptr;  // list text colour
  Swatch* Swatch4 = nullptr;  // active tab colour
  Swatch* Swatch5 = nullptr;  // inactive tab colour
  Swatch* Swatch6 = nullptr;  // category list background
  QCheckBox* RowDisplay = nullptr;
  QLineEdit* editfield99 = nullptr;  // row height
  UpDownArrows* UpDownArrows13 = nullptr;
  QLineEdit* BookmarkSize = nullptr;  // text size
  UpDownArrows* UpDownArrows10 = nullptr;
  QPushButton* Popunder = nullptr;  // the typeface button
  NewMenu* Fonts = nullptr;         // the typefaces
  Revertlet* Revertlet20 = nullptr;
  Revertlet* Revertlet23 = nullptr;
  Revertlet* Revertlet21 = nullptr;
  Revertlet* Revertlet22 = nullptr;
  QCheckBox* CheckBox28 = nullptr;
  QLineEdit* BConnections = nullptr;
  QLineEdit* EditField17 = nullptr;  // the user agent
  QCheckBox* CheckBox72 = nullptr;  // "Send User Agent"
  QLineEdit* EditField20 = nullptr;  // the redirect limit
  UpDownArrows* UpDownArrows14 = nullptr;
  QCheckBox* CheckBox76 = nullptr;  // "Limit HTTP Redirects"
  QLineEdit* EditField2 = nullptr;  // the data cut-off
  UpDownArrows* UpDownArrows2 = nullptr;
  QLabel* StaticText85 = nullptr;
  QCheckBox* CheckBox94 = nullptr;  // "Data cut-off"
  QLineEdit* Percentage = nullptr;  // the acceleration threshold
  UpDownArrows* UpDownArrows15 = nullptr;
  QCheckBox* CheckBox17 = nullptr;  // the threshold's switch
  Switchex* Switchex1 = nullptr;  // acceleration
  Canvas* Canvas21 = nullptr;
  UpDownArrows* UpDownArrows9 = nullptr;
  QRadioButton* RadioButton25 = nullptr;
  QCheckBox* CheckBox44 = nullptr;  // the cookie policy's switch
  QPushButton* BevelButton24 = nullptr;  // "Customize..."
  QRadioButton* RadioButton31 = nullptr;  // automatic segments
  QRadioButton* RadioButton32 = nullptr;  // fixed segments
  QLabel* StaticText82 = nullptr;
  QSlider* Slider2 = nullptr;
  QLabel* StaticText83 = nullptr;
  QLineEdit* textfield = nullptr;  // the segment count
  UpDownArrows* UpDownArrows16 = nullptr;
  UpDownArrows* UpDownArrows1 = nullptr;
  UpDownArrows* UpDownArrows12 = nullptr;
  QLineEdit* EditField23 = nullptr;  // the download folder
  QPushButton* BevelButton20 = nullptr;  // "Browse"
  Revertlet* Revertlet10 = nullptr;
  Revertlet* Revertlet15 = nullptr;
  Revertlet* Revertlet16 = nullptr;
  Revertlet* Revertlet18 = nullptr;
  Revertlet* Revertlet25 = nullptr;
  Revertlet* Revertlet27 = nullptr;
  Revertlet* Revertlet2 = nullptr;
  Revertlet* Revertlet24 = nullptr;
  Revertlet* Revertlet26 = nullptr;
  Revertlet* Revertlet3 = nullptr;
  Canvas* Canvas7 = nullptr;  // the first gap of "Display or Links"
  Canvas* Canvas8 = nullptr;  // the second gap
  Iconbox* Iconbox1 = nullptr;  // the default link icon
  Iconbox* Iconbox2 = nullptr;  // the link icon outside the window
  ListBox* ListBox2 = nullptr;  // the special icons
  QRadioButton* Automatic = nullptr;
  QRadioButton* Manual = nullptr;
  QSlider* Slider1 = nullptr;  // the connection speed
  QLabel* Speed = nullptr;  // the speed's label
  PrefsLink* PrefsLink2 = nullptr;  // "Test my connection"
  QComboBox* PopupMenu32 = nullptr;  // the speed class
  QComboBox* PopupMenu29 = nullptr;  // the city
  ProgressWheel* Testing = nullptr;  // the speed test's wheel
  RtfEditField* RtfEditField1 = nullptr;  // the About text
  QComboBox* PopupMenu1 = nullptr;  // the browsers
  Revertlet* Revertlet6 = nullptr;
  TabPanel* TabPanel2 = nullptr;  // the General tabs
  QPushButton* BevelButton17 = nullptr;  // "Restore Default Preferences"
  QPushButton* BevelButton19 = nullptr;  // "Master Reset"
  QPushButton* BevelButton7 = nullptr;  // "Import"
  QPushButton* BevelButton6 = nullptr;  // "Prepopulate with Bookmarks"
  QPushButton* PushButton9 = nullptr;   // "Restore Defaults"
  QLabel* Sendkukis = nullptr;  // the cookie policy's word

  Dontrename* MyToolbar = nullptr;

  // Shows the section of a toolbar item, "ToolGeneral" to "ToolAbout": title, toolbar button,
  // page and container places. Any other name changes nothing.
  void Director(const QString& item);
  QString TBItem = QStringLiteral("ToolGeneral");
  // The section "Return..." leads back to.
  QString BackTo;
  // Selects the Appearance category row of that text; the list shows its page.
  void Selection(const QString& row);
  // Shows the window in front of the others, ready for input: a link that opens it from
  // another window brings it forward also when it is open already.
  void ShowInFront();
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

  // The browser's bookmarks file under the home folder.
  static QString BookmarksFile();
  // The top-level collections of a bookmarks file in file order; none when it cannot be read.
  static std::vector<BrowserCollection> ReadCollections(const QString& file);
  // The sixty sample addresses, without scheme, separated by carriage returns.
  static QString SampleList();
  // The folder that must exist for Restore Default Preferences to start the program again.
  static QString RelaunchFolder();

 private:
  // Browser import and sample bookmarks, restore defaults and master reset, cookie policy.
  // Connects the handlers below; run once while the window is built.
  void attachImportResetCookies();
  // Fills the browser list of the import; "Safari" is chosen.
  void PopupMenu1_Open();
  // "Import": reads the browser's bookmarks file and lists its collections in the picker.
  void BevelButton7_Action();
  // "Prepopulate with Bookmarks": the sample list goes into a new category "Sample".
  void BevelButton6_Action();
  // "Restore Defaults": the General section on its "Defaults" tab.
  void PushButton9_Action();
  void Revertlet6_Clicked();
  // Restore Default Preferences and Master Reset: asked first, then the program starts again.
  void BevelButton17_Action();
  void BevelButton19_Action();
  // "Customize...": the cookie-policy sheet over this window.
  void BevelButton24_Action();

  void Event_Open();
  void Event_Activate();
  void Event_Close();
  // Save.
  void PushButton1_Action();
  // Cancel.
  void PushButton6_Action() { Cancel(); }

 public:
  // The stored preferences back into the store and the controls, and the window hidden.
  void Cancel();

  // The donation form's address.
  static QString donationAddress();

  // The initial-setup assistant: its pages, the entry mode and the connection speed test.
  bool Prevdown = false;  // the mouse was pressed on Previous and not yet released
  bool Nextdown = false;  // the same for Next
  int Gauge = 0;          // the speed in Kbit/s of the speed slider's position, set by Curve
  QString TempFile;       // the file of the latest speed test
  zol::SpeedTest* SpeedTest = nullptr;
  // Sets Gauge to the speed of a slider position and returns its label.
  QString Curve(int position);
  // The test picture of a speed class; empty after the "Choose Speed" message.
  QString CheckSpeed(const QString& row);
  // The server of a city; empty after the "Choose City" message.
  QString CheckCity(const QString& row);
  // The end of the speed test: the slider and its label from what the test measured. The
  // slider walks there from a timer, a step each turn of the event loop.
  void SpeedTest_Completed();
  // Whether the slider is still walking to a measured rate.
  bool SliderWalking() const;

  // Takes the panes' event hooks away first, so that no handler runs while the controls go.
  ~Settings() override;

  // The folder chooser: answers the chosen folder, empty when cancelled. Tests replace it.
  using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;
  static FolderChooser& folderChooser();
  Fiber* Finisher = nullptr;  // installs the chosen link icon

 private:
  // The assistant's pages and its speed slider.
  void InitialPanel_Open();
  void Oneof_Open();
  bool Canvas19_MouseDown(int x, int y);
  void Canvas19_MouseUp(int x, int y);
  void Canvas19_Paint(QPainter& g);
  bool Canvas20_MouseDown(int x, int y);
  void Canvas20_MouseUp(int x, int y);
  void Canvas20_Paint(QPainter& g);
  void Automatic_Action();
  void Manual_Action();
  bool Slider1_MouseDown(int x, int y);
  void Slider1_ValueChanged();
  void PrefsLink2_Clicked();
  // Connects the assistant's controls; run once while the window is built.
  void AssistantOpen();
  static bool stepButtonEvent(Settings* window, QWidget* canvas, bool previous, QEvent* event);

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

  // ---- The Appearance, Network, Sections and Favicons panes ----
  // Window page: title revert, live resizing, the fixed frame, transparency.
  void Revertlet19_Clicked();
  void CtrlLiveresize_Action();
  void CtrlRemember_Action();
  void CtrlForget_Action();
  void WinTop_LostFocus();
  void WinLeft_LostFocus();
  void WinWidth_LostFocus();
  void WinHeight_LostFocus();
  void BevelButton12_Action();
  void Transparency_Open();
  bool Transparency_MouseDown(int x, int y);
  void Transparency_ValueChanged();
  // Listbox page: colours, link marks, row height, text size, typeface.
  void Swatch1_Clicked();
  void Swatch2_Clicked();
  void Swatch3_Clicked();
  void Swatch6_Clicked();
  void RowDisplay_Action();
  void editfield99_LostFocus();
  void UpDownArrows13_Down();
  void UpDownArrows13_Up();
  void BookmarkSize_LostFocus();
  void UpDownArrows10_Down();
  void UpDownArrows10_Up();
  bool Popunder_MouseDown(int x, int y);
  void Fonts_Action(NewMenu* menu, int item);
  void Revertlet20_Clicked();
  void Revertlet23_Clicked();
  // Tabs page.
  void Swatch4_Clicked();
  void Swatch5_Clicked();
  void Revertlet21_Clicked();
  void Revertlet22_Clicked();
  void CheckBox28_Action();
  void Tablist_Open();
  // Network and Sections: options that follow their switches, clamps, arrows, reverts.
  void CheckBox72_Action();
  void CheckBox76_Action();
  void CheckBox94_Action();
  void CheckBox17_Action();
  void CheckBox44_Action();
  void Switchex1_Switched(bool on);
  void RadioButton31_Action();
  void RadioButton32_Action();
  void RadioButton25_Action();
  void EditField20_LostFocus();
  void EditField2_LostFocus();
  void Percentage_LostFocus();
  void BConnections_LostFocus();
  void textfield_LostFocus();
  void Revertlet10_Clicked();
  void Revertlet15_Clicked();
  void Revertlet16_Clicked();
  void Revertlet18_Clicked();
  void Revertlet25_Clicked();
  void Revertlet27_Clicked();
  void Revertlet2_Clicked();
  void Revertlet24_Clicked();
  void Revertlet26_Clicked();
  void Revertlet3_Clicked();
  // "Browse": the download folder.
  void BevelButton20_Action();
  // Favicons: display, source, the link icon and its chooser.
  void CheckBox30_Action();
  void FaviDownload_Action();
  void FaviGeneric_Action();
  void Iconbox1_Open();
  void Iconbox2_Open();
  void BevelButton4_Action();
  void Revertlet1_Clicked();
  void ListBox2_Open();
  // Installs the icon of Cache::ChosenIcon() as the link icon; the body of Finisher.
  void Finisher_Run();

  friend struct NetworkSteps;
  // Connects the panes' controls to their handlers and runs their open handlers.
  void attachPanes();
  void attachAppearance();
  void attachNetwork();
  void attachFavicons();
  // Sets the frame fields' enabled state from the radio pair.
  void frameFieldsFollow(bool forget);
  // Clamps one frame field and moves the main window.
  void frameField(QLineEdit* field);
  bool reinstall_ = false;
  // ---- end of the panes ----

  // The speed slider's walk to a measured rate (Kbit/s): up while below it, then down.
  void walkStep();
  QTimer* walk_ = nullptr;
  qint64 walkTo_ = 0;
  bool walkingUp_ = true;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Settings();
  void Layout();
  void CreateControls();
  // Takes the controls that code reaches from the layout into their members.
  void takeControls();
  void SetupBindings();
  void AddMenuHandlers() {}
  void attachHandlers();
  void pictureButtons();
  void pictureButtonReleased(Canvas* canvas);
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
