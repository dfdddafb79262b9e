// Walks over every window, section, tab and sheet of the program as the user sees them: the
// widget under each shown, enabled control is that control; each control that a user presses
// answers a screen reader's press, and does what a click does; each caption is read as shown.

#include "app/App.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/Spoken.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowTour.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/PagePanel.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/ReadingOrder.h"
#include "ui/chrome/Revertlet.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Tablet.h"
#include "ui/chrome/UpDownArrows.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/CookieSheet.h"
#include "ui/prefs/Dontrename.h"
#include "ui/prefs/Help.h"
#include "ui/prefs/Settings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

using namespace zol;

namespace {

// A control of the window: a widget the program made and named, not one of Qt's own parts.
bool isControl(const QWidget* w) {
  return !w->isWindow() && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"));
}

// A control that takes no press of its own: a container (its pages, tabs and controls are
// looked at instead), a decoration or a plain text.
bool passive(QWidget* w) {
  static const std::set<QByteArray> kinds = {
      "zol::Canvas",     "zol::Rectangle",     "zol::Undertab",   "zol::Note",   "zol::Lock",
      "zol::PagePanel",  "zol::TabPanel",      "zol::Iconbox",    "zol::MainTB", "zol::Dontrename",
      "zol::Subcatblob", "zol::ProgressWheel", "zol::MUBookmark", "QLabel",      "QGroupBox",
      "zol::GroupBox",   "QProgressBar",       "QWidget",         "QFrame",
  };
  return !hasPress(w) && kinds.count(QByteArray(w->metaObject()->className()));
}

// The program's own controls, whose presses screen readers reach only through the program.
bool ownPressed(QWidget* w) {
  return !passive(w) && QByteArray(w->metaObject()->className()).startsWith("zol::") &&
         !qobject_cast<QAbstractItemView*>(w);
}

// The point a press aims at: the middle of the control, or of the largest piece of its mask.
QPoint aimOf(const QWidget* w) {
  QRect largest = w->rect();
  if (!w->mask().isEmpty()) {
    largest = {};
    for (const QRect& piece : w->mask()) {
      if (piece.width() * piece.height() > largest.width() * largest.height()) largest = piece;
    }
  }
  return largest.center();
}

// Shown to the user: visible, its aim inside every parent up to the window, none of them
// letting presses through to what lies below.
bool shownAt(QWidget* w, QWidget* top) {
  if (!w->isVisibleTo(top)) return false;
  QPoint p = aimOf(w);
  for (QWidget* c = w; c && c != top; c = c->parentWidget()) {
    if (!c->rect().contains(p) || c->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
    p = c->mapToParent(p);
  }
  return top->rect().contains(p);
}

// The page panels that the user switches by their tabs, lists or buttons; the preferences
// window's sections and the Sections pop-up are opened by the tour itself.
bool walkable(const PagePanel* panel) {
  return panel->objectName() != QLatin1String("PrefPanel") && panel->objectName() != QLatin1String("Sectionpanel");
}

// Runs the check on the window as it is, then again with every page of every page or tab panel
// shown in turn, the panels revealed on a page included.
void overPages(QWidget* top, const QString& where, const std::function<void(const QString&)>& check,
               std::set<const PagePanel*> done = {}) {
  check(where);
  for (PagePanel* panel : top->findChildren<PagePanel*>()) {
    if (done.count(panel) || !walkable(panel) || !shownAt(panel, top)) continue;
    done.insert(panel);
    const int original = panel->Value();
    for (int page = 0; page < panel->pageCount(); ++page) {
      if (page == original) continue;
      panel->setValue(page);
      QCoreApplication::processEvents();
      overPages(top, where + QLatin1Char('/') + test::controlName(panel) + QLatin1Char(':') + QString::number(page), check, done);
    }
    panel->setValue(original);
    QCoreApplication::processEvents();
  }
}

// Opens every window of the tour and hands each to `shown` while it is up, with the name of its stop.
void tourWindows(const std::function<void(const QString&, QWidget&)>& shown) {
  QString stopName;
  test::setWindowVisit([&](QWidget& window) { shown(stopName, window); });
  for (const test::WindowStop& stop : test::windowStops()) {
    stopName = QString::fromLatin1(stop.file);
    stop.picture();
  }
  test::setWindowVisit(nullptr);
}

// Every control that a press does not reach: "place: control under other".
std::set<QString> coveredControls(const QString& where, QWidget* top) {
  std::set<QString> found;
  for (QWidget* w : top->findChildren<QWidget*>()) {
    if (!isControl(w) || passive(w) || !w->isEnabled() || !shownAt(w, top)) continue;
    QWidget* hit = top->childAt(w->mapTo(top, aimOf(w)));
    if (hit == w || (hit && w->isAncestorOf(hit))) continue;
    QWidget* named = hit;
    while (named && named != top && !isControl(named)) named = named->parentWidget();
    found.insert(where + QStringLiteral(": ") + test::controlName(w) + QStringLiteral(" under ") +
                 (named == top ? QStringLiteral("(window)") : test::controlName(named)));
  }
  return found;
}

// The program's own pressed or toggled controls that tell a screen reader no action.
std::set<QString> silentControls(const QString& where, QWidget* top) {
  std::set<QString> found;
  for (QWidget* w : top->findChildren<QWidget*>()) {
    if (!isControl(w) || !ownPressed(w) || !w->isEnabled() || !shownAt(w, top)) continue;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    QAccessibleActionInterface* actions = a ? a->actionInterface() : nullptr;
    if (actions && !actions->actionNames().isEmpty()) continue;
    found.insert(where + QStringLiteral(": ") + test::controlName(w) + QStringLiteral(" (") +
                 QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(')'));
  }
  return found;
}

// The shown controls whose caption a screen reader reads otherwise than it is shown: "place:
// control reads "name", shows "caption"". A caption of signs alone (an arrow, a key symbol)
// may be read by what it means.
std::set<QString> misreadControls(const QString& where, QWidget* top) {
  std::set<QString> found;
  for (QWidget* w : top->findChildren<QWidget*>()) {
    if (!isControl(w) || !w->isVisibleTo(top)) continue;
    // A copy drawn as another control's shadow is not told as showing; the control is read.
    if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w); a && a->state().invisible) continue;
    const QString caption = test::shownCaption(w).simplified();
    if (std::none_of(caption.begin(), caption.end(), [](QChar c) { return c.isLetterOrNumber(); })) continue;
    const QString spoken = test::spokenName(w).simplified();
    if (spoken == caption) continue;
    found.insert(where + QStringLiteral(": ") + test::controlName(w) + QStringLiteral(" reads \"") + spoken +
                 QStringLiteral("\", shows \"") + caption + QLatin1Char('"'));
  }
  return found;
}

