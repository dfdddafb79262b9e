/*
 * Checks NewMenu's item numbering, submenu numbering, error reports, style settings and real
 * pop-up. Most tests that need a choice put a Chooser in place of the function behind
 * NewMenu::popUp(), so Show returns at once with a scripted answer and the Action signal can be
 * examined. The last test leaves the real pop-up in place and closes it from a timer. Item numbers
 * count from 1 throughout, and separator lines take a number too.
 */
#include "tests/support/Spin.h"
#include "ui/chrome/NewMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace zol;

namespace {

// Answers the pop-up by choosing the item at a path of item numbers through the submenus;
// an empty path dismisses it.
class Chooser {
 public:
  // The current function is saved in the initializer list, before the body overwrites it. The
  // lambda holds its own copy of the path, so it doesn't depend on the caller's vector.
  explicit Chooser(std::vector<int> path) : saved_(NewMenu::popUp()) {
    NewMenu::popUp() = [path](QMenu& menu, const QPoint&, QAction*) -> QAction* {
      QMenu* in = &menu;
      QAction* chosen = nullptr;
      // Path {2, 1} takes index 1 of the top menu, steps into its submenu, then takes index 0
      // there. A number outside the menu makes value() yield null, which counts as a dismissal.
      // Each number but the last must name an item with a submenu, because the next round reads
      // through that pointer.
      for (int n : path) {
        chosen = in->actions().value(n - 1);
        if (!chosen) return nullptr;
        in = chosen->menu();
      }
      return chosen;
    };
  }
  // popUp() is shared by all menus, so without this the scripted answer would stay in force for
  // later tests, including the one that needs the real pop-up.
  ~Chooser() { NewMenu::popUp() = saved_; }

 private:
  NewMenu::PopUp saved_;
};

struct Choice {
  QString menu;
  int item = 0;
  int id = 0;
};

// The window's contextual menu: Open, a submenu at item 2, a line, Paste.
class ContextMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    context = new NewMenu(&window);
    sub = new NewMenu(&window);
    for (const char* t : {"Open", "Copy To", "-", "Paste"}) context->Append(t);
    for (const char* t : {"Reading", "Tools"}) sub->Append(t);
    context->setSubmenu(2, sub);
    // Only the top menu is connected, so a choice made in the submenu has to arrive through the
    // top menu's signal, with the submenu as its argument.
    QObject::connect(context, &NewMenu::Action, [this](NewMenu* menu, int item) {
      choices.push_back({menu->Text(item), item, menu->MenuID()});
    });
  }

  QWidget window;
  NewMenu* context = nullptr;
  NewMenu* sub = nullptr;
  std::vector<Choice> choices;
};

}  // namespace

TEST_F(ContextMenu, TheChoiceIsReportedWithItsMenuAndItemNumber) {
  struct Case {
    std::vector<int> path;
    const char* text;  // nullptr: no Action
    int item;
    int id;
  } cases[] = {
      {{1}, "Open", 1, 37},
      {{4}, "Paste", 4, 37},
      {{2, 1}, "Reading", 1, 1},
      {{2, 2}, "Tools", 2, 1},
      {{}, nullptr, 0, 0},  // dismissed
  };
  for (const Case& c : cases) {
    choices.clear();
    // Lives for one round of the loop, so each case restores the previous function before the next
    // one installs its own, even when the round ends early.
    Chooser answer(c.path);
    context->Show(10, 10);
    if (!c.text) {
      EXPECT_TRUE(choices.empty());
      continue;
    }
    // Stops the test here if nothing was reported, since the lines below read the first element.
    ASSERT_EQ(choices.size(), 1u) << c.text;
    EXPECT_EQ(choices[0].menu, QString::fromLatin1(c.text));
    EXPECT_EQ(choices[0].item, c.item) << c.text;
    EXPECT_EQ(choices[0].id, c.id) << c.text;
  }
}

