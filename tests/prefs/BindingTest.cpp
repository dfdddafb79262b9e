// The five binding modes between records, live targets and the preferences
// window's controls.

#include "tests/prefs/PrefsTestSupport.h"

#include "platform/Fiber.h"
#include "tests/support/Modal.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/SettingsControls.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Swatch.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Undertab.h"
#include "ui/chrome/WindowFront.h"
#include "ui/main/Main.h"
#include "ui/prefs/CacheBinding.h"
#include "ui/prefs/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>

#include <gtest/gtest.h>

using namespace zol;
using test::ctrl;

namespace {

// Gives the record itself, not a copy, so writing its Value changes what the bindings read next.
// The result of Find is dereferenced unchecked: key must name an existing preference.
Options& record(const char* key) { return **Cache::Masterprefs()->Find(key); }

// A started program whose preferences window has had its first activation.
class Binding : public ::testing::Test {
 protected:
  // The order matters: the program starts and its loader finishes first, and only then is the
  // window replaced. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(test::loaderDone());
    // The first run's start-up has shown (and so activated) the window: start afresh with
    // a window that has not been activated yet.
    Settings::destroy();
    // The new window has Initial and Releasing set, the state that the tests of the first
    // activation start from.
    Settings::get();
  }
  // A test that makes the program show a message fails here, with the message's text, even if its
  // own checks passed.
  void TearDown() override { EXPECT_EQ(answers_.count(), 0) << answers_.texts().join(" | ").toStdString(); }
  void activate() { test::bringToFront(); }

  // Declared before program_, so it is built first and destroyed last: messages shown while the
  // program starts or is torn down still find an answerer.
  test::ModalAnswerer answers_;
  test::PrefsProgram program_;
};

}  // namespace

// Each control must be reachable three ways: in the window's numbered list, by name through the
// window, and by name through Cache::Controls(). The bindings go by these names, so renaming a
// control cuts it off from its preference.
TEST_F(Binding, SettingsHoldsEveryBoundControlByNameAndClass) {
  const struct {
    const char* name;
    const char* cls;
  } controls[] = {
      {"BookmarkSize", "QLineEdit"}, {"editfield99", "QLineEdit"}, {"EditField2", "QLineEdit"},
      {"EditField16", "QLineEdit"}, {"EditField17", "QLineEdit"}, {"EditField20", "QLineEdit"},
      {"EditField23", "QLineEdit"}, {"Percentage", "QLineEdit"}, {"BConnections", "QLineEdit"},
      {"textfield", "QLineEdit"}, {"CheckBox17", "QCheckBox"}, {"CheckBox28", "QCheckBox"},
      {"CheckBox30", "QCheckBox"}, {"CheckBox72", "QCheckBox"}, {"CheckBox76", "QCheckBox"},
      {"CheckBox82", "QCheckBox"}, {"CheckBox94", "QCheckBox"}, {"CtrlLiveresize", "QCheckBox"},
      {"RowDisplay", "QCheckBox"}, {"CtrlRemember", "QRadioButton"}, {"FaviGeneric", "QRadioButton"},
      {"Swatch1", "zol::Swatch"}, {"Swatch2", "zol::Swatch"}, {"Swatch3", "zol::Swatch"},
      {"Swatch4", "zol::Swatch"}, {"Swatch5", "zol::Swatch"}, {"Swatch6", "zol::Swatch"},
      {"Popunder", "QPushButton"}, {"Switchex1", "zol::Switchex"}, {"Slider1", "QSlider"},
      {"Transparency", "QSlider"}, {"PopupMenu29", "QComboBox"}, {"PopupMenu32", "QComboBox"},
      {"Sendkukis", "QLabel"},
  };
  Settings& s = Settings::get();
  QStringList names;
  for (int i = 0; i < s.ControlCount(); ++i) names << s.Control(i)->objectName();
  for (const auto& c : controls) {
    EXPECT_TRUE(names.contains(c.name)) << c.name;
    QWidget* w = s.control(c.name);
    ASSERT_NE(w, nullptr) << c.name;
    // inherits() compares with the meta-object's class name, which carries the namespace (hence
    // "zol::Swatch"), and also accepts a subclass of the class named.
    EXPECT_TRUE(w->inherits(c.cls)) << c.name << " is a " << w->metaObject()->className();
    EXPECT_TRUE(Cache::Controls()->HasKey(c.name)) << c.name;
  }
  EXPECT_FALSE(names.contains("Dryrunvalue"));
  // An index one past the last control gives null, so a loop that runs too far gets no stray
  // pointer.
  EXPECT_EQ(s.Control(s.ControlCount()), nullptr);
}

