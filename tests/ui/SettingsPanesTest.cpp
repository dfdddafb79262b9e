// The preferences window's panes: Appearance acting on the main window as it is edited and
// Cancel undoing it; the Network and Sections fields' clamps, arrows, reverts and dependent
// options; the download folder; the favicon options and the link icon.

#include "app/Additions.h"
#include "app/App.h"
#include "app/Dataflow.h"
#include "app/Objects.h"
#include "app/PictureBytes.h"
#include "platform/Fiber.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/support/Modal.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/SettingsControls.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/Iconbox.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/Revertlet.h"
#include "ui/chrome/Swatch.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Undertab.h"
#include "ui/chrome/UpDownArrows.h"
#include "ui/chrome/WindowFront.h"
#include "ui/details/Showcase.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/CacheBinding.h"
#include "ui/prefs/Settings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zol;
using test::ctrl;
using test::S;
using test::spinUntil;

namespace {

QString text(const char* name) { return ctrl<QLineEdit>(name)->text(); }

// The field loses the keyboard focus through the window: the user tabs away.
void tabAway(const char* name) {
  EXPECT_TRUE(ctrl(name)->hasFocus()) << name;
  test::input::keyToFocus(Qt::Key_Tab);
}

// A field's text replaced by typing, with its section and page brought into view first.
void typeShown(const char* name, const QString& text) {
  test::reveal(name);
  EXPECT_TRUE(ctrl(name)->isEnabled()) << name << " takes no typing while disabled";
  test::typeInto(name, text);
}

// A number typed into a field, which is then left with Tab.
void typeAndLeave(const char* name, const QString& text) {
  typeShown(name, text);
  tabAway(name);
}

// A check box or button clicked where it stands, its section and page brought into view first.
void clickShown(const char* name) {
  test::reveal(name);
  test::clickOn(name);
}

// A check box or radio button clicked when it is not in the state wanted.
void setShown(const char* name, bool on) {
  test::reveal(name);
  if (ctrl<QAbstractButton>(name)->isChecked() != on) test::clickOn(name);
  EXPECT_EQ(ctrl<QAbstractButton>(name)->isChecked(), on) << name;
}

// A revert arrow pressed and released where it stands.
void releaseShown(const char* revertlet) {
  test::reveal(revertlet);
  QWidget* r = ctrl(revertlet);
  test::input::press(r, QPoint(7, 7));
  test::input::release(r, QPoint(7, 7));
}

// A click on the upper or lower half of a field's arrows, where they stand.
void stepShown(const char* arrows, bool up) {
  test::reveal(arrows);
  QWidget* a = ctrl(arrows);
  test::input::click(a, QPoint(a->width() / 2, up ? a->height() / 4 : a->height() * 3 / 4));
}

// A colour chosen on a swatch as a user does: a click on it opens "Select a color", where the
// colour is set and OK pressed.
void choose(const char* swatch, QColor colour) {
  test::reveal(swatch);
  bool answered = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    if (answered || !dialog || !dialog->isVisible()) return;
    answered = true;
    dialog->setCurrentColor(colour);
    test::input::click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
  });
  poll.start(5);
  test::clickOn(swatch);
  EXPECT_TRUE(spinUntil([&] { return answered && !qobject_cast<QColorDialog*>(QApplication::activeModalWidget()); }))
      << swatch;
  // The window manager gives the keyboard back to the window under the closed dialog.
  test::input::activateAsWindowManager(&S());
}

// A pixel of a row of the main list, to the right of its icon and text.
QColor listPixel(int row) {
  ListBox* list = Main::get().BookmarkList;
  const QRect r = list->rowRect(row);
  const QImage shot = list->viewport()->grab().toImage();
  return shot.pixelColor(r.left() + list->columnWidth(0) - 8, r.center().y());
}

// Pictures compared by what they show.
bool same(const QImage& a, const QImage& b) {
  return a.convertToFormat(QImage::Format_ARGB32_Premultiplied) == b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage solid(QColor colour, int transparentColumns = 0) {
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(colour);
  for (int x = 0; x < transparentColumns; ++x) {
    for (int y = 0; y < 16; ++y) icon.setPixel(x, y, qRgba(0, 0, 0, 0));
  }
  return icon;
}

// A started program with two bookmarks in one category; its preferences window is shown
// and active, so that the panes act live.
class Panes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(test::loaderDone());
    Tabs::Swap("Bookmarks");
    ASSERT_TRUE(Dataflow::AddTable("Reading", "Bookmarks"));
    for (const char* values : {"('h1', 'One', 'http://one.example/', 0, 1)", "('h2', 'Two', 'http://two.example/', 0, 1)"}) {
      ASSERT_TRUE(Dataflow::MaxDB()->execute(
          QString("INSERT INTO Table_1 (fHandle, fTitle, fAddress, fCustomIcon, fProcessed) VALUES ") + values));
    }
    Main::get().DebriefList();
    ASSERT_EQ(Main::get().BookmarkList->rowCount(), 2);
    Settings::destroy();
    Dataflow::SetModifyflag(false);
    Cache::ChosenIcon() = {};
  }
  void TearDown() override {
    Settings::folderChooser() = savedChooser_;
    NewMenu::popUp() = savedPopUp_;
    EXPECT_EQ(answers_.count(), 0) << answers_.texts().join(" | ").toStdString();
  }
  // Shows the window and waits for its activation, which shows the stored values.
  void open() {
    S().show();
    S().activateWindow();
    const auto active = [] { return !S().Releasing && Manager::WindowFront == "Settings"; };
    // The offscreen platform does not always activate a window shown again.
    if (!spinUntil(active, 1000)) test::bringToFront();
    ASSERT_TRUE(active());
  }
  QString stored(const QString& key) { return test::valueIn(test::readPairs(test::prefsPath()), key); }

  test::ModalAnswerer answers_;
  test::PrefsProgram program_;
  Settings::FolderChooser savedChooser_ = Settings::folderChooser();
  NewMenu::PopUp savedPopUp_ = NewMenu::popUp();
};

}  // namespace

