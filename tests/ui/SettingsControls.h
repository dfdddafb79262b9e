#pragma once

// The preferences window and its controls by name, for the tests of that window.

#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/PagePanel.h"
#include "ui/chrome/TabPanel.h"
#include "ui/main/Main.h"
#include "ui/prefs/Dontrename.h"
#include "ui/prefs/Settings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zol::test {

inline Settings& S() { return Settings::get(); }

// The control of that name and kind; a failure of the test when there is none.
template <class T = QWidget>
T* ctrl(const char* name) {
  T* w = dynamic_cast<T*>(S().control(QString::fromLatin1(name)));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// A control's place in the window's content area.
inline QRect placeOf(const QWidget* w) { return QRect(w->mapTo(S().content(), QPoint()), w->size()); }

// The window's control of that name clicked at its centre through the window; a failure of the
// test when there is none.
inline void clickOn(const char* name) { EXPECT_TRUE(input::clickControl(&S(), QString::fromLatin1(name))) << name; }

// The window shown and given the keyboard, as the window manager does with a click on it.
inline void showInFront() {
  S().show();
  input::activateAsWindowManager(&S());
}

// The window brought to the front again, as a click on it does. Offscreen no other window takes
// the front when it hides, as a window manager's would: the main window takes it first.
inline void bringToFront() {
  input::activateAsWindowManager(&Main::get());
  S().show();
  input::activateAsWindowManager(&S());
}

// Chooses a row of a list with a click on it, through the window.
inline void chooseRow(const char* list, int row) {
  auto* box = ctrl<ListBox>(list);
  if (!box) return;
  input::click(box->viewport(), box->rowRect(row).center());
  EXPECT_EQ(box->listIndex(), row) << list;
}

// Replaces a field's text as a user does: a click into it, select all, delete, then the keys.
inline void typeInto(const char* field, const QString& text) {
  if (QWidget* w = ctrl<QWidget>(field)) input::replaceText(w, text);
}

// Shows a section as a user does: a click on its toolbar button, through the window.
inline void showSection(const char* item) {
  // A hand clicks only a window that shows.
  if (!S().isVisible()) {
    S().show();
    QCoreApplication::processEvents();
  }
  Dontrename* bar = S().MyToolbar;
  for (int i = 0; i < bar->count(); ++i) {
    QAction* action = bar->Item(i);
    if (Dontrename::nameOf(action) != QLatin1String(item)) continue;
    QWidget* button = bar->widgetForAction(action);
    ASSERT_NE(button, nullptr) << item;
    input::click(button);
    EXPECT_EQ(S().TBItem, QString::fromLatin1(item));
    return;
  }
  ADD_FAILURE() << "no toolbar item " << item;
}

// Shows a page of a tab panel with a click on its tab, through the window.
inline void showTab(const char* panel, int index) {
  auto* tabs = ctrl<TabPanel>(panel);
  if (!tabs) return;
  input::clickTab(tabs, index);
  EXPECT_EQ(tabs->Value(), index) << panel;
}

// Steps the Initial Setup pages with their Previous and Next buttons until the page is shown.
inline void showInitialPage(int page) {
  auto* pages = ctrl<PagePanel>("InitialPanel");
  if (!pages) return;
  for (int step = 0; step < 4 && pages->Value() != page; ++step) {
    input::click(ctrl<QWidget>(pages->Value() < page ? "Canvas20" : "Canvas19"));
  }
  EXPECT_EQ(pages->Value(), page);
}

// Chooses an item of a pop-up menu as a hand does: a click opens it, a click on the item picks it.
inline void chooseItem(QComboBox* menu, int index) {
  input::click(menu);
  QAbstractItemView* view = menu->view();
  ASSERT_TRUE(spinUntil([&] { return view->isVisible(); }));
  const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
  input::moveTo(view->viewport(), at);
  input::click(view->viewport(), at);
  EXPECT_TRUE(spinUntil([&] { return !view->isVisible(); }));
  EXPECT_EQ(menu->currentIndex(), index);
}

// Brings a control into view as a user does: its section's toolbar button, then each page or tab
// that holds it, outermost first.
inline void reveal(QWidget* control) {
  if (!control) return;
  QString section;
  std::vector<std::pair<PagePanel*, int>> pages;
  for (QWidget* c = control; c && c != S().content(); c = c->parentWidget()) {
    const QString name = c->objectName();
    if (name == "Panel1") section = "ToolGeneral";
    if (name == "Panel2") section = "ToolInterface";
    if (name == "Panel3") section = "ToolInitial";
    if (name == "Connections") section = "ToolNetwork";
    if (name == "Sectionpanel" || name == "Booktabs") section = "ToolSections";
    if (name == "Booktabs") pages.insert(pages.begin(), {ctrl<PagePanel>("Sectionpanel"), 0});
    QWidget* page = c->parentWidget();
    if (auto* panel = qobject_cast<PagePanel*>(page ? page->parentWidget() : nullptr)) {
      for (int i = 0; i < panel->pageCount(); ++i) {
        if (panel->page(i) == page) pages.insert(pages.begin(), {panel, i});
      }
    }
  }
  static const char* const kPrefPages[] = {nullptr, "ToolSections", "ToolNetwork", "ToolAbout", "ToolAdvanced"};
  for (const auto& [panel, page] : pages) {
    if (section.isEmpty() && panel->objectName() == "PrefPanel" && page > 0 && page < 5) section = kPrefPages[page];
  }
  if (!section.isEmpty()) showSection(section.toLatin1().constData());
  // The Appearance list's row of each page of its panel.
  static const int kRowOfPage[] = {0, 3, 4, 2, 6, 1, 5, 7};
  for (const auto& [panel, page] : pages) {
    if (panel->Value() == page) continue;
    const QByteArray name = panel->objectName().toLatin1();
    if (qobject_cast<TabPanel*>(panel)) {
      showTab(name.constData(), page);
    } else if (name == "pPanel1" && page < 8) {
      chooseRow("ListBox1", kRowOfPage[page]);
    } else if (name == "InitialPanel") {
      showInitialPage(page);
    } else if (name == "Sectionpanel") {
      chooseItem(ctrl<QComboBox>("PopupMenu38"), page);
    }
  }
}
inline void reveal(const char* name) { reveal(ctrl<QWidget>(name)); }

}  // namespace zol::test