// Whether any of the control shows inside the window: it is visible, and some of it lies inside
// every parent up to the window.
bool insideWindow(QWidget* w, QWidget* top) {
  if (!w->isVisible() || w->window() != top) return false;
  QRect r = w->rect();
  for (QWidget* c = w; c != top; c = c->parentWidget()) {
    r = r.translated(c->pos()) & c->parentWidget()->rect();
    if (r.isEmpty()) return false;
  }
  return true;
}

// A text editor that takes a Tab as text: the walk by Tab ends there.
bool takesTab(QWidget* w) {
  if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) return !edit->isReadOnly() && !edit->tabChangesFocus();
  if (auto* edit = qobject_cast<QTextEdit*>(w)) return !edit->isReadOnly() && !edit->tabChangesFocus();
  return false;
}

// The Tab stops of the window, from where its focus is round to a stop met before, that lie out
// of sight: "place: control".
std::set<QString> tabStopsOutOfSight(const QString& where, QWidget* top) {
  std::set<QString> found;
  std::set<QWidget*> met;
  for (int step = 0; step < 400; ++step) {
    if (QWidget* focus = top->focusWidget(); focus && takesTab(focus)) break;
    test::input::key(top, Qt::Key_Tab);
    QWidget* now = top->focusWidget();
    if (!now || !met.insert(now).second) break;
    if (!insideWindow(now, top)) found.insert(where + QStringLiteral(": ") + test::controlName(now));
  }
  return found;
}