TEST_F(Panes, NumberFieldsAreBroughtIntoTheirRangeWhenTheyLoseTheFocus) {
  open();
  const struct {
    const char* field;
    const char* typed;
    const char* left;
  } cases[] = {
      {"EditField20", "abc", "1"},  {"EditField20", "0", "1"},     {"EditField20", "30", "25"},
      {"EditField20", "12", "12"},  {"EditField20", "25", "25"},   {"Percentage", "5", "10"},
      {"Percentage", "99", "95"},   {"Percentage", "10", "10"},    {"EditField2", "2000", "1024"},
      {"EditField2", "", "1"},      {"textfield", "16", "15"},     {"EditField2", "2.5", "2.5"},
      {"EditField2", "007", "007"}, {"BConnections", "51", "50"}, {"BookmarkSize", "40", "32"},
      {"BookmarkSize", "8", "9"},   {"BookmarkSize", "none", "9"}, {"BookmarkSize", "32", "32"},
      {"editfield99", "40", "32"},  {"editfield99", "-3", "9"},    {"editfield99", "20", "20"},
  };
  for (const auto& c : cases) {
    typeShown(c.field, c.typed);
    tabAway(c.field);
    EXPECT_EQ(text(c.field), c.left) << c.field << " " << c.typed;
  }
  // The Appearance fields act on the list as they are clamped; the others wait for Save.
  EXPECT_EQ(Main::get().BookmarkList->DefaultRowHeight(), 20);
  EXPECT_EQ(Main::get().BookmarkList->TextSize(), 32);
  EXPECT_EQ(Cache::GetText("QVMaximumRedirects"), "10");
}

// Every way of saving brings each number field into its range before anything is stored:
// Return saves with the keyboard still in the field, a click on Save takes it away first, and
// Command-Q quits with a change the main list already shows. The field then shows what is stored.
TEST_F(Panes, EveryWayOfSavingStoresTheNumberOfAFieldWithinItsRange) {
  enum class Way { Return, Click, CommandQ };
  const struct {
    const char* field;
    const char* key;
    const char* typed;
    Way way;
    const char* stored;
  } cases[] = {
      {"textfield", "QVBoosterSegments", "99", Way::Return, "15"},
      {"Percentage", "QVAccelerationTreshold%", "5", Way::Return, "10"},
      {"editfield99", "QVMainListDefaultRowHeight", "500", Way::Return, "32"},
      {"BConnections", "QVMaxBookmarkConnections", "64", Way::Click, "50"},
      {"BookmarkSize", "QVMainListTextSize", "40", Way::Click, "32"},
      // Last: the program ends.
      {"editfield99", "QVMainListDefaultRowHeight", "500", Way::CommandQ, "32"},
  };
  for (const auto& c : cases) {
    if (!S().isVisible()) open();
    typeShown(c.field, c.typed);
    ASSERT_TRUE(ctrl(c.field)->hasFocus()) << c.field;
    switch (c.way) {
      case Way::Return:
        test::input::keyToFocus(Qt::Key_Return);
        break;
      case Way::Click:
        test::reveal("PushButton1");
        test::clickOn("PushButton1");
        break;
      case Way::CommandQ:
        test::input::keyToFocus(Qt::Key_Q, Qt::ControlModifier);
        ASSERT_TRUE(spinUntil([] { return Main::QuitDone(); }));
        EXPECT_EQ(stored(c.key), c.stored) << c.field << " " << c.typed;
        continue;
    }
    ASSERT_TRUE(spinUntil([] { return !S().isVisible(); })) << c.field;
    EXPECT_EQ(stored(c.key), c.stored) << c.field << " " << c.typed;
    EXPECT_EQ(text(c.field), c.stored) << c.field << " " << c.typed;
  }
}

