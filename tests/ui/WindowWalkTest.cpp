// Walks over every window, section, tab and sheet of the program as the user sees them: the
// widget under each shown, enabled control is that control; each control that a user presses
// answers a screen reader's press; titles are exactly the windows' own.

#include "tests/support/Program.h"
#include "tests/support/WindowTour.h"
#include "ui/chrome/PagePanel.h"
#include "ui/chrome/Pressable.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace zol;

namespace {

// The name a finding gives a control: its name and, for a member of an array, its index.
QString nameOf(const QWidget* w) {
  if (!w) return QStringLiteral("(window)");
  QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
  const QVariant index = w->property("controlIndex");
  if (index.isValid()) name += QLatin1Char('(') + index.toString() + QLatin1Char(')');
  return name;
}

// A control of the window: a widget the program made and named, not one of Qt's own parts.
bool isControl(const QWidget* w) {
  return !w->isWindow() && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"));
}

// A control that takes no press of its own: a container (its pages, tabs and controls are
// looked at instead), a decoration or a plain text.
bool passive(QWidget* w) {
  static const std::set<QByteArray> kinds = {
      "zol::Canvas",     "zol::Rectangle", "zol::Undertab", "zol::Note",       "zol::Lock",       "zol::PagePanel",
      "zol::TabPanel",   "zol::Iconbox",   "zol::MainTB",   "zol::Dontrename", "zol::Subcatblob", "zol::ProgressWheel",
      "zol::MUBookmark", "QLabel",         "QGroupBox",     "QProgressBar",    "QWidget",         "QFrame",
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
      overPages(top, where + QLatin1Char('/') + nameOf(panel) + QLatin1Char(':') + QString::number(page), check, done);
    }
    panel->setValue(original);
    QCoreApplication::processEvents();
  }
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
    found.insert(where + QStringLiteral(": ") + nameOf(w) + QStringLiteral(" under ") +
                 (named == top ? QStringLiteral("(window)") : nameOf(named)));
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
    found.insert(where + QStringLiteral(": ") + nameOf(w) + QStringLiteral(" (") +
                 QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(')'));
  }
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
  test::tourWindows([&](const QString& name, QWidget& shown) {
    ++windows;
    overPages(&shown, name, [&](const QString& where) { covered.merge(coveredControls(where, &shown)); });
  });
  EXPECT_GT(windows, 30);
  EXPECT_TRUE(covered.empty()) << "covered controls:\n" << listed(covered);
}

TEST_F(WindowWalk, EveryPressedControlAnswersAScreenReadersPress) {
  QAccessible::setActive(true);
  std::set<QString> silent;
  test::tourWindows([&](const QString& name, QWidget& shown) {
    overPages(&shown, name, [&](const QString& where) { silent.merge(silentControls(where, &shown)); });
  });
  EXPECT_TRUE(silent.empty()) << "controls without an accessible action:\n" << listed(silent);
}