// What screen readers are told shows but lies wholly outside the window: "place: object".
void announcedOutside(QAccessibleInterface* node, const QRect& window, const QString& where, std::set<QString>& found,
                      int depth = 0) {
  if (!node || depth > 30) return;
  for (int i = 0; i < node->childCount(); ++i) {
    QAccessibleInterface* child = node->child(i);
    if (!child) continue;
    const QAccessible::State state = child->state();
    if (state.invisible || state.offscreen) continue;
    const QRect at = child->rect();
    if (!at.isEmpty() && !at.intersects(window)) {
      QObject* object = child->object();
      const QString name = object && object->isWidgetType() ? test::controlName(static_cast<QWidget*>(object))
                                                            : child->text(QAccessible::Name);
      found.insert(where + QStringLiteral(": ") + name);
      continue;
    }
    announcedOutside(child, window, where, found, depth + 1);
  }
}

std::set<QString> announcedOutside(const QString& where, QWidget* top) {
  std::set<QString> found;
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(top);
  if (window) announcedOutside(window, window->rect(), where, found);
  return found;
}

std::string listed(const std::set<QString>& items) {
  std::string text;
  for (const QString& item : items) text += "  " + item.toStdString() + "\n";
  return text;
}

class WindowWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(test::loaderDone());
    ASSERT_TRUE(test::addWindowFixture());
  }

  test::Program program_{QCoreApplication::applicationDirPath() + "/Resources"};
};

}  // namespace

TEST_F(WindowWalk, EveryShownEnabledControlIsTheWidgetUnderItsMiddle) {
  std::set<QString> covered;
  int windows = 0;
  tourWindows([&](const QString& name, QWidget& shown) {
    ++windows;
    overPages(&shown, name, [&](const QString& where) { covered.merge(coveredControls(where, &shown)); });
  });
  EXPECT_GT(windows, 30);
  EXPECT_TRUE(covered.empty()) << "covered controls:\n" << listed(covered);
}

TEST_F(WindowWalk, TabStopsOnlyOnControlsShownInsideTheWindow) {
  std::set<QString> outside;
  tourWindows([&](const QString& name, QWidget& shown) {
    test::input::activateAsWindowManager(&shown);
    overPages(&shown, name, [&](const QString& where) { outside.merge(tabStopsOutOfSight(where, &shown)); });
  });
  EXPECT_TRUE(outside.empty()) << "Tab stops out of sight:\n" << listed(outside);
}

TEST_F(WindowWalk, ScreenReadersAreToldOnlyOfWhatShows) {
  QAccessible::setActive(true);
  std::set<QString> outside;
  tourWindows([&](const QString& name, QWidget& shown) {
    overPages(&shown, name, [&](const QString& where) { outside.merge(announcedOutside(where, &shown)); });
  });
  EXPECT_TRUE(outside.empty()) << "announced as showing, outside the window:\n" << listed(outside);
}

// Screen readers meet every window of the program as a window or a dialog, none as a filler.
TEST_F(WindowWalk, EveryWindowReachesScreenReadersAsAWindow) {
  QAccessible::setActive(true);
  std::set<QString> others;
  tourWindows([&](const QString& name, QWidget& shown) {
    // The tour's sample of controls is no window of the program; a pop-up menu is a menu.
    if (name == QLatin1String("Controls") || shown.windowType() == Qt::Popup) return;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&shown);
    const QAccessible::Role role = a ? a->role() : QAccessible::NoRole;
    if (role != QAccessible::Window && role != QAccessible::Dialog) {
      others.insert(name + QStringLiteral(": role 0x") + QString::number(role, 16));
    }
  });
  EXPECT_TRUE(others.empty()) << "windows that are no window to screen readers:\n" << listed(others);
}