TEST_F(Panes, ArrowsStepTowardsTheirOwnBoundOnlyAndSelectTheNumber) {
  open();
  const struct {
    const char* arrows;
    const char* field;
    const char* before;
    bool up;
    const char* after;
    int applied = 0;  // the list's text size or row height at once; 0 for the other fields
  } cases[] = {
      {"UpDownArrows9", "BConnections", "50", true, "50"},  {"UpDownArrows9", "BConnections", "1", false, "1"},
      {"UpDownArrows9", "BConnections", "", true, "1"},     {"UpDownArrows9", "BConnections", "", false, "1"},
      {"UpDownArrows14", "EditField20", "40", false, "39"}, {"UpDownArrows14", "EditField20", "7.9", true, "8"},
      {"UpDownArrows15", "Percentage", "", true, "1"},      {"UpDownArrows15", "Percentage", "", false, "10"},
      {"UpDownArrows2", "EditField2", "1024", true, "1024"}, {"UpDownArrows16", "textfield", "15", true, "15"},
      {"UpDownArrows16", "textfield", "3", false, "2"},     {"UpDownArrows10", "BookmarkSize", "32", true, "32", 32},
      {"UpDownArrows10", "BookmarkSize", "9", false, "9", 9}, {"UpDownArrows10", "BookmarkSize", "", true, "1", 1},
      {"UpDownArrows13", "editfield99", "", false, "9", 9},  {"UpDownArrows13", "editfield99", "21", true, "22", 22},
  };
  for (const auto& c : cases) {
    typeShown(c.field, c.before);
    stepShown(c.arrows, c.up);
    auto* field = ctrl<QLineEdit>(c.field);
    EXPECT_EQ(field->text(), c.after) << c.arrows << " " << c.before;
    EXPECT_TRUE(field->hasFocus()) << c.arrows;
    EXPECT_EQ(field->selectedText(), field->text()) << c.arrows;
    // The list's arrows apply at once, also a number that leaving the field then clamps.
    if (c.applied) {
      ListBox* list = Main::get().BookmarkList;
      EXPECT_EQ(c.arrows == std::string("UpDownArrows10") ? list->TextSize() : list->DefaultRowHeight(), c.applied);
    }
  }
  tabAway("editfield99");
  EXPECT_EQ(text("editfield99"), "22");
  EXPECT_EQ(Main::get().BookmarkList->DefaultRowHeight(), 22);
  // A field the user leaves is in its range; its switch turned off, its arrows still step it.
  typeShown("EditField20", "40");
  setShown("CheckBox76", false);
  EXPECT_EQ(text("EditField20"), "25");
  EXPECT_TRUE(ctrl("UpDownArrows14")->isEnabled());  // still steps the disabled field
  stepShown("UpDownArrows14", false);
  EXPECT_EQ(text("EditField20"), "24");
}

TEST_F(Panes, DependentOptionsFollowTheirSwitches) {
  open();
  const auto enabled = [](const char* name) { return ctrl(name)->isEnabled(); };
  const struct {
    const char* governor;
    bool on;
    std::vector<const char*> follow;     // enabled exactly when the governor is on
    std::vector<const char*> untouched;  // left enabled
  } cases[] = {
      {"CheckBox72", false, {"EditField17"}, {}},
      {"CheckBox76", false, {"EditField20"}, {"UpDownArrows14"}},
      {"CheckBox94", false, {"EditField2", "StaticText85", "UpDownArrows2"}, {}},
      {"CheckBox17", false, {"Percentage", "UpDownArrows15"}, {}},
      {"CheckBox44", false, {"BevelButton24"}, {}},
  };
  for (const auto& c : cases) {
    for (bool on : {c.on, !c.on, c.on}) {
      setShown(c.governor, on);
      for (const char* f : c.follow) EXPECT_EQ(enabled(f), on) << c.governor << " " << f;
      for (const char* f : c.untouched) EXPECT_TRUE(enabled(f)) << c.governor << " " << f;
    }
    if (!ctrl<QCheckBox>(c.governor)->isChecked()) clickShown(c.governor);
  }
  // The acceleration switch, by a click and when the store shows the value.
  Switchex* accel = ctrl<Switchex>("Switchex1");
  accel->setValue(false);
  EXPECT_FALSE(enabled("Canvas21"));
  EXPECT_FALSE(enabled("CheckBox17"));
  accel->setValue(true);
  EXPECT_TRUE(enabled("Canvas21"));
  EXPECT_TRUE(enabled("CheckBox17"));
  // The segment radios.
  ctrl<QRadioButton>("RadioButton31")->setEnabled(true);
  ctrl<QRadioButton>("RadioButton31")->setChecked(true);
  EXPECT_TRUE(enabled("Slider2"));
  EXPECT_TRUE(enabled("StaticText82"));
  EXPECT_FALSE(enabled("textfield"));
  EXPECT_FALSE(enabled("UpDownArrows16"));
  ctrl<QRadioButton>("RadioButton32")->setChecked(true);
  EXPECT_TRUE(enabled("textfield"));
  EXPECT_TRUE(enabled("UpDownArrows16"));
  EXPECT_FALSE(enabled("Slider2"));
  EXPECT_FALSE(enabled("StaticText83"));
  EXPECT_TRUE(enabled("BConnections"));
  EXPECT_TRUE(enabled("UpDownArrows9"));
  // A stored "off" is followed as soon as the store shows it.
  S().hide();
  ASSERT_TRUE(Cache::Masterprefs());
  (*Cache::Masterprefs()->Find("QVSendUserAgentString"))->Value = "False";
  Cache::Prefshow();
  EXPECT_FALSE(enabled("EditField17"));
}

