// The preferences window's live changes all travel one road, the store's live update to the
// catalog row's live target: made through the window, they reach the main window at once,
// the file once saved, and Cancel and the revert arrows bring them back. Every control name
// that the catalog binds is a control of the window.

#include "prefs/Cache.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/support/Modal.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/SettingsControls.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/Swatch.h"
#include "ui/chrome/Tablet.h"
#include "ui/chrome/Undertab.h"
#include "ui/chrome/WindowFront.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/CacheBinding.h"
#include "ui/prefs/Settings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <variant>

using namespace zol;
using test::ctrl;
using test::S;
using test::spinUntil;

namespace {

// A started program whose preferences window is shown in front and active, so that its
// controls act live.
class PreferenceRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(test::loaderDone());
    Tabs::Swap("Bookmarks");
    Settings::destroy();
    open();
  }
  void TearDown() override {
    NewMenu::popUp() = savedPopUp_;
    EXPECT_EQ(answers_.count(), 0) << answers_.texts().join(" | ").toStdString();
  }
  void open() {
    test::showInFront();
    const auto active = [] { return !S().Releasing && Manager::WindowFront == "Settings"; };
    // The offscreen platform does not always activate a window shown again.
    if (!spinUntil(active, 1000)) test::bringToFront();
    ASSERT_TRUE(active());
  }
  void save() {
    test::reveal("PushButton1");
    test::clickOn("PushButton1");
    ASSERT_FALSE(S().isVisible());
  }
  void cancel() {
    test::clickOn("PushButton6");
    ASSERT_FALSE(S().isVisible());
  }
  static QString stored(const QString& key) { return test::valueIn(test::readPairs(test::prefsPath()), key); }

  // A colour chosen on a swatch through the window: a click opens the chooser, which takes it.
  static void chooseColour(const char* swatch, QColor colour) {
    test::reveal(swatch);
    const bool shown = test::whileModal<QColorDialog>([&] { test::clickOn(swatch); },
                                                      [&](QColorDialog& chooser) {
                                                        chooser.setCurrentColor(colour);
                                                        chooser.accept();
                                                      });
    EXPECT_TRUE(shown) << swatch;
    EXPECT_EQ(ctrl<Swatch>(swatch)->Hue(), colour) << swatch;
  }

  // A revert arrow pressed and released where it stands.
  static void revert(const char* revertlet) {
    test::reveal(revertlet);
    QWidget* r = ctrl(revertlet);
    test::input::press(r, QPoint(7, 7));
    test::input::release(r, QPoint(7, 7));
  }

  // A font picked from the typeface button's menu, through the window.
  static void pickFont(const QString& family) {
    test::reveal("Popunder");
    NewMenu::popUp() = [family](QMenu& menu, const QPoint&, QAction*) -> QAction* {
      for (QAction* a : menu.actions()) {
        if (a->text() == family) return a;
      }
      return nullptr;
    };
    test::clickOn("Popunder");
    EXPECT_EQ(ctrl<QPushButton>("Popunder")->text(), family);
  }

  // A click on the slider near one end, through the window: the slider snaps to that end.
  static void clickSliderEnd(bool low) {
    test::reveal("Transparency");
    QSlider* slider = ctrl<QSlider>("Transparency");
    test::input::click(slider, QPoint(low ? 5 : slider->width() - 5, slider->height() / 2));
  }

  // The picture of the first tab that is not the selected one.
  static QImage inactiveTab() {
    for (Tablet* tab : Main::get().content()->findChildren<Tablet*>("Tabbed", Qt::FindDirectChildrenOnly)) {
      if (tab != Main::get().Tabbed0 && !tab->Selected && tab->isVisible()) return tab->Tabix;
    }
    return {};
  }

  test::ModalAnswerer answers_;
  test::PrefsProgram program_;
  NewMenu::PopUp savedPopUp_ = NewMenu::popUp();
};

}  // namespace

// A misspelt name in the catalog would leave its preference without a control, silently.
TEST_F(PreferenceRoad, EveryControlTheCatalogNamesIsAControlOfTheWindow) {
  ASSERT_TRUE(Cache::Controls() && Cache::Previews());
  for (int i = 0; i < Cache::Controls()->Count(); ++i) {
    const QString name = Cache::Controls()->Key(i);
    // The one name the catalog gives a key on purpose without any control.
    if (name == "Dryrunvalue") continue;
    QWidget* control = S().control(name);
    if (!control) {
      ADD_FAILURE() << "no control " << name.toStdString();
      continue;
    }
    // The control's kind shows and gives the property its row names.
    Options& record = **Cache::Masterprefs()->Find(*Cache::Controls()->Find(name));
    const QVariant kept = record.Value;
    record.Value = QVariant();
    Cache::Prefsmod(control);
    EXPECT_TRUE(record.Value.isValid()) << name.toStdString();
    record.Value = kept;
  }
  for (int i = 0; i < Cache::Previews()->Count(); ++i) {
    EXPECT_NE(S().control(Cache::Previews()->Key(i)), nullptr) << Cache::Previews()->Key(i).toStdString();
  }
  // Every live target of the main window is one of its objects.
  for (const char* key : {"QVMainListTextSize", "QVMainListTextFont", "QVMainListDefaultRowHeight", "QVMainWindowTitle",
                          "QVMainWindowLiveResize", "QVActiveTabColor", "QVShowTabLink", "QVTransperancyPosition"}) {
    EXPECT_NE(Cache::LiveTarget(**Cache::Masterprefs()->Find(key)), nullptr) << key;
  }
}