TEST_F(WindowWalk, EveryPressedControlAnswersAScreenReadersPress) {
  QAccessible::setActive(true);
  std::set<QString> silent;
  tourWindows([&](const QString& name, QWidget& shown) {
    overPages(&shown, name, [&](const QString& where) { silent.merge(silentControls(where, &shown)); });
  });
  EXPECT_TRUE(silent.empty()) << "controls without an accessible action:\n" << listed(silent);
}

TEST_F(WindowWalk, EveryCaptionIsReadAsItIsShown) {
  QAccessible::setActive(true);
  std::set<QString> misread;
  tourWindows([&](const QString& name, QWidget& shown) {
    overPages(&shown, name, [&](const QString& where) { misread.merge(misreadControls(where, &shown)); });
  });
  EXPECT_TRUE(misread.empty()) << "controls read otherwise than shown:\n" << listed(misread);
}

namespace {

// Runs a control's accessible action as a screen reader does; false when it offers none of that name.
bool act(QWidget* control, const QString& action) {
  QAccessibleInterface* a = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
  QAccessibleActionInterface* actions = a ? a->actionInterface() : nullptr;
  if (!actions || !actions->actionNames().contains(action)) return false;
  actions->doAction(action);
  return true;
}

QWidget* settingsControl(const char* name) {
  Settings& w = Settings::get();
  QWidget* control = w.control(QString::fromLatin1(name));
  return control ? control : w.MyToolbar->findChild<QWidget*>(QString::fromLatin1(name));
}

QString fieldText(const char* name) {
  auto* field = qobject_cast<QLineEdit*>(settingsControl(name));
  return field ? field->text() : QString();
}

// One control pressed by a screen reader: where it is shown, what it is, which action, and the
// effect a click has.
struct AccessiblePress {
  const char* what;
  std::function<QWidget*()> open;  // shows the control's window and gives the control
  QString action;
  std::function<bool()> done;  // the click's effect is there
};

}  // namespace