TEST_F(Panes, NetworkRevertsPutTheDefaultsBackForSaveAndCancelUndoesThem) {
  open();
  const QByteArray file = test::readBytes(test::prefsPath());
  typeShown("Percentage", "90");
  clickShown("CheckBox17");
  releaseShown("Revertlet18");
  EXPECT_EQ(text("Percentage"), "70");
  EXPECT_TRUE(ctrl<QCheckBox>("CheckBox17")->isChecked());
  EXPECT_TRUE(ctrl("Percentage")->hasFocus());
  EXPECT_EQ(ctrl<QLineEdit>("Percentage")->selectedText(), "70");

  typeShown("BConnections", "9");
  releaseShown("Revertlet25");
  EXPECT_EQ(text("BConnections"), "4");
  typeShown("EditField2", "512");
  clickShown("CheckBox94");
  releaseShown("Revertlet16");
  EXPECT_TRUE(ctrl<QCheckBox>("CheckBox94")->isChecked());
  EXPECT_EQ(text("EditField2"), "64");
  EXPECT_TRUE(ctrl("EditField2")->hasFocus());
  typeShown("EditField17", "Other Agent");
  clickShown("CheckBox72");
  releaseShown("Revertlet10");
  EXPECT_EQ(text("EditField17"), "Zol Tarnquill/0.4 (Macintosh; N; Mac OS X)");
  EXPECT_TRUE(ctrl("EditField17")->isEnabled());
  typeShown("EditField20", "3");
  releaseShown("Revertlet15");
  EXPECT_EQ(text("EditField20"), "10");
  typeShown("textfield", "12");
  releaseShown("Revertlet27");
  EXPECT_EQ(text("textfield"), "6");
  // Nothing reached the store or the file.
  EXPECT_EQ(test::readBytes(test::prefsPath()), file);

  // Values entered here live in their controls only until Cancel.
  typeShown("BConnections", "12");
  clickShown("CheckBox72");
  test::clickOn("PushButton6");
  EXPECT_EQ(text("BConnections"), "4");
  EXPECT_TRUE(ctrl<QCheckBox>("CheckBox72")->isChecked());
  EXPECT_TRUE(ctrl("EditField17")->isEnabled());
}

TEST_F(Panes, ListColourTextSizeAndRowHeightChangeTheMainListAtOnceAndCancelRestoresIt) {
  open();
  Main& main = Main::get();
  ListBox* list = main.BookmarkList;
  main.show();
  ASSERT_EQ(listPixel(0), QColor(0xF1F5FA));
  ASSERT_EQ(listPixel(1), QColor(0xFFFFFF));
  const int height = list->rowRect(0).height();
  ASSERT_EQ(list->TextSize(), 11);
  ASSERT_EQ(list->DefaultRowHeight(), 18);

  choose("Swatch2", QColor(0xFFE0C0));
  choose("Swatch1", QColor(0xC0FFC0));
  choose("Swatch6", QColor(0x303030));
  typeAndLeave("BookmarkSize", "20");
  typeShown("editfield99", "30");
  stepShown("UpDownArrows13", true);
  QCoreApplication::processEvents();
  EXPECT_EQ(listPixel(0), QColor(0xC0FFC0));
  EXPECT_EQ(listPixel(1), QColor(0xFFE0C0));
  EXPECT_EQ(list->TextSize(), 20);
  EXPECT_EQ(list->font().pixelSize(), 20);
  EXPECT_EQ(list->DefaultRowHeight(), 31);
  EXPECT_EQ(list->rowRect(0).height(), 31);
  EXPECT_EQ(Cache::CategoriesBKG()->Value.value<QColor>(), QColor(0x303030));

  test::clickOn("PushButton6");
  QCoreApplication::processEvents();
  EXPECT_FALSE(S().isVisible());
  EXPECT_EQ(listPixel(0), QColor(0xF1F5FA));
  EXPECT_EQ(listPixel(1), QColor(0xFFFFFF));
  EXPECT_EQ(list->TextSize(), 11);
  EXPECT_EQ(list->DefaultRowHeight(), 18);
  EXPECT_EQ(list->rowRect(0).height(), height);
  EXPECT_EQ(Cache::GetColor("QVCategoriesBackroundColor"), QColor(0xD1D7E2));
  EXPECT_EQ(ctrl<Swatch>("Swatch2")->Hue(), QColor(0xFFFFFF));
  EXPECT_EQ(text("BookmarkSize"), "11");
  EXPECT_EQ(text("editfield99"), "18");

  // The same edits saved stay, in the file and on the list.
  open();
  choose("Swatch2", QColor(0xFFE0C0));
  typeAndLeave("BookmarkSize", "14");
  test::clickOn("PushButton1");
  EXPECT_EQ(stored("QVMainListBackground"), "&h00FFE0C0");
  EXPECT_EQ(stored("QVMainListTextSize"), "14");
  EXPECT_EQ(list->TextSize(), 14);
  EXPECT_EQ(listPixel(1), QColor(0xFFE0C0));
}