// Values are put straight into the records as text, the form in which the file gives them, then
// applied in one pass. Each target converts its own: "22" becomes a row height of 22, "False" a
// hidden link, and "&h00112233" the colour with red 0x11, green 0x22 and blue 0x33.
TEST_F(Binding, ReadAppliesEveryValueToItsLiveTarget) {
  record("QVMainListTextSize").Value = QString("14");
  record("QVMainListTextFont").Value = QString("Courier");
  record("QVMainListDefaultRowHeight").Value = QString("22");
  record("QVMainWindowTitle").Value = QString("Hello");
  record("QVMainWindowLiveResize").Value = QString("False");
  record("QVActiveTabColor").Value = QString("&h00112233");
  record("QVShowTabLink").Value = QString("False");
  record("QVMainListBackground").Value = QString("&h00ABCDEF");
  record("QVMaxBookmarkConnections").Value = QString("9");
  Main& main = Main::get();
  // Set up before the read, so that it counts the signals of this one pass.
  QSignalSpy changed(main.RoundBKG, &Undertab::Changed);
  Cache::Prefsread(false);  // the values in memory, without the file
  EXPECT_EQ(main.BookmarkList->TextSize(), 14);
  EXPECT_EQ(main.BookmarkList->font().pixelSize(), 14);  // the layouts' points are pixels
  EXPECT_EQ(main.BookmarkList->font().family(), "DejaVu Sans Mono");
  // The list keeps the stored name beside the font made from it: TextFont() still says "Courier"
  // while font() holds DejaVu Sans Mono.
  EXPECT_EQ(main.BookmarkList->TextFont(), "Courier");
  EXPECT_EQ(main.BookmarkList->DefaultRowHeight(), 22);
  EXPECT_EQ(main.windowTitle(), "Hello");
  EXPECT_EQ(main.property("LiveResize"), QVariant(false));
  EXPECT_EQ(main.RoundBKG->Kolor(), QColor(0x11, 0x22, 0x33));
  EXPECT_EQ(main.RoundBKG->FillColor(), QColor(0x11, 0x22, 0x33));
  // Kolor and FillColor both show the new colour, yet the tab strip reports a single change.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(main.TabLink->isHidden());
  // This target keeps the value as it came, here a text; readers turn it into a colour with
  // ToColor.
  EXPECT_EQ(Cache::Background()->Value, QVariant(QString("&h00ABCDEF")));
  EXPECT_EQ(Cache::Maxbookmarks()->Value, QVariant(QString("9")));
  // The file was not touched: a read with reload brings the stored values back.
  Cache::Prefsread(true);
  EXPECT_EQ(main.windowTitle(), "Zol Tarnquill");
  EXPECT_EQ(main.BookmarkList->TextSize(), 11);
  EXPECT_EQ(main.RoundBKG->Kolor(), QColor(0x55, 0x5F, 0x70));
  EXPECT_FALSE(main.TabLink->isHidden());
  EXPECT_EQ(Cache::Background()->Value, QVariant(QString("&h00FFFFFF")));
  // The alternate colour was not altered above, so this checks the stored value itself: ToColor
  // reads the text into red, green and blue.
  EXPECT_EQ(Cache::ToColor(Cache::Alternate()->Value), QColor(0xF1, 0xF5, 0xFA));
}