TEST(NewMenuNumbers, SubmenusOfOneParentCountUpAndTheFirstInDepthOrderIsReported) {
  QWidget window;
  NewMenu root(&window);
  NewMenu a(&window), b(&window), c(&window), nested(&window);
  for (NewMenu* m : {&root, &a, &b, &c, &nested}) {
    for (const char* t : {"one", "two", "three"}) m->Append(t);
  }
  EXPECT_EQ(root.MenuID(), NewMenu::kMenuID);
  // The order of these calls fixes the numbers: a gets 1, b gets 2 and c gets 3 from root, while
  // nested gets its number from a in between without using up one of root's.
  root.setSubmenu(1, &a);
  root.setSubmenu(2, &b);
  a.setSubmenu(3, &nested);  // a's own count starts again
  root.setSubmenu(3, &c);
  struct Numbers {
    NewMenu* menu;
    int id;
  } numbers[] = {{&root, 37}, {&a, 1}, {&b, 2}, {&c, 3}, {&nested, 1}};
  for (const Numbers& n : numbers) EXPECT_EQ(n.menu->MenuID(), n.id);
  EXPECT_EQ(root.LastMenuIDAssigned(), 3);
  EXPECT_EQ(a.LastMenuIDAssigned(), 1);

  // nested shares number 1 with a; a choice in nested is reported as made in a.
  NewMenu* reported = nullptr;
  int item = 0;
  QObject::connect(&root, &NewMenu::Action, [&](NewMenu* m, int i) {
    reported = m;
    item = i;
  });
  // Item 1 of root opens a, item 3 of a opens nested, and item 2 is chosen there.
  Chooser answer({1, 3, 2});
  root.Show(0, 0);
  ASSERT_NE(reported, nullptr);
  EXPECT_EQ(reported->Ref(), a.Ref());
  EXPECT_EQ(item, 2);
  // The search itself: the root first, then depth first.
  EXPECT_EQ(NewMenu::FindMenu(root.Ref(), 37), root.Ref());
  // Both a and nested bear number 1; a is met first on the way down, so it is the answer.
  EXPECT_EQ(NewMenu::FindMenu(root.Ref(), 1), a.Ref());
  EXPECT_EQ(NewMenu::FindMenu(root.Ref(), 3), c.Ref());
  EXPECT_EQ(NewMenu::FindMenu(root.Ref(), 4), nullptr);
}

TEST(NewMenuItems, ItemsOutOfRangeReportAndAnswerEmpty) {
  QWidget window;
  NewMenu menu(&window);
  menu.Append("one");
  menu.Append("two");
  QStringList errors;
  QObject::connect(&menu, &NewMenu::MacOSError, [&](const QString& op, const QString& fn, int status) {
    errors << op + "/" + fn;
    EXPECT_EQ(status, NewMenu::kItemNotFound);
  });
  // The menu holds two items, so 3 is the first number past the end. Insert is tried with 4.
  struct Case {
    const char* what;
    std::function<void()> run;
    const char* error;  // nullptr: silently nothing
  } cases[] = {
      {"Text 0", [&] { EXPECT_EQ(menu.Text(0), ""); }, "GetText/CopyMenuItemTextAsCFString"},
      {"Text 3", [&] { EXPECT_EQ(menu.Text(3), ""); }, "GetText/CopyMenuItemTextAsCFString"},
      {"set Text 9", [&] { menu.setText(9, "x"); }, "SetText/SetMenuItemTextWithCFString"},
      {"Enabled -1", [&] { EXPECT_FALSE(menu.Enabled(-1)); }, "GetEnabled/GetMenuItemAttributes"},
      {"set Enabled 3", [&] { menu.setEnabled(3, false); }, "SetEnabled/ChangeMenuItemAttributes"},
      {"Submenu 5", [&] { EXPECT_EQ(menu.Submenu(5), nullptr); }, "GetSubmenu/GetMenuItemHierarchicalMenu"},
      {"Indent 7", [&] { EXPECT_EQ(menu.Indent(7), 0); }, "GetIndent/GetMenuItemIndent"},
      {"Insert 4", [&] { menu.Insert(4, "x"); }, "Insert/InsertMenuItemTextWithCFString"},
      {"set Icon 3", [&] { menu.setIcon(3, "note"); }, "SetIcon/SetMenuItemIconHandle"},
      {"Checked 3", [&] { EXPECT_FALSE(menu.Checked(3)); }, nullptr},
      {"Bold 3", [&] { EXPECT_FALSE(menu.Bold(3)); }, nullptr},
      {"Remove 3", [&] { menu.Remove(3); }, nullptr},
      {"set Checked 3", [&] { menu.setChecked(3, true); }, nullptr},
  };
  for (const Case& c : cases) {
    // The list is emptied for each case so that the comparison below demands exactly the one
    // expected error, or none.
    errors.clear();
    c.run();
    EXPECT_EQ(errors, c.error ? QStringList{QString::fromLatin1(c.error)} : QStringList()) << c.what;
    EXPECT_EQ(menu.Count(), 2) << c.what;
  }
}