TEST_F(Panes, AppearanceRevertsApplyAtOnceButTheTitleWaitsForSave) {
  open();
  Main& main = Main::get();
  ListBox* list = main.BookmarkList;
  typeAndLeave("editfield99", "25");
  ASSERT_EQ(list->DefaultRowHeight(), 25);
  releaseShown("Revertlet26");
  EXPECT_EQ(text("editfield99"), "18");
  EXPECT_TRUE(ctrl("editfield99")->hasFocus());
  EXPECT_EQ(ctrl<QLineEdit>("editfield99")->selectedText(), "18");
  EXPECT_EQ(list->DefaultRowHeight(), 18);

  choose("Swatch1", Qt::red);
  releaseShown("Revertlet2");
  EXPECT_EQ(Cache::Alternate()->Value.value<QColor>(), QColor(0xF1F5FA));
  EXPECT_EQ(listPixel(0), QColor(0xF1F5FA));
  choose("Swatch2", Qt::red);
  releaseShown("Revertlet24");
  EXPECT_EQ(listPixel(1), QColor(0xFFFFFF));

  typeAndLeave("BookmarkSize", "20");
  ctrl<QPushButton>("Popunder")->setText("DejaVu Serif");
  list->setTextFont("DejaVu Serif");
  choose("Swatch3", Qt::blue);
  releaseShown("Revertlet20");
  EXPECT_EQ(text("BookmarkSize"), "11");
  EXPECT_EQ(ctrl<QPushButton>("Popunder")->text(), "Lucida Grande");
  EXPECT_EQ(ctrl<Swatch>("Swatch3")->Hue(), QColor(Qt::black));
  EXPECT_EQ(list->TextSize(), 11);
  EXPECT_EQ(list->TextFont(), "Lucida Grande");
  EXPECT_EQ(Cache::ListTextColor()->Value.value<QColor>(), QColor(Qt::black));
  EXPECT_TRUE(ctrl("BookmarkSize")->hasFocus());

  choose("Swatch6", Qt::red);
  releaseShown("Revertlet23");
  EXPECT_EQ(Cache::CategoriesBKG()->Value.value<QColor>(), QColor(0xD1D7E2));
  choose("Swatch4", Qt::red);
  releaseShown("Revertlet21");
  EXPECT_EQ(main.RoundBKG->Kolor(), QColor(0x555F70));

  typeShown("EditField16", "Another Title");
  releaseShown("Revertlet19");
  EXPECT_EQ(text("EditField16"), "Zol Tarnquill");
  EXPECT_EQ(ctrl<QLineEdit>("EditField16")->selectedText(), "Zol Tarnquill");
  typeShown("EditField16", "Another Title");
  EXPECT_EQ(main.windowTitle(), "Zol Tarnquill");

  ctrl<QSlider>("Transparency")->setValue(60);
  ASSERT_NEAR(main.windowOpacity(), 0.6, 0.01);
  releaseShown("Revertlet3");
  EXPECT_EQ(ctrl<QSlider>("Transparency")->value(), 100);
  EXPECT_EQ(ctrl<QLabel>("TransValue")->text(), "100%");
  EXPECT_NEAR(main.windowOpacity(), 1.0, 0.01);
  // The disabled revert of the tab editor does nothing.
  EXPECT_FALSE(ctrl("Revertlet5")->isEnabled());
}

TEST_F(Panes, FrameFieldsFollowTheRadioPairAndMoveTheMainWindow) {
  open();
  Main& main = Main::get();
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  ASSERT_TRUE(ctrl<QRadioButton>("CtrlRemember")->isChecked());
  for (const char* f : {"WinTop", "WinLeft", "WinWidth", "WinHeight"}) EXPECT_FALSE(ctrl(f)->isEnabled()) << f;
  // With "Remember Main Window Position" on, leaving a field changes nothing.
  const QRect before = main.geometry();
  // The fields are disabled then: only the program sets them.
  ctrl<QLineEdit>("WinWidth")->setText("1500");
  QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);  // a disabled field no user enters: not input
  QApplication::sendEvent(ctrl("WinWidth"), &out);
  EXPECT_EQ(text("WinWidth"), "1500");
  EXPECT_EQ(main.geometry(), before);
  // "Current" fills the fields even while they are disabled.
  clickShown("BevelButton12");
  EXPECT_EQ(text("WinTop"), QString::number(before.top()));
  EXPECT_EQ(text("WinLeft"), QString::number(before.left()));
  EXPECT_EQ(text("WinWidth"), QString::number(before.width()));
  EXPECT_EQ(text("WinHeight"), QString::number(before.height()));

  setShown("CtrlForget", true);
  for (const char* f : {"WinTop", "WinLeft", "WinWidth", "WinHeight"}) EXPECT_TRUE(ctrl(f)->isEnabled()) << f;
  const struct {
    const char* field;
    QString typed;
    QString left;
    int applied;  // -1: the same number as left
  } cases[] = {
      {"WinWidth", "1500", "1200", -1},
      {"WinWidth", "300", "465", -1},
      {"WinWidth", "700", "700", -1},
      {"WinHeight", "150", "238", -1},
      {"WinHeight", "900", "800", -1},
      {"WinHeight", "500", "500", -1},
      {"WinHeight", "220", "220", -1},
      {"WinLeft", QString::number(screen.width() + 50), QString::number(screen.width() - 20), -1},
      {"WinLeft", "-5", "0", -1},
      {"WinLeft", "40", "40", -1},
      {"WinTop", QString::number(screen.height() + 50), QString::number(screen.height()), -1},
      {"WinTop", "-5", "0", -1},
      {"WinTop", "abc", "abc", 0},
      {"WinTop", "60", "60", -1},
  };
  for (const auto& c : cases) {
    // Typed through the window, the offscreen platform keeps the main window's frame on the
    // screen when it is placed during the key's delivery (left and top 2, not 0): the field is
    // left as the program leaves it.
    ctrl<QLineEdit>(c.field)->setText(c.typed);
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);  // see above: not input
    QApplication::sendEvent(ctrl(c.field), &left);
    EXPECT_EQ(text(c.field), c.left) << c.field << " " << c.typed.toStdString();
    const int want = c.applied >= 0 ? c.applied : c.left.toInt();
    const QRect now = main.geometry();
    const QString which = QString::fromLatin1(c.field);
    const int got = which == "WinWidth"    ? now.width()
                    : which == "WinHeight" ? now.height()
                    : which == "WinLeft"   ? now.left()
                                           : now.top();
    EXPECT_EQ(got, which == "WinHeight" ? qMax(want, main.minimumHeight()) : want) << c.field;
  }
  setShown("CtrlRemember", true);
  for (const char* f : {"WinTop", "WinLeft", "WinWidth", "WinHeight"}) EXPECT_FALSE(ctrl(f)->isEnabled()) << f;
}