TEST_F(WindowWalk, AScreenReadersPressDoesWhatAClickDoes) {
  QAccessible::setActive(true);
  const auto section = [](const char* item, const char* control) {
    return [item, control] {
      Settings::get().show();
      test::input::clickControl(&Settings::get(), QString::fromLatin1(item));
      return settingsControl(control);
    };
  };
  const auto mainControl = [](const char* name, int index = -1) {
    return [name, index] {
      Main::get().show();
      return findControl(&Main::get(), QString::fromLatin1(name), index);
    };
  };
  // The assistant's first page, "Auto retrieval" on or off before the action.
  const auto assistant = [](const char* control, bool retrieval) {
    return [control, retrieval] {
      Settings::get().show();
      test::input::clickControl(&Settings::get(), QStringLiteral("ToolInitial"));
      qobject_cast<PagePanel*>(settingsControl("InitialPanel"))->setValue(0);
      Main::get().Dryswitch->setValue(retrieval);
      return settingsControl(control);
    };
  };
  const QString press = QAccessibleActionInterface::pressAction();
  const QString toggle = QAccessibleActionInterface::toggleAction();
  const AccessiblePress cases[] = {
      {"a section button of the preferences toolbar, toggled", section("ToolGeneral", "ToolNetwork"), toggle,
       [] { return Settings::get().TBItem == "ToolNetwork" && Settings::get().windowTitle() == "Network Options"; }},
      {"a section button of the preferences toolbar, pressed", section("ToolGeneral", "ToolAbout"), press,
       [] {
         return Settings::get().TBItem == "ToolAbout" && Dontrename::pushed(Settings::get().MyToolbar->ToolAbout);
       }},
      {"the help button of the connections", section("ToolNetwork", "Canvas18"), press,
       [] { return Help::exists() && Help::get().isVisible(); }},
      {"the Sections stepper", section("ToolSections", "Canvas22"), press,
       [] { return qobject_cast<QComboBox*>(settingsControl("PopupMenu38"))->currentIndex() == 1; }},
      {"the assistant's Next", section("ToolInitial", "Canvas20"), press,
       [] { return qobject_cast<PagePanel*>(settingsControl("InitialPanel"))->Value() == 1; }},
      {"the link to the speed test", section("ToolNetwork", "PrefsLink4"), press,
       [] { return Settings::get().TBItem == "ToolInitial"; }},
      {"the segments' arrows", section("ToolNetwork", "UpDownArrows16"), QAccessibleActionInterface::increaseAction(),
       [] { return fieldText("textfield") == "7"; }},
      {"the main toolbar's Settings", mainControl("TBSettings"), press,
       [] { return Settings::exists() && Settings::get().isVisible(); }},
      {"the Downloads tab", mainControl("Tabbed", 2), press, [] { return Tabs::isDownloads(Tabs::Active()); }},
      {"the retrieval switch", mainControl("Dryswitch"), toggle, [] { return !Main::get().Dryswitch->Value(); }},
      // A click on the assistant's entry mode also sets the main window's "Auto retrieval".
      {"the assistant's Manual Entry, toggled", assistant("Manual", true), toggle,
       [] { return !Main::get().Dryswitch->Value(); }},
      {"the assistant's Automatic Entry, toggled", assistant("Automatic", false), toggle,
       [] { return Main::get().Dryswitch->Value(); }},
      {"\"Always Use this:\", toggled",
       [] {
         Settings::get().show();
         test::input::clickControl(&Settings::get(), QStringLiteral("ToolInterface"));
         qobject_cast<PagePanel*>(settingsControl("pPanel1"))->setValue(0);
         qobject_cast<QRadioButton*>(settingsControl("CtrlRemember"))->setChecked(true);
         return settingsControl("CtrlForget");
       },
       toggle,
       [] {
         return qobject_cast<QRadioButton*>(settingsControl("CtrlForget"))->isChecked() &&
                settingsControl("WinTop")->isEnabled();
       }},
      {"\"Always send cookies\", toggled",
       [] {
         Settings::get().show();
         test::input::clickControl(&Settings::get(), QStringLiteral("ToolNetwork"));
         Cookiez::get().ShowWithin(&Settings::get());
         Cookiez::get().RadioButton1->setChecked(true);
         return Cookiez::get().RadioButton3;
       },
       toggle, [] { return Cookiez::exists() && !Cookiez::get().ListBox1->isEnabled(); }},
  };
  for (const AccessiblePress& c : cases) {
    SCOPED_TRACE(c.what);
    Tabs::Swap("Bookmarks");
    Main::get().Dryswitch->setValue(true);
    if (Cookiez::exists()) Cookiez::get().close();
    Settings::get().Cancel();
    if (Help::exists()) Help::get().hide();
    QWidget* control = c.open();
    ASSERT_NE(control, nullptr);
    ASSERT_FALSE(c.done());
    EXPECT_TRUE(act(control, c.action));
    EXPECT_TRUE(test::spinUntil(c.done));
  }
}

