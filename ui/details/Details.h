#pragma once

#include "ui/chrome/QWindow.h"
#include "ui/chrome/SingleWindow.h"

#include <QImage>
#include <QPointer>
#include <QStringList>

#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QPainter;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace zol {

class Canvas;
class Fiber;
class Iconbox;
class ListBox;
class NewMenu;
class PrefsLink;
class ProgressWheel;
class TabPanel;
class Toolbary;

// The details window: one bookmark record on seven tabs. Its title, address, note and icon
// choice are edited and saved; the domain's whois record and the site's browser cookies are
// shown; Previous and Next step through the main list. One instance for the run, hidden by
// Save and Cancel, never closed by them.
class Details : public SingleWindow<Details, QWindow> {
  Q_OBJECT
  friend SingleWindow;

 public:
  ~Details() override;

  // Loads one record of a category table into the window and shows it, as the main window's
  // loader does; false, with nothing changed, when the table holds no such record.
  static bool LoadMark(const QString& table, const QString& handle);

  // The tools of the mini toolbar, by index - 1.
  QStringList ToolbarText;
  std::vector<QImage> ToolbarIcons;
  std::vector<int> ToolbarAdjust;
  std::vector<bool> ToolbarDown;
  // The record's stored favicon (0) and its mask (1); 0 is null when it has none.
  std::array<QImage, 2> Favicon;

  // Controls that code reaches.
  QLineEdit* BMTitle = nullptr;
  QPlainTextEdit* BMAddress = nullptr;
  QPlainTextEdit* BMNote = nullptr;
  QPlainTextEdit* BMDescription = nullptr;
  QPlainTextEdit* BMServer = nullptr;
  QLineEdit* BMPowered = nullptr;
  QLineEdit* Registered = nullptr;
  ListBox* BMKeywords = nullptr;
  std::array<QLineEdit*, 4> BMIP{};
  QLabel* Date_Created = nullptr;
  QLabel* Date_Modify = nullptr;
  QLabel* Tagcat = nullptr;
  QLabel* Taghand = nullptr;
  TabPanel* TabPanel1 = nullptr;
  Canvas* Canvas12 = nullptr;  // the splitter grip
  QLabel* StaticText16 = nullptr;  // "Keywords:"
  QPlainTextEdit* EditField4 = nullptr;  // the whois text
  ProgressWheel* wait_lookup = nullptr;
  PrefsLink* StaticText211 = nullptr;  // "Lookup now"
  ListBox* ListBox1 = nullptr;  // the cookies
  PrefsLink* StaticText212 = nullptr;  // "Show cookies"
  ProgressWheel* ProgressWheel2 = nullptr;
  QCheckBox* Checkbox1 = nullptr;  // "Automatically"
  QLabel* StaticText68 = nullptr;  // the total line
  NewMenu* CookieMenu = nullptr;
  QRadioButton* UseFavicon = nullptr;
  QRadioButton* UseGeneric = nullptr;
  Iconbox* Iconbox1 = nullptr;
  Canvas* Iconbox2 = nullptr;
  QPushButton* BevelButton2 = nullptr;  // "  Choose Custom Favicon..."
  QPushButton* PushButton1 = nullptr;  // "Save"
  QPushButton* PushButton2 = nullptr;  // "Cancel"
  Fiber* Jell = nullptr;  // the whois look-up
  Fiber* Finisher = nullptr;  // draws the icon the chooser hands over

  // The tool of that index: 0 the hidden template, 1 "Previous", 2 "Next".
  Toolbary* Toolbar(int index) const;

  // The browser cookies of the record's site into the cookie list, and the selected one to the
  // clipboard.
  void GetCookies();
  void CopyCookie();

  // How long a whois look-up may take, in milliseconds.
  static int WhoisLimitMs;
  // The whole output that a whois look-up keeps; the rest is dropped.
  static constexpr qsizetype kWhoisOutputLimit = 1 << 20;
  // The longest record line shown whole.
  static constexpr int kWhoisLineLength = 68;
  // The most record lines shown.
  static constexpr qsizetype kWhoisLineLimit = 10000;
  // The whois text: lines cut to kWhoisLineLength, each followed by a line end.
  static QString WhoisText(const QByteArray& output);

 protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  Details();
  void Event_Open();
  void ClearControls();
  void CreateTools();
  void ToolRelay(int index);
  void Favitrol();

  // The controls' input handlers.
  void PushButton1_Action();
  void PushButton2_Action();
  void StaticText211_Clicked();
  void Jell_Run();
  void StaticText21_Clicked();
  void StaticText21211_Clicked();
  void PrefsLink2_Clicked();
  void BevelButton2_Action();
  void Finisher_Run();
  void StaticText56_Clicked();
  void CookieMenu_Action(int item);
  void ListBox1_CellClick(const QPoint& at);
  // The end of the browser-cookie load, while this window is in front.
  void CookiesLoaded(int count);

  void Event_Resized();
  void Splitter(int left);
  void Toolbary_Paint(Toolbary* tool, QPainter& p);
  void FillKeywords(const QString& keywords, quint64 load);

  // Saves the fields changed since the load; false, after telling the user, when the record
  // could not be written.
  bool SaveShown();

  // What the load put into the saved fields, as the fields showed it.
  QString loadedTitle_;
  QString loadedAddress_;
  QString loadedNote_;
  bool loadedCustom_ = false;
  // Counts the loads: work that lets events run stops when another load has begun.
  quint64 loads_ = 0;
  quint64 cookieFills_ = 0;
  quint64 lookupLoad_ = 0;
  QString lookupDomain_;
  int grab_ = 0;  // where the grip was grabbed
  std::vector<Toolbary*> tools_;

  friend class Toolbary;
};

// A tool of the details window's mini toolbar: its arrow and caption in the normal, pressed
// or disabled look; a release anywhere after a press performs its step.
class Toolbary : public QWidget {
  Q_OBJECT

 public:
  Toolbary(Details* window, int index, QWidget* parent);
  int index() const { return index_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  Details* window_;
  int index_;
};

}  // namespace zol