TEST_F(Panes, TransparencySnapsAtItsEndsAndFadesTheMainWindow) {
  open();
  Main& main = Main::get();
  QSlider* slider = ctrl<QSlider>("Transparency");
  test::showSection("ToolInterface");
  S().Selection("Window");
  slider->setValue(75);
  EXPECT_EQ(ctrl<QLabel>("TransValue")->text(), "75%");
  test::input::click(slider, QPoint(5, slider->height() / 2));
  EXPECT_EQ(slider->value(), 50);
  EXPECT_EQ(ctrl<QLabel>("TransValue")->text(), "50%");
  EXPECT_NEAR(main.windowOpacity(), 0.5, 0.01);
  test::input::click(slider, QPoint(slider->width() - 5, slider->height() / 2));
  EXPECT_EQ(slider->value(), 100);
  EXPECT_NEAR(main.windowOpacity(), 1.0, 0.01);
  // Saved, the opacity is stored; cancelled, the stored position comes back.
  slider->setValue(80);
  test::clickOn("PushButton1");
  EXPECT_EQ(stored("QVTransperancyPosition"), "80");
  EXPECT_EQ(stored("QVTransperancyValue"), "0.8");
  open();
  slider->setValue(55);
  test::clickOn("PushButton6");
  EXPECT_EQ(slider->value(), 80);
  EXPECT_NEAR(main.windowOpacity(), 0.8, 0.01);
}

TEST_F(Panes, FontMenuListsEachInstalledFontOnceAndSetsTheListFont) {
  open();
  const QStringList families = QFontDatabase::families();
  ASSERT_FALSE(families.isEmpty());
  QStringList shown;
  QPoint where;
  NewMenu::popUp() = [&](QMenu& menu, const QPoint& at, QAction*) -> QAction* {
    shown.clear();
    for (QAction* a : menu.actions()) shown << a->text();
    where = at;
    return menu.actions().value(families.size() > 1 ? 1 : 0);
  };
  QPushButton* popunder = ctrl<QPushButton>("Popunder");
  test::reveal(popunder);
  for (int round = 0; round < 2; ++round) {
    test::input::press(popunder, QPoint(10, 10));
    test::input::release(popunder, QPoint(10, 10));
  }
  EXPECT_EQ(shown, families);
  EXPECT_EQ(ctrl<NewMenu>("Fonts")->Count(), families.size());
  EXPECT_EQ(ctrl<NewMenu>("Fonts")->TextSize(), 11);
  EXPECT_EQ(where.x(), popunder->mapToGlobal(QPoint()).x());
  const QString chosen = families.value(families.size() > 1 ? 1 : 0);
  EXPECT_EQ(popunder->text(), chosen);
  EXPECT_EQ(Main::get().BookmarkList->TextFont(), chosen);
  // The store takes it only at Save.
  EXPECT_EQ(Cache::GetText("QVMainListTextFont"), "Lucida Grande");
  // Dismissed, nothing changes.
  NewMenu::popUp() = [](QMenu&, const QPoint&, QAction*) -> QAction* { return nullptr; };
  popunder->setText("Kept");
  test::input::press(popunder, QPoint(10, 10));
  test::input::release(popunder, QPoint(10, 10));
  EXPECT_EQ(popunder->text(), "Kept");
  test::clickOn("PushButton1");
  EXPECT_EQ(stored("QVMainListTextFont"), "Kept");
}

TEST_F(Panes, TabColoursAndTheTabLinkActAtOnce) {
  open();
  Main& main = Main::get();
  choose("Swatch4", QColor(0x204080));
  EXPECT_EQ(main.RoundBKG->Kolor(), QColor(0x204080));
  EXPECT_EQ(main.Canvas21->Backdrop().pixelColor(5, 0).rgb(), QColor(0x204080).rgb());
  choose("Swatch5", QColor(0xA0A0A0));
  EXPECT_EQ(Cache::GetColor("QVInactiveTabColor"), QColor(0xA0A0A0));
  releaseShown("Revertlet22");
  EXPECT_EQ(ctrl<Swatch>("Swatch5")->Hue(), QColor(0xEEEEEE));
  EXPECT_EQ(Cache::GetColor("QVInactiveTabColor"), QColor(0xEEEEEE));
  setShown("CheckBox28", false);
  EXPECT_TRUE(main.TabLink->isHidden());
  setShown("CheckBox28", true);
  EXPECT_FALSE(main.TabLink->isHidden());
  test::clickOn("PushButton6");
  EXPECT_EQ(main.RoundBKG->Kolor(), QColor(0x555F70));
  // The tab editor: its headings, empty and disabled.
  ListBox* tabs = ctrl<ListBox>("Tablist");
  EXPECT_EQ(tabs->heading(0), "Kind");
  EXPECT_EQ(tabs->heading(1), "Display Name");
  EXPECT_EQ(tabs->heading(2), "Color");
  EXPECT_EQ(tabs->rowCount(), 0);
}