// The first activation fills the controls from the records and clears both Initial and Releasing.
// Since a control may already stand at its stored value when the window is made, checking it
// untouched would prove nothing; hence the detour over other values, such as 500 for a slider that
// must return to 28.
TEST_F(Binding, FirstActivationShowsTheStoredValues) {
  Settings& s = Settings::get();
  ASSERT_TRUE(s.Initial);
  ASSERT_TRUE(s.Releasing);
  QSignalSpy switched(ctrl<Switchex>("Switchex1"), &Switchex::Switched);
  // The controls that the window makes at their stored values are moved off them first.
  ctrl<QLineEdit>("EditField16")->setText("Another");
  ctrl<QRadioButton>("FaviGeneric")->setChecked(true);
  ctrl<QRadioButton>("CtrlForget")->setChecked(true);
  ctrl<QSlider>("Slider1")->setValue(500);
  ctrl<QSlider>("Transparency")->setValue(60);
  ctrl<QComboBox>("PopupMenu29")->setCurrentIndex(3);
  ctrl<QLabel>("Sendkukis")->setText("Never");
  activate();
  EXPECT_FALSE(s.Initial);
  EXPECT_FALSE(s.Releasing);
  EXPECT_EQ(Manager::WindowFront, "Settings");
  EXPECT_EQ(ctrl<QLineEdit>("BookmarkSize")->text(), "11");
  EXPECT_EQ(ctrl<QLineEdit>("editfield99")->text(), "18");
  EXPECT_EQ(ctrl<QLineEdit>("EditField16")->text(), "Zol Tarnquill");
  EXPECT_EQ(ctrl<QLineEdit>("BConnections")->text(), "4");
  EXPECT_EQ(ctrl<QLineEdit>("Percentage")->text(), "70");
  EXPECT_EQ(ctrl<QLineEdit>("textfield")->text(), "6");
  EXPECT_EQ(ctrl<QLineEdit>("EditField23")->text(), QDir::cleanPath(platform::desktopFolder()));
  EXPECT_EQ(ctrl<Swatch>("Swatch2")->Hue(), QColor(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(ctrl<Swatch>("Swatch6")->Hue(), QColor(0xD1, 0xD7, 0xE2));
  EXPECT_EQ(ctrl<QPushButton>("Popunder")->text(), "Lucida Grande");
  EXPECT_TRUE(ctrl<QCheckBox>("CheckBox30")->isChecked());
  EXPECT_FALSE(ctrl<QRadioButton>("FaviGeneric")->isChecked());
  EXPECT_TRUE(ctrl<QRadioButton>("CtrlRemember")->isChecked());
  EXPECT_FALSE(ctrl<QRadioButton>("CtrlForget")->isChecked());
  EXPECT_TRUE(ctrl<Switchex>("Switchex1")->Value());
  // The switch was not moved off its value beforehand, so the signal is the evidence that the
  // activation set it, and did so once.
  EXPECT_EQ(switched.count(), 1);
  EXPECT_EQ(ctrl<QSlider>("Slider1")->value(), 28);
  EXPECT_EQ(ctrl<QSlider>("Transparency")->value(), 100);
  EXPECT_EQ(ctrl<QComboBox>("PopupMenu29")->currentIndex(), 0);
  EXPECT_EQ(ctrl<QLabel>("Sendkukis")->text(), "Listed Only");
  // Later activations leave the controls as they are.
  ctrl<QLineEdit>("BookmarkSize")->setText("30");
  activate();
  // The typed "30" survives, since filling the controls belongs to the first activation. Were it
  // repeated, switching to another window and back would lose unsaved entries.
  EXPECT_EQ(ctrl<QLineEdit>("BookmarkSize")->text(), "30");
}

// Modify copies from control to record and goes no further. The record then holds the control's
// own type: a QString from a field, a QColor from a swatch, a bool from a check box, radio button
// or switch, and an int from a pop-up menu or slider.
TEST_F(Binding, ModifyTakesTheControlsTypedValuesIntoTheirRecords) {
  activate();
  ctrl<QLineEdit>("BookmarkSize")->setText("13");
  ctrl<Swatch>("Swatch3")->setHue(QColor(1, 2, 3));
  ctrl<QCheckBox>("CheckBox76")->setChecked(false);
  ctrl<QComboBox>("PopupMenu29")->setCurrentIndex(4);
  ctrl<QSlider>("Slider1")->setValue(500);
  ctrl<Switchex>("Switchex1")->setValue(false);
  ctrl<QRadioButton>("FaviGeneric")->setChecked(true);
  // With null, the values of the bound controls are taken together; with a control, as further
  // down, that control's alone.
  Cache::Prefsmod(nullptr);
  EXPECT_EQ(record("QVMainListTextSize").Value, QVariant(QString("13")));
  EXPECT_EQ(record("QVMainListTextColor").Value, QVariant::fromValue(QColor(1, 2, 3)));
  EXPECT_EQ(record("QVLimitHTTPRedirects").Value, QVariant(false));
  EXPECT_EQ(record("QVSpeedTestCity").Value, QVariant(4));
  EXPECT_EQ(record("QVMaximumDownloadSpeed").Value, QVariant(500));
  EXPECT_EQ(record("QVDownloadAcceleration").Value, QVariant(false));
  EXPECT_EQ(record("QVUseGenericFavicons").Value, QVariant(true));
  // "BConnections" reaches only the key it is mapped to.
  ctrl<QLineEdit>("BConnections")->setText("7");
  Cache::Prefsmod(ctrl<QLineEdit>("BConnections"));
  EXPECT_EQ(record("QVMaxBookmarkConnections").Value, QVariant(QString("7")));
  // The download limit has its own key and still holds the "4" it had, although the field for
  // bookmark connections now says 7.
  EXPECT_EQ(record("QVMaxDownloadConnections").Value, QVariant(QString("4")));
  // An unbound control changes nothing; nor does the live target.
  const QVariant before = record("QVRememberWindowPosition").Value;
  Cache::Prefsmod(ctrl<QRadioButton>("CtrlForget"));
  EXPECT_EQ(record("QVRememberWindowPosition").Value, before);
  // The record took "13" from BookmarkSize above, but the list still draws at 11: applying is the
  // work of update or read.
  EXPECT_EQ(Main::get().BookmarkList->TextSize(), 11);
}

// Update does what modify does for one control and then applies the record to its live target. It
// does nothing before the first activation, when the controls do not yet stand for the user's
// choices.
TEST_F(Binding, UpdateReachesTheLiveTargetAtOnceExceptTheWindow) {
  Main& main = Main::get();
  // Before the first activation nothing is applied, not even to the record.
  ctrl<Swatch>("Swatch2")->setHue(QColor(255, 0, 0));
  // The window is still Releasing here: the swatch is red, but both the record and the background
  // keep the stored text.
  Cache::Prefsupdate(ctrl<Swatch>("Swatch2"));
  EXPECT_EQ(record("QVMainListBackground").Value, QVariant(QString("&h00FFFFFF")));
  EXPECT_EQ(Cache::Background()->Value, QVariant(QString("&h00FFFFFF")));

  activate();
  ctrl<Swatch>("Swatch2")->setHue(QColor(255, 0, 0));
  Cache::Prefsupdate(ctrl<Swatch>("Swatch2"));
  // After an update the target holds a QColor, where a read leaves a text; code that uses the
  // value must accept both, as ToColor does.
  EXPECT_EQ(Cache::Background()->Value, QVariant::fromValue(QColor(255, 0, 0)));
  EXPECT_EQ(record("QVMainListBackground").Value, QVariant::fromValue(QColor(255, 0, 0)));

  ctrl<Swatch>("Swatch4")->setHue(QColor(0, 128, 0));
  Cache::Prefsupdate(ctrl<Swatch>("Swatch4"));
  EXPECT_EQ(main.RoundBKG->Kolor(), QColor(0, 128, 0));

  ctrl<QLineEdit>("BookmarkSize")->setText("20");
  Cache::Prefsupdate(ctrl<QLineEdit>("BookmarkSize"));
  // The field's text is converted on the way: "20" arrives as the number 20.
  EXPECT_EQ(main.BookmarkList->TextSize(), 20);
  ctrl<QLineEdit>("editfield99")->setText("30");
  Cache::Prefsupdate(ctrl<QLineEdit>("editfield99"));
  EXPECT_EQ(main.BookmarkList->DefaultRowHeight(), 30);

  ctrl<QCheckBox>("CheckBox28")->setChecked(false);
  Cache::Prefsupdate(ctrl<QCheckBox>("CheckBox28"));
  EXPECT_TRUE(main.TabLink->isHidden());
  ctrl<QCheckBox>("RowDisplay")->setChecked(false);
  Cache::Prefsupdate(ctrl<QCheckBox>("RowDisplay"));
  EXPECT_EQ(Cache::Showlinks()->Value, QVariant(false));

  // A key without a live target: only the record changes.
  ctrl<Swatch>("Swatch5")->setHue(QColor(9, 9, 9));
  Cache::Prefsupdate(ctrl<Swatch>("Swatch5"));
  EXPECT_EQ(record("QVInactiveTabColor").Value, QVariant::fromValue(QColor(9, 9, 9)));

  // The window's title waits for Save.
  ctrl<QLineEdit>("EditField16")->setText("Not yet");
  Cache::Prefsupdate(ctrl<QLineEdit>("EditField16"));
  EXPECT_EQ(record("QVMainWindowTitle").Value, QVariant(QString("Not yet")));
  // The record already says "Not yet" while the window keeps its old title, so record and window
  // may differ until the save.
  EXPECT_EQ(main.windowTitle(), "Zol Tarnquill");
}

// A save takes the controls into the records, writes them out and reads the file back, so that
// what is applied is what was stored. Controls are changed here without Prefsupdate, which shows
// that the save collects their values itself.
TEST_F(Binding, SaveWritesTheControlsAndAppliesTheFile) {
  activate();
  ctrl<QLineEdit>("EditField16")->setText("My Title");
  ctrl<QCheckBox>("CtrlLiveresize")->setChecked(false);
  ctrl<QLineEdit>("EditField20")->setText("12");
  ctrl<QLineEdit>("BConnections")->setText("0");
  ctrl<Swatch>("Swatch1")->setHue(QColor(0x12, 0x34, 0x56));
  Settings::get().show();
  // A real click on the button, so its connection to the save is tested too; the window must be
  // shown to receive it.
  test::input::clickControl(&Settings::get(), "PushButton1");
  EXPECT_FALSE(Settings::get().isVisible());
  EXPECT_NE(Manager::WindowFront, "Settings");
  const test::Pairs saved = test::readPairs(test::prefsPath());
  // The file holds the full set of preferences, not just the five changed here. The number has to
  // follow when a stored preference is added or removed.
  ASSERT_EQ(saved.size(), 39u);
  EXPECT_EQ(test::valueIn(saved, "QVMainWindowTitle"), "My Title");
  EXPECT_EQ(test::valueIn(saved, "QVMainWindowLiveResize"), "False");
  EXPECT_EQ(test::valueIn(saved, "QVMaximumRedirects"), "12");
  // The typed 0 is raised to 1 before it is stored, so that at least one connection remains.
  EXPECT_EQ(test::valueIn(saved, "QVMaxBookmarkConnections"), "1");
  // The swatch's QColor is written as "&h", two zeros, then red, green and blue in hex: 0x12,
  // 0x34, 0x56 give "&h00123456".
  EXPECT_EQ(test::valueIn(saved, "QVMainListAlternateColor"), "&h00123456");
  // Read again and applied: texts again, the window has its title.
  EXPECT_EQ(Cache::Getprefs("QVMainListAlternateColor"), QVariant(QString("&h00123456")));
  EXPECT_EQ(Main::get().windowTitle(), "My Title");
  EXPECT_EQ(Main::get().property("LiveResize"), QVariant(false));
  // The control follows the stored value, so it shows the corrected 1 rather than the 0 that was
  // typed.
  EXPECT_EQ(ctrl<QLineEdit>("BConnections")->text(), "1");
}

// Cancel has two kinds of change to undo: those already applied through Prefsupdate (the
// background and the text size) and one that only its control holds (the title). Controls and live
// targets must both return to the stored values.
TEST_F(Binding, CancelRestoresTheStoredValuesEverywhere) {
  activate();
  Main& main = Main::get();
  ctrl<Swatch>("Swatch2")->setHue(QColor(255, 0, 0));
  Cache::Prefsupdate(ctrl<Swatch>("Swatch2"));
  ctrl<QLineEdit>("BookmarkSize")->setText("25");
  Cache::Prefsupdate(ctrl<QLineEdit>("BookmarkSize"));
  ctrl<QLineEdit>("EditField16")->setText("Never");
  // Makes sure the red had reached the target; otherwise the check after Cancel would pass without
  // anything having been undone.
  ASSERT_EQ(Cache::ToColor(Cache::Background()->Value), QColor(255, 0, 0));
  Settings::get().show();
  QCoreApplication::processEvents();  // the window's activation comes before the click
  // An activation clears Releasing, so one still waiting in the event queue would undo the flag
  // that Cancel sets and that is checked below.
  Settings::get().Cancel();
  EXPECT_FALSE(Settings::get().isVisible());
  EXPECT_TRUE(Settings::get().Releasing);
  EXPECT_EQ(Cache::ToColor(Cache::Background()->Value), QColor(255, 255, 255));
  EXPECT_EQ(ctrl<Swatch>("Swatch2")->Hue(), QColor(255, 255, 255));
  EXPECT_EQ(main.BookmarkList->TextSize(), 11);
  EXPECT_EQ(ctrl<QLineEdit>("BookmarkSize")->text(), "11");
  EXPECT_EQ(ctrl<QLineEdit>("EditField16")->text(), "Zol Tarnquill");
  EXPECT_EQ(main.windowTitle(), "Zol Tarnquill");
  // While Releasing, live updates do nothing; the next activation clears it.
  ctrl<QCheckBox>("CheckBox28")->setChecked(false);
  Cache::Prefsupdate(ctrl<QCheckBox>("CheckBox28"));
  // The check box is off but the link stays visible: Releasing holds back updates that come from
  // controls after the cancel.
  EXPECT_FALSE(main.TabLink->isHidden());
  activate();
  EXPECT_FALSE(Settings::get().Releasing);
}

// Revert puts a preference's default into its control. Its second argument decides whether the
// record and the live target follow at once or keep what they had.
TEST_F(Binding, RevertPutsTheDefaultBack) {
  activate();
  Main& main = Main::get();
  // With apply: the field, the record and the live target at once.
  ctrl<QLineEdit>("BookmarkSize")->setText("25");
  Cache::Prefsupdate(ctrl<QLineEdit>("BookmarkSize"));
  ASSERT_EQ(main.BookmarkList->TextSize(), 25);
  Settings::get().show();
  Cache::Prefrevert(ctrl<QLineEdit>("BookmarkSize"), true);
  EXPECT_EQ(ctrl<QLineEdit>("BookmarkSize")->text(), "11");
  // The restored text is left selected, so that typing replaces it.
  EXPECT_EQ(ctrl<QLineEdit>("BookmarkSize")->selectedText(), "11");
  // The record takes the default as a text, just as the field gives it.
  EXPECT_EQ(record("QVMainListTextSize").Value, QVariant(QString("11")));
  EXPECT_EQ(main.BookmarkList->TextSize(), 11);

  ctrl<Swatch>("Swatch4")->setHue(QColor(1, 1, 1));
  Cache::Prefsupdate(ctrl<Swatch>("Swatch4"));
  Cache::Prefrevert(ctrl<Swatch>("Swatch4"), true);
  EXPECT_EQ(ctrl<Swatch>("Swatch4")->Hue(), QColor(0x55, 0x5F, 0x70));
  EXPECT_EQ(main.RoundBKG->Kolor(), QColor(0x55, 0x5F, 0x70));

  ctrl<QPushButton>("Popunder")->setText("Courier");
  Cache::Prefsupdate(ctrl<QPushButton>("Popunder"));
  ASSERT_EQ(main.BookmarkList->TextFont(), "Courier");
  Cache::Prefrevert(ctrl<QPushButton>("Popunder"), true);
  EXPECT_EQ(ctrl<QPushButton>("Popunder")->text(), "Lucida Grande");
  EXPECT_EQ(main.BookmarkList->TextFont(), "Lucida Grande");

  // Without apply: the control alone; the record and the window keep the old value.
  ctrl<QLineEdit>("EditField16")->setText("Old");
  Cache::Prefsmod(ctrl<QLineEdit>("EditField16"));
  // Prefsmod has put "Old" into the record, so afterwards the field shows the default while the
  // record still says "Old".
  Cache::Prefrevert(ctrl<QLineEdit>("EditField16"), false);
  EXPECT_EQ(ctrl<QLineEdit>("EditField16")->text(), "Zol Tarnquill");
  EXPECT_EQ(record("QVMainWindowTitle").Value, QVariant(QString("Old")));

  // The record starts off its default, so that a revert that wrote it would show.
  ctrl<QCheckBox>("CheckBox94")->setChecked(false);
  Cache::Prefsmod(ctrl<QCheckBox>("CheckBox94"));
  ASSERT_EQ(Cache::ToBoolean(record("QVAutoretDataCutoff").Value, true), false);
  Cache::Prefrevert(ctrl<QCheckBox>("CheckBox94"), false);
  EXPECT_TRUE(ctrl<QCheckBox>("CheckBox94")->isChecked());
  EXPECT_EQ(Cache::ToBoolean(record("QVAutoretDataCutoff").Value, true), false);

  // Other kinds are left alone.
  ctrl<QSlider>("Slider1")->setValue(300);
  // Revert does not handle sliders: the value stays at 300 rather than going back to the default.
  Cache::Prefrevert(ctrl<QSlider>("Slider1"), false);
  EXPECT_EQ(ctrl<QSlider>("Slider1")->value(), 300);
}

// Each kind of control has its own way to be given nonsense: an index past the end of the menu, a
// text that is no colour, a word that is neither true nor false. The records are set before the
// first activation, which is when the controls read them.
TEST_F(Binding, HandEditedValuesShowAsTheDefault) {
  record("QVSpeedTestCity").Value = QString("42");
  record("QVMainListTextColor").Value = QString("not a colour");
  record("QVDisplayFavicons").Value = QString("perhaps");
  // Off the defaults first, so that the defaults show.
  ctrl<QComboBox>("PopupMenu29")->setCurrentIndex(3);
  ctrl<Swatch>("Swatch3")->setHue(QColor(1, 2, 3));
  activate();
  // The stored 42 is not an entry of the menu, so the default entry 0 is chosen, not the 3 set
  // above and not an empty selection.
  EXPECT_EQ(ctrl<QComboBox>("PopupMenu29")->currentIndex(), 0);
  EXPECT_EQ(ctrl<Swatch>("Swatch3")->Hue(), QColor(0, 0, 0));
  EXPECT_TRUE(ctrl<QCheckBox>("CheckBox30")->isChecked());
}