TEST(NewMenuItems, TextsMarksStylesAndSizes) {
  QWidget window;
  NewMenu menu(&window);
  menu.Append("Second");
  menu.Insert(1, "First");
  EXPECT_EQ(menu.Text(1), "First");
  EXPECT_EQ(menu.Text(2), "Second");
  menu.setChecked(2, true);
  EXPECT_TRUE(menu.Checked(2));
  EXPECT_FALSE(menu.Checked(1));
  menu.setBold(1, true);
  menu.setItalic(1, true);  // replaces the whole style
  EXPECT_FALSE(menu.Bold(1));
  EXPECT_TRUE(menu.Italic(1));
  menu.setItalic(1, false);
  EXPECT_FALSE(menu.Italic(1));

  menu.setTextFont("Verdana");
  // The rows run in order on one menu, and a refused size leaves the previous one: 8 and 25 still
  // read 11 from the first row. 9 and 24 are taken, and a negative size reads back as 0.
  struct Size {
    int asked;
    int kept;
  } sizes[] = {{11, 11}, {8, 11}, {25, 11}, {9, 9}, {24, 24}, {0, 0}, {-3, 0}};
  for (const Size& s : sizes) {
    menu.setTextSize(s.asked);
    EXPECT_EQ(menu.TextSize(), s.kept) << s.asked;
    EXPECT_EQ(menu.TextFont(), "Verdana") << s.asked;
  }
}

TEST(NewMenuItems, AMenuCannotBecomeItsOwnSubmenu) {
  QWidget window;
  NewMenu outer(&window), inner(&window);
  outer.Append("a");
  inner.Append("b");
  outer.setSubmenu(1, &inner);
  QStringList errors;
  QObject::connect(&inner, &NewMenu::MacOSError, [&](const QString& op, const QString&, int) { errors << op; });
  // The outer menu already contains the inner one, so this would close a loop. The listener is on
  // the inner menu alone, which is why one error is expected although two calls are refused.
  inner.setSubmenu(1, &outer);
  outer.setSubmenu(1, &outer);
  EXPECT_EQ(errors, QStringList{"SetSubmenu"});
  EXPECT_EQ(inner.Submenu(1), nullptr);
  // No menu here has number 99, so the search must visit the whole tree; with a loop in it, it
  // would not come to an end.
  EXPECT_EQ(NewMenu::FindMenu(outer.Ref(), 99), nullptr);  // the search ends
}

TEST(NewMenuPopUp, ShowsTheRealMenuWithItsItemsAndADismissRaisesNothing) {
  QWidget window;
  window.resize(300, 200);
  window.show();
  NewMenu menu(&window);
  menu.setTextSize(11);
  for (const char* t : {"One", "-", "Two", "Three"}) menu.Append(t);
  menu.setEnabled(3, false);
  int actions = 0;
  QObject::connect(&menu, &NewMenu::Action, [&](NewMenu*, int) { ++actions; });
  QStringList seen;
  // Set up before Show, because the real pop-up runs its own event loop and holds the test there
  // until it closes. The timer fires inside that loop, reads the items and closes the menu without
  // a choice.
  QTimer::singleShot(50, [&] {
    auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!shown) return;
    for (QAction* a : shown->actions()) seen << (a->isSeparator() ? "-" : a->text() + (a->isEnabled() ? "" : " (off)"));
    EXPECT_EQ(shown->font().pixelSize(), 11);
    shown->close();
  });
  menu.Show(20, 30);
  EXPECT_EQ(seen, (QStringList{"One", "-", "Two (off)", "Three"}));
  EXPECT_EQ(actions, 0);
  EXPECT_FALSE(menu.isVisible());  // the control itself never shows
}