TEST_F(PreferenceRoad, TransparencyFadesTheMainWindowIsSavedAndComesBackOnCancelAndRevert) {
  Main& main = Main::get();
  clickSliderEnd(true);
  EXPECT_EQ(ctrl<QSlider>("Transparency")->value(), 50);
  EXPECT_NEAR(main.windowOpacity(), 0.5, 0.01);
  save();
  EXPECT_EQ(stored("QVTransperancyPosition"), "50");
  EXPECT_NEAR(stored("QVTransperancyValue").toDouble(), 0.5, 0.01);
  EXPECT_NEAR(main.windowOpacity(), 0.5, 0.01);

  open();
  clickSliderEnd(false);
  EXPECT_NEAR(main.windowOpacity(), 1.0, 0.01);
  cancel();
  EXPECT_NEAR(main.windowOpacity(), 0.5, 0.01);
  EXPECT_EQ(ctrl<QSlider>("Transparency")->value(), 50);

  open();
  revert("Revertlet3");
  EXPECT_EQ(ctrl<QSlider>("Transparency")->value(), 100);
  EXPECT_NEAR(main.windowOpacity(), 1.0, 0.01);
  save();
  EXPECT_EQ(stored("QVTransperancyPosition"), "100");
}

TEST_F(PreferenceRoad, LiveResizingFollowsItsBoxIsSavedAndComesBackOnCancel) {
  Main& main = Main::get();
  ASSERT_TRUE(main.property("LiveResize").toBool());
  test::reveal("CtrlLiveresize");
  test::clickOn("CtrlLiveresize");
  EXPECT_FALSE(main.property("LiveResize").toBool());
  save();
  EXPECT_EQ(stored("QVMainWindowLiveResize"), "False");
  EXPECT_FALSE(main.property("LiveResize").toBool());

  open();
  test::clickOn("CtrlLiveresize");
  EXPECT_TRUE(main.property("LiveResize").toBool());
  cancel();
  EXPECT_FALSE(main.property("LiveResize").toBool());
  EXPECT_FALSE(ctrl<QCheckBox>("CtrlLiveresize")->isChecked());
}

TEST_F(PreferenceRoad, TheListFontIsPreviewedSavedAndRevertedWithTheTypeface) {
  const QStringList families = QFontDatabase::families();
  ASSERT_FALSE(families.isEmpty());
  const QString family = families.last();
  ListBox* list = Main::get().BookmarkList;
  pickFont(family);
  EXPECT_EQ(list->TextFont(), family);
  save();
  EXPECT_EQ(stored("QVMainListTextFont"), family);
  EXPECT_EQ(list->TextFont(), family);

  // Cancel brings the saved font back; the typeface's revert the default, at once.
  open();
  pickFont(families.first());
  EXPECT_EQ(list->TextFont(), families.first());
  cancel();
  EXPECT_EQ(list->TextFont(), family);
  EXPECT_EQ(ctrl<QPushButton>("Popunder")->text(), family);
  open();
  revert("Revertlet20");
  EXPECT_EQ(list->TextFont(), "Lucida Grande");
  EXPECT_EQ(ctrl<QPushButton>("Popunder")->text(), "Lucida Grande");
  save();
  EXPECT_EQ(stored("QVMainListTextFont"), "Lucida Grande");
}

TEST_F(PreferenceRoad, TabColoursRecolourTheTabsAtOnceAndComeBackOnCancelAndRevert) {
  Main& main = Main::get();
  const QImage before = inactiveTab();
  ASSERT_FALSE(before.isNull());
  chooseColour("Swatch5", QColor(0x802040));
  EXPECT_NE(inactiveTab(), before);
  chooseColour("Swatch4", QColor(0x204080));
  EXPECT_EQ(main.RoundBKG->Kolor(), QColor(0x204080));
  save();
  EXPECT_EQ(stored("QVInactiveTabColor"), "&h00802040");
  EXPECT_EQ(stored("QVActiveTabColor"), "&h00204080");
  const QImage saved = inactiveTab();

  open();
  chooseColour("Swatch5", QColor(0xEEEEEE));
  EXPECT_EQ(inactiveTab(), before);
  cancel();
  EXPECT_EQ(inactiveTab(), saved);
  EXPECT_EQ(ctrl<Swatch>("Swatch5")->Hue(), QColor(0x802040));

  open();
  revert("Revertlet22");
  revert("Revertlet21");
  EXPECT_EQ(inactiveTab(), before);
  EXPECT_EQ(main.RoundBKG->Kolor(), QColor(0x555F70));
}

TEST_F(PreferenceRoad, TheFixedFrameMovesTheMainWindowWithoutBeingStored) {
  Main& main = Main::get();
  const QString frame = Cache::GetText("QVMainWindowPosition");
  test::reveal("CtrlForget");
  test::clickOn("CtrlForget");
  ASSERT_TRUE(ctrl("WinWidth")->isEnabled());
  test::typeInto("WinWidth", "1500");
  test::input::keyToFocus(Qt::Key_Tab);
  EXPECT_EQ(ctrl<QLineEdit>("WinWidth")->text(), "1200");
  EXPECT_EQ(main.width(), 1200);
  test::typeInto("WinHeight", "150");
  test::input::keyToFocus(Qt::Key_Tab);
  EXPECT_EQ(ctrl<QLineEdit>("WinHeight")->text(), "238");
  EXPECT_EQ(main.height(), main.minimumHeight() > 238 ? main.minimumHeight() : 238);
  save();
  EXPECT_EQ(stored("QVMainWindowPosition"), frame);
  EXPECT_EQ(stored("QVRememberWindowPosition"), "False");
  EXPECT_EQ(main.width(), 1200);
}