// Before its first activation the window takes no input at all (a click on it activates it
// first); its controls change only when the program sets them, as the store does when it fills
// them. Those changes are made here as the program makes them, not through the window.
TEST_F(Panes, TheStoreRoadIsInertUntilTheFirstActivationWhileDirectChangesAct) {
  Settings& s = S();
  ASSERT_TRUE(s.Releasing);
  Swatch* swatch = ctrl<Swatch>("Swatch2");
  swatch->setHue(Qt::red);
  emit swatch->Clicked();  // the colour chooser's answer: not input
  ctrl<QCheckBox>("CheckBox28")->setChecked(false);
  ctrl<QLineEdit>("BookmarkSize")->setText("25");
  QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);  // leaving the field before activation: not input
  QApplication::sendEvent(ctrl("BookmarkSize"), &out);
  EXPECT_EQ(Cache::GetColor("QVMainListBackground"), QColor(0xFFFFFF));
  EXPECT_FALSE(Main::get().TabLink->isHidden());
  EXPECT_EQ(Main::get().BookmarkList->TextSize(), 11);
  ctrl<QSlider>("Transparency")->setValue(70);
  EXPECT_NEAR(Main::get().windowOpacity(), 0.7, 0.01);
  ctrl<QCheckBox>("CtrlLiveresize")->setChecked(false);
  EXPECT_FALSE(Main::get().property("LiveResize").toBool());
  // The first activation shows the stored values, without any live effect but the direct ones.
  open();
  EXPECT_EQ(ctrl<Swatch>("Swatch2")->Hue(), QColor(0xFFFFFF));
  EXPECT_EQ(ctrl<QSlider>("Transparency")->value(), 100);
  EXPECT_NEAR(Main::get().windowOpacity(), 1.0, 0.01);
  EXPECT_TRUE(Main::get().property("LiveResize").toBool());
}