// A press through the window on a control laid under a check box or radio button reaches it.
TEST_F(WindowWalk, PressesReachTheControlsLaidUnderCheckBoxesAndRadioButtons) {
  const auto field = [](const char* name) { return [name] { return fieldText(name); }; };
  const auto oneMore = [](const QString& before) { return QString::number(before.toInt() + 1); };
  struct Case {
    const char* control;
    int tab;    // of the Network section's tab panel
    QPoint at;  // in the control
    std::function<QString()> observe;
    std::function<QString(const QString&)> after;  // what a press makes of what was observed before
  };
  const Case cases[] = {
      {"UpDownArrows16", 0, {6, 4}, field("textfield"), oneMore},
      {"UpDownArrows9", 1, {6, 4}, field("BConnections"), oneMore},
      {"PrefsLink4", 0, {10, 10}, [] { return Settings::get().TBItem; }, [](const QString&) { return "ToolInitial"; }},
      {"Revertlet18", 0, {7, 7}, field("Percentage"), [](const QString&) { return "70"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Settings::get().Cancel();
    Settings::get().show();
    test::input::clickControl(&Settings::get(), "ToolNetwork");
    qobject_cast<PagePanel*>(settingsControl("Connections"))->setValue(c.tab);
    qobject_cast<QLineEdit*>(settingsControl("Percentage"))->setText("50");
    QCoreApplication::processEvents();
    QWidget* control = settingsControl(c.control);
    ASSERT_NE(control, nullptr);
    const QString expected = c.after(c.observe());
    test::input::click(control, c.at);
    EXPECT_TRUE(test::spinUntil([&] { return c.observe() == expected; })) << c.observe().toStdString();
  }
}

// Each window's title is its own, with no name of the program after it; a window without a
// title shows none, not the program's name.
TEST_F(WindowWalk, EveryWindowShowsExactlyItsOwnTitle) {
  App::Identify();
  // The window system appends a display name, when one is set, to every title; unset, it follows the name.
  QCoreApplication::setApplicationName("Probe");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Probe");
  App::Identify();

  const QString none;  // blanks, which the window system shows as they are
  const std::map<QString, QString> expected = {
      {"About", none},
      {"Legends", "Icon Legends"},
      {"Service", "Service Codes"},
      {"Settings-General", "General Settings"},
      {"Settings-Network", "Network Options"},
      {"Settings-Sections", "Sections"},
      {"Settings-Sections-Downloads", "Sections"},
      {"Settings-Appearance", "Appearance Preferences"},
      {"Settings-Advanced", "Advanced Options"},
      {"Settings-Initial", "Initial Setup"},
      {"Settings-Initial-Speed", "Initial Setup"},
      {"Settings-Initial-Import", "Initial Setup"},
      {"Settings-About", "About Zol Tarnquill"},
      {"Help", none},
      {"Details-General", "Edit Bookmark"},
  };
  std::map<QString, QString> seen;
  tourWindows([&](const QString& name, QWidget& shown) {
    // The program's framed windows; the tour's sample of controls is a window of its own.
    const bool framed = !shown.windowFlags().testFlag(Qt::FramelessWindowHint) && shown.windowType() != Qt::Popup;
    if (framed && name != QLatin1String("Controls")) seen[name] = shown.windowTitle();
  });
  for (const auto& [name, title] : expected) {
    ASSERT_TRUE(seen.count(name)) << name.toStdString();
    if (title.isNull()) {
      EXPECT_TRUE(seen[name].trimmed().isEmpty()) << name.toStdString() << ": " << seen[name].toStdString();
    } else {
      EXPECT_EQ(seen[name], title) << name.toStdString();
    }
  }
  // The window system gives a window whose title is empty the program's name instead.
  for (const auto& [name, title] : seen) EXPECT_FALSE(title.isEmpty()) << name.toStdString();
}

namespace {

// A control that a click works, so the keyboard must reach it: what the program presses,
// buttons, fields, pop-ups, lists and sliders. The arrows beside a number field are stepped
// with the field's arrow keys, and of a toolbar that is a tab strip only the pushed section
// is a Tab stop (the arrow keys go between its sections).
bool clickable(QWidget* w, QWidget* top) {
  if (!isControl(w) || !w->isEnabled() || !shownAt(w, top)) return false;
  if (qobject_cast<UpDownArrows*>(w) || qobject_cast<Tablet*>(w)) return false;
  if (auto* tool = qobject_cast<QToolButton*>(w); tool && qobject_cast<Dontrename*>(tool->parentWidget())) {
    return tool->isChecked();
  }
  if (hasPress(w)) return true;
  if (passive(w)) return false;
  // A scroll bar moves with the keys of what it scrolls.
  if (qobject_cast<QScrollBar*>(w)) return false;
  return qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
         qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractSlider*>(w) ||
         qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<PrefsLink*>(w) ||
         qobject_cast<Revertlet*>(w) || qobject_cast<Switchex*>(w);
}


// The stops of one round of Tab (or Shift+Tab) from where the keyboard is: the round ends on
// the stop it started from; `closed` is false when the keys never got back there.
struct Round {
  std::vector<QWidget*> stops;
  bool closed = false;
  bool editor = false;  // the keys met a text editor that takes Tab as text
};

// `step` sees each move of the keyboard, from the stop it leaves to the one it reaches.
Round walkRound(QWidget* top, Qt::KeyboardModifiers mods,
                const std::function<void(QWidget*, QWidget*)>& step = [](QWidget*, QWidget*) {}) {
  Round round;
  QWidget* start = top->focusWidget();
  if (!start) return round;
  QWidget* last = start;
  for (int n = 0; n < 400; ++n) {
    test::input::key(top, Qt::Key_Tab, mods);
    QWidget* now = top->focusWidget();
    if (!now) return round;
    if (takesTab(now)) {
      round.editor = true;
      return round;
    }
    step(last, now);
    last = now;
    if (now == start) {
      round.stops.insert(round.stops.begin(), start);
      round.closed = true;
      return round;
    }
    if (std::find(round.stops.begin(), round.stops.end(), now) != round.stops.end()) return round;  // caught
    round.stops.push_back(now);
  }
  return round;
}

std::string named(const std::vector<QWidget*>& stops) {
  std::string text;
  for (QWidget* w : stops) text += " " + test::controlName(w).toStdString();
  return text;
}

// Where a part of a container is read: a stop where it stands, a group where its first stop
// stands (a page that spans its tab strip's row is read below the strip).
QPoint readAt(QWidget* side, const std::vector<QWidget*>& stops) {
  if (std::find(stops.begin(), stops.end(), side) != stops.end()) return side->pos();
  QPoint at = side->pos();
  bool found = false;
  for (QWidget* stop : stops) {
    if (!side->isAncestorOf(stop)) continue;
    const QPoint p = stop->mapTo(side, QPoint()) + side->pos();
    if (!found || p.y() < at.y() || (p.y() == at.y() && p.x() < at.x())) at = p;
    found = true;
  }
  return at;
}

// Whether the keyboard's step from `a` to `b` goes on in reading order: in the container that
// holds both, the part holding `b` is read in a row below the part holding `a`, or in its row
// to the right (a group is read whole where it stands).
bool readsOn(QWidget* a, QWidget* b, const std::vector<QWidget*>& stops) {
  if (a->isAncestorOf(b) || b->isAncestorOf(a)) return true;
  QWidget* sideA = a;
  while (!sideA->parentWidget()->isAncestorOf(b)) sideA = sideA->parentWidget();
  QWidget* sideB = b;
  while (sideB->parentWidget() != sideA->parentWidget()) sideB = sideB->parentWidget();
  const QPoint from = readAt(sideA, stops);
  const QPoint to = readAt(sideB, stops);
  if (to.y() > from.y() + kRowTolerance) return true;
  return to.y() >= from.y() - kRowTolerance && to.x() >= from.x();
}

// The faults of the keyboard in one window as shown: "place: what".
std::set<QString> keyboardFaults(const QString& where, QWidget* top) {
  std::set<QString> found;
  const auto fault = [&](const QString& what) { found.insert(where + QStringLiteral(": ") + what); };
  // The walk starts from the window's first stop, with the window in front.
  test::input::activateAsWindowManager(top);
  if (!top->isActiveWindow()) return found;
  test::input::key(top, Qt::Key_Tab);
  if (QWidget* focus = top->focusWidget(); !focus || takesTab(focus)) return found;
  // Each stop seen with the keyboard on it, and again once the keyboard has left it.
  std::map<QWidget*, QImage> focusedLook;
  std::set<QWidget*> unmarked;
  if (QWidget* start = top->focusWidget(); start && clickable(start, top)) focusedLook[start] = start->grab().toImage();
  const Round forward = walkRound(top, {}, [&](QWidget* left, QWidget* reached) {
    if (left == reached) return;  // a window of one stop: the keyboard never leaves it
    if (auto on = focusedLook.find(left); on != focusedLook.end() && on->second == left->grab().toImage()) {
      unmarked.insert(left);
    }
    if (clickable(reached, top)) focusedLook[reached] = reached->grab().toImage();
  });
  if (forward.editor) return found;
  if (!forward.closed) {
    fault(QStringLiteral("Tab never comes round:") + QString::fromStdString(named(forward.stops)));
    return found;
  }
  for (QWidget* w : unmarked) fault(QStringLiteral("no focus mark on ") + test::controlName(w));
  // One round reads the window once: only the wrap from its end to its start goes back.
  QStringList against;
  for (std::size_t i = 0; i < forward.stops.size(); ++i) {
    QWidget* from = forward.stops[i];
    QWidget* to = forward.stops[(i + 1) % forward.stops.size()];
    if (!readsOn(from, to, forward.stops))
      against << test::controlName(from) + QStringLiteral(" > ") + test::controlName(to);
  }
  if (against.size() > 1) {
    fault(QStringLiteral("Tab goes against reading order: ") + against.join(QStringLiteral(", ")) +
          QStringLiteral(" in") + QString::fromStdString(named(forward.stops)));
  }
  Round backward = walkRound(top, Qt::ShiftModifier);
  std::vector<QWidget*> expected(forward.stops.begin() + 1, forward.stops.end());
  std::reverse(expected.begin(), expected.end());
  expected.insert(expected.begin(), forward.stops.front());
  if (backward.editor) return found;
  if (!backward.closed || backward.stops != expected) {
    fault(QStringLiteral("Shift+Tab is no round of Tab backwards:") + QString::fromStdString(named(backward.stops)) +
          QStringLiteral(" /") + QString::fromStdString(named(expected)));
  }
  for (QWidget* w : top->findChildren<QWidget*>()) {
    const auto reached = [&](QWidget* c) { return std::find(forward.stops.begin(), forward.stops.end(), c) != forward.stops.end(); };
    // Of radio buttons that exclude each other Tab reaches one; the arrow keys the rest.
    if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->autoExclusive()) {
      const auto group = radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
      if (std::any_of(group.begin(), group.end(), [&](QRadioButton* r) { return r->autoExclusive() && reached(r); })) {
        continue;
      }
    }
    if (clickable(w, top) && !reached(w)) {
      fault(QStringLiteral("Tab never reaches ") + test::controlName(w) + QStringLiteral(", only") +
            QString::fromStdString(named(forward.stops)));
    }
  }
  return found;
}

}  // namespace

// From each window's first control, Tab and Shift+Tab each walk every control a click works
// once round, each showing that it has the keyboard.
TEST_F(WindowWalk, TheKeyboardWalksEveryWindowRound) {
  std::set<QString> faults;
  tourWindows([&](const QString& name, QWidget& shown) {
    if (name == QLatin1String("Controls") || shown.windowType() == Qt::Popup) return;
    test::input::activateAsWindowManager(&shown);
    overPages(&shown, name, [&](const QString& where) { faults.merge(keyboardFaults(where, &shown)); });
  });
  EXPECT_TRUE(faults.empty()) << "keyboard faults:\n" << listed(faults);
}