TEST_F(Panes, BrowseTakesTheChosenFolderAsAPlainPath) {
  open();
  QString asked;
  QString answer;
  Settings::folderChooser() = [&](QWidget* parent, const QString& start) {
    EXPECT_EQ(parent, &S());
    asked = start;
    return answer;
  };
  const QString desktop = text("EditField23");
  EXPECT_EQ(desktop, QDir::cleanPath(platform::desktopFolder()));
  QTemporaryDir dir;
  const QString folder = dir.path() + "/with space's [x]";
  ASSERT_TRUE(QDir().mkpath(folder));
  answer = folder + "/";
  clickShown("BevelButton20");
  EXPECT_EQ(asked, desktop);
  EXPECT_EQ(text("EditField23"), folder);
  // Cancelled: unchanged.
  answer.clear();
  clickShown("BevelButton20");
  EXPECT_EQ(text("EditField23"), folder);
  // A folder that cannot be written to is taken as it is; nothing is tested or stored here.
  ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  answer = folder;
  clickShown("BevelButton20");
  EXPECT_EQ(Cache::GetText("QVDownloadShellPath"), desktop);
  test::clickOn("PushButton1");
  EXPECT_EQ(stored("QVDownloadShellPath"), folder);
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(Panes, FaviconSourceRedrawsTheListAndCancelRestoresIt) {
  const QImage own = solid(QColor(200, 30, 30));
  ASSERT_TRUE(Dataflow::MaxDB()->execute("UPDATE Table_1 SET fCustomIcon = 1, fFavicon = ? WHERE fHandle = 'h1'",
                                         {PictureBytes::ToBytes(own)}));
  Main& main = Main::get();
  main.DebriefList();
  ASSERT_EQ(main.BookmarkList->rowPicture(0).pixelColor(4, 4), QColor(200, 30, 30));
  open();
  setShown("FaviGeneric", true);
  EXPECT_TRUE(Cache::Usegen()->Value.toBool());
  EXPECT_TRUE(same(main.BookmarkList->rowPicture(0), Objects::Icon4Now()));
  setShown("FaviDownload", true);
  EXPECT_FALSE(Cache::Usegen()->Value.toBool());
  EXPECT_EQ(main.BookmarkList->rowPicture(0).pixelColor(4, 4), QColor(200, 30, 30));
  setShown("FaviGeneric", true);
  test::clickOn("PushButton6");
  EXPECT_FALSE(Cache::HeldBoolean(Cache::Usegen(), "QVUseGenericFavicons"));
  EXPECT_EQ(main.BookmarkList->rowPicture(0).pixelColor(4, 4), QColor(200, 30, 30));
  EXPECT_TRUE(ctrl<QRadioButton>("FaviDownload")->isChecked());
  EXPECT_FALSE(ctrl<QRadioButton>("FaviGeneric")->isChecked());
  // Raised while another window is front: nothing.
  Manager::WindowFront = "Main";
  ctrl<QRadioButton>("FaviGeneric")->setChecked(true);
  EXPECT_FALSE(Cache::HeldBoolean(Cache::Usegen(), "QVUseGenericFavicons"));

  // "Display Favicons" governs the four options.
  open();
  setShown("CheckBox30", false);
  for (const char* f : {"FaviDownload", "FaviGeneric", "BevelButton4", "Revertlet1"}) EXPECT_FALSE(ctrl(f)->isEnabled());
  EXPECT_FALSE(Cache::HeldBoolean(Cache::Showfavicons(), "QVDisplayFavicons"));
  EXPECT_FALSE(main.BookmarkList->rowPicture(0).isNull());  // until the list is filled again
  main.DebriefList();
  EXPECT_TRUE(main.BookmarkList->rowPicture(0).isNull());
}

TEST_F(Panes, AChosenLinkIconActsAtOnceIsKeptOnCancelAndWrittenAtSave) {
  // One icon in the collection: a green square with a transparent left column.
  const QString icons = App::get().MMSupportFolder + "/icons";
  QDir().mkpath(icons);
  {
    QImage strip(32, 16, QImage::Format_ARGB32);
    QPainter p(&strip);
    p.fillRect(0, 0, 16, 16, QColor(20, 160, 60));
    p.fillRect(16, 0, 16, 16, Qt::black);
    p.fillRect(16, 0, 1, 16, Qt::white);
    p.end();
    ASSERT_TRUE(strip.save(icons + "/green.png"));
  }
  App::get().Icons.clear();
  Tabs::Swap("Downloads");
  open();
  test::showSection("ToolInterface");
  S().Selection("Favicons");
  const QImage before = ctrl<Iconbox>("Iconbox1")->Icon()->Backdrop();
  EXPECT_EQ(before, Additions::DrawMe(Objects::Icon4Links()));
  clickShown("BevelButton4");
  ASSERT_TRUE(Showcase::exists());
  Showcase& chooser = Showcase::get();
  EXPECT_EQ(chooser.PassedThread, S().Finisher);
  EXPECT_EQ(chooser.Original, before);
  ASSERT_TRUE(spinUntil([&] { return chooser.CellCount() == 1; }));
  test::input::click(chooser.Cell(1), QPoint(8, 8));
  test::input::click(chooser.PushButton1);
  ASSERT_TRUE(spinUntil([] { return !S().Finisher->isRunning() && Tabs::isBookmarks(Tabs::Active()); }));
  ASSERT_TRUE(spinUntil([] { return !S().Finisher->isRunning(); }));
  const QImage preview = ctrl<Iconbox>("Iconbox1")->Icon()->Backdrop();
  EXPECT_EQ(preview.pixelColor(5, 5), QColor(20, 160, 60));
  EXPECT_EQ(preview.pixelColor(0, 5).alpha(), 0);
  EXPECT_EQ(Objects::Icon4Links(), preview);
  EXPECT_FALSE(Dataflow::Modifyflag());  // no bookmark's favicon
  Main& main = Main::get();
  EXPECT_TRUE(same(main.BookmarkList->rowPicture(0), preview));

  test::clickOn("PushButton6");
  EXPECT_EQ(Objects::Icon4Links(), preview);
  const QString file = App::get().MMSupportFolder + "/Bookmark Icon.png";
  EXPECT_NE(Additions::OpenPNG(file).pixelColor(5, 5), QColor(20, 160, 60));
  open();
  test::clickOn("PushButton1");
  const QImage written = Additions::OpenPNG(file);
  EXPECT_EQ(written.pixelColor(5, 5), QColor(20, 160, 60));
  EXPECT_EQ(written.pixelColor(0, 5).alpha(), 0);
}

TEST_F(Panes, RevertingTheLinkIconPutsTheShippedIconBack) {
  Objects::SetDefault(solid(QColor(40, 110, 200), 2));
  Objects::SetIcon4Links(solid(Qt::red));
  open();
  releaseShown("Revertlet1");
  ASSERT_TRUE(spinUntil([] { return same(ctrl<Iconbox>("Iconbox1")->Icon()->Backdrop(), Objects::Default()); }));
  ASSERT_TRUE(spinUntil([] { return !S().Finisher->isRunning(); }));
  EXPECT_TRUE(same(Objects::Icon4Links(), Objects::Default()));
  EXPECT_EQ(Cache::ChosenIcon()[0].size(), QSize(16, 16));
  EXPECT_EQ(Cache::ChosenIcon()[1].pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(Cache::ChosenIcon()[1].pixelColor(5, 0), QColor(Qt::black));
  EXPECT_TRUE(same(Main::get().BookmarkList->rowPicture(1), Objects::Default()));
  // Twice at once: the second is installed too.
  Objects::SetDefault(solid(QColor(250, 200, 0)));
  releaseShown("Revertlet1");
  Objects::SetDefault(solid(QColor(10, 10, 10)));
  S().Finisher->run();
  releaseShown("Revertlet1");
  ASSERT_TRUE(spinUntil([] { return !S().Finisher->isRunning() && same(Objects::Icon4Links(), Objects::Default()); }));
}

TEST_F(Panes, SpecialIconListShowsSevenShadedRows) {
  ListBox* list = ctrl<ListBox>("ListBox2");
  ASSERT_EQ(list->rowCount(), 7);
  EXPECT_EQ(list->heading(0), "Icon");
  EXPECT_EQ(list->heading(1), "Protocol");
  EXPECT_EQ(list->heading(2), "Description");
  const QStringList protocols{"http", "rtsp", "ftp", "feed", "mms", "mailto", "itpc"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(list->cell(i, 1), protocols[i]);
    EXPECT_TRUE(same(list->rowPicture(i), Additions::DrawMe(Objects::Icon4Links())));
  }
  EXPECT_EQ(list->cell(6, 2), "iTunes Link");
  EXPECT_FALSE(list->isEnabled());
  const QImage shot = list->viewport()->grab().toImage();
  const auto at = [&](int row) {
    const QRect r = list->rowRect(row);
    return shot.pixelColor(list->columnViewportPosition(2) + list->columnWidth(2) - 4, r.center().y());
  };
  EXPECT_EQ(at(0), Cache::OddColor);
  EXPECT_EQ(at(2), Cache::OddColor);
  EXPECT_NE(at(1), Cache::OddColor);
  // The small link pictures of the Listbox page and the off-screen favicon box.
  EXPECT_EQ(ctrl<Iconbox>("Iconbox2")->Icon()->Backdrop(), Additions::DrawMe(Pictures::TinyAlert()));
}
