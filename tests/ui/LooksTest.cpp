// How the windows look where a look was the fault: the sliders' scale labels under their
// ticks, the round buttons' captions in the middle of their faces, the light sheets' edge and
// shadow, disabled controls that look disabled, the plain alert in the program's own look, the
// lists' headings, scroll bars and rows, the typeface button's arrow and the group boxes'
// frames. Each is checked on the pixels that grab() gives, or on the controls' geometry.

#include "app/Additions.h"
#include "platform/Fonts.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/SettingsControls.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/ChromeKinds.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/PagePanel.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/Revertlet.h"
#include "ui/chrome/TabPanel.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/details/Details.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/dialogs/Collections.h"
#include "ui/dialogs/Columns.h"
#include "ui/dialogs/Messages.h"
#include "ui/dialogs/Messenger.h"
#include "ui/dialogs/PlainAlert.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/CookieSheet.h"
#include "ui/prefs/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace zol;
using test::spinUntil;

namespace {

class Looks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
    Main::get().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main::get()));
  }

  test::Program program{QStringLiteral(ZOL_BIN_DIR) + "/Resources"};
};

QImage picture(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// The rows of a picture's part that hold pixels passing the test: first and last.
std::optional<std::pair<int, int>> inkRows(const QImage& image, const QRect& part,
                                           const std::function<bool(QColor)>& ink) {
  std::optional<std::pair<int, int>> rows;
  for (int y = part.top(); y <= part.bottom(); ++y) {
    for (int x = part.left(); x <= part.right(); ++x) {
      if (!ink(image.pixelColor(x, y))) continue;
      if (!rows) rows = std::pair{y, y};
      rows->second = y;
      break;
    }
  }
  return rows;
}

QRect placeIn(const QWidget* w, const QWidget* window) { return QRect(w->mapTo(window, QPoint()), w->size()); }

}  // namespace

// The ticks reach into the top of the labels' boxes; the labels' letters start below them.
TEST_F(Looks, ScaleLabelsOfTheSlidersStandBelowTheirTicks) {
  Settings& s = Settings::get();
  s.show();
  const struct {
    const char* section;
    const char* panel;
    int page;
    std::vector<std::pair<const char*, const char*>> marks;  // label, its tick
  } scales[] = {
      {"ToolInitial", "InitialPanel", 1,
       {{"StaticText71", "Rectangle22"}, {"StaticText65", "Rectangle11"}, {"StaticText68", "Rectangle19"},
        {"StaticText67", "Rectangle18"}, {"StaticText69", "Rectangle20"}, {"StaticText70", "Rectangle21"},
        {"StaticText66", "Rectangle17"}}},
      {"ToolInterface", "pPanel1", 0, {{"StaticText36", "Rectangle10"}, {"StaticText60", "Rectangle15"}}},
  };
  for (const auto& scale : scales) {
    test::showSection(scale.section);
    auto* pages = findControl<PagePanel>(&s, scale.panel);
    ASSERT_NE(pages, nullptr) << scale.panel;
    pages->setValue(scale.page);
    QCoreApplication::processEvents();
    for (const auto& [labelName, tickName] : scale.marks) {
      QWidget* label = findControl(&s, labelName);
      QWidget* tick = findControl(&s, tickName);
      ASSERT_TRUE(label && tick && label->isVisible()) << labelName;
      const QRect l = placeIn(label, &s);
      const QRect t = placeIn(tick, &s);
      // The label's letters, in the window's picture: dark grey on the light page; the tick's
      // own column is not the label's.
      QImage shot = picture(&s);
      for (int y = t.top(); y <= t.bottom(); ++y) {
        for (int x = t.left(); x <= t.right(); ++x) shot.setPixel(x, y, qRgb(255, 255, 255));
      }
      const auto rows = inkRows(shot, l, [](QColor c) { return qGray(c.rgb()) < 170; });
      ASSERT_TRUE(rows.has_value()) << labelName;
      EXPECT_GT(rows->first, t.bottom()) << labelName << ": letters from " << rows->first << ", tick to " << t.bottom();
    }
  }
  s.hide();
}

// The white caption's letters lie as far from the face's top as from its bottom.
TEST_F(Looks, RoundButtonCaptionsSitInTheMiddleOfTheirFaces) {
  const auto look = [](Messages& sheet) {
    const QImage shot = picture(&sheet);
    for (Rectangle* face : {sheet.OKRound, sheet.CanRound}) {
      ASSERT_TRUE(face->isVisible());
      const QRect r = placeIn(face, &sheet);
      // Inside the 2-pixel light border and clear of the round ends.
      const QRect inner(r.left() + 12, r.top() + 3, r.width() - 24, r.height() - 6);
      const auto rows = inkRows(shot, inner, [](QColor c) { return qGray(c.rgb()) > 170; });
      ASSERT_TRUE(rows.has_value());
      const double letters = (rows->first + rows->second) / 2.0;
      const double middle = r.top() + (r.height() - 1) / 2.0;
      EXPECT_LE(std::abs(letters - middle), 1.0)
          << "letters " << rows->first << ".." << rows->second << " on a face " << r.top() << ".." << r.bottom();
    }
    test::input::click(sheet.OKCaption);
  };
  EXPECT_TRUE(test::whileModal<Messages>([] { Messenger::Ask("Overwrite"); }, look));
}

// A light sheet ends in a grey edge with a shadow beyond it, also over rows as light as its body.
TEST_F(Looks, LightSheetsStandApartFromTheirWindowByAnEdgeAndAShadow) {
  const auto check = [](QWidget& sheet, const char* name) {
    QWidget* host = sheet.parentWidget()->window();
    ASSERT_TRUE(spinUntil([&] { return sheet.isVisible(); }));
    QCoreApplication::processEvents();
    const QImage shot = picture(host);
    const QRect r(host->mapFromGlobal(sheet.mapToGlobal(QPoint())), sheet.size());
    const int middleX = r.center().x();
    const int middleY = r.center().y();
    const auto grey = [&](int x, int y) { return qGray(shot.pixel(x, y)); };
    EXPECT_LT(grey(middleX, r.bottom() + 1), 0xA0) << name << ": the bottom edge";
    EXPECT_LT(grey(r.left() - 1, middleY), 0xA0) << name << ": the left edge";
    EXPECT_LT(grey(r.right() + 1, middleY), 0xA0) << name << ": the right edge";
    // The shadow darkens what lies just below the sheet, and fades out further down.
    // A sheet that hangs below a toolbar may end close to its window's bottom.
    const int further = std::min(r.bottom() + 16, shot.height() - 1);
    EXPECT_LT(grey(middleX + 30, r.bottom() + 3) + 6, grey(middleX + 30, further)) << name;
  };

  Columns::get().ShowWithin(&Main::get());
  check(Columns::get(), "Columns");
  Columns::get().close();

  Settings& settings = Settings::get();
  settings.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
  settings.ListCollections({{"Bookmarks Bar", true, {}}, {"Bookmarks Menu", true, {}}});
  check(Collections::get(), "Collections");
  Collections::get().close();
  settings.hide();

  EXPECT_TRUE(test::whileModal<Catwindow>(
      [] { Catwindow::get().ShowAnd("Enter new category name:", "Add", "Blank", "Untitled", QImage()); },
      [&](Catwindow& sheet) {
        check(sheet, "Catwindow");
        sheet.reject();
      }));
}

// Disabled, a revert arrow and a link lose their blue, the link its underline; on the dark
// message sheet the disabled check box and its caption are dim, not bright white.
TEST_F(Looks, DisabledControlsLookDisabled) {
  const auto blue = [](const QImage& image) {
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.alpha() > 40) most = std::max(most, c.blue() - c.red());
      }
    }
    return most;
  };
  const auto linkRow = [](const char* name, int top, bool enabled) {
    return Row{.name = name, .kind = "PrefsLink", .place = {60, top, 200, 20}, .enabled = enabled,
               .text = "Show cookies", .underline = true, .color = QColor(0x0000FF)};
  };
  QWidget window;
  window.setPalette(QPalette(QColor(0xEEEEEE)));
  window.setAutoFillBackground(true);
  WindowBuilder build(&window, {300, 60}, chromeKinds());
  build.add({
      {.name = "Revertlet1", .kind = "Revertlet", .place = {10, 10, 14, 14}},
      {.name = "Revertlet2", .kind = "Revertlet", .place = {30, 10, 14, 14}, .enabled = false},
      linkRow("PrefsLink1", 10, true),
      linkRow("PrefsLink2", 32, false),
  });
  window.show();
  QCoreApplication::processEvents();
  EXPECT_GT(blue(picture(build.control("Revertlet1"))), 60);
  EXPECT_LT(blue(picture(build.control("Revertlet2"))), 12);
  EXPECT_GT(blue(picture(build.control("PrefsLink1"))), 60);
  const QImage link = picture(build.control("PrefsLink2"));
  EXPECT_LT(blue(link), 12);
  // No underline: no row of the text is one long line of ink.
  const int advance = QFontMetrics(platform::font("System", 11)).horizontalAdvance("Show cookies");
  for (int y = 0; y < link.height(); ++y) {
    int run = 0;
    int longest = 0;
    for (int x = 0; x < link.width(); ++x) {
      run = qGray(link.pixel(x, y)) < 0xC0 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    EXPECT_LT(longest, advance * 3 / 4) << "row " << y;
  }

  const auto dim = [](Messages& sheet) {
    const QImage shot = picture(&sheet);
    for (const char* name : {"Checkbox1", "StaticText1"}) {
      QWidget* control = findControl(&sheet, name);
      ASSERT_NE(control, nullptr);
      ASSERT_FALSE(control->isEnabled());
      const QRect r = placeIn(control, &sheet);
      int brightest = 0;
      for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) brightest = std::max(brightest, qGray(shot.pixel(x, y)));
      }
      EXPECT_LT(brightest, 0xA0) << name;
    }
    test::input::click(sheet.OKCaption);
  };
  EXPECT_TRUE(test::whileModal<Messages>([] { Messenger::Ask("Overwrite"); }, dim));
}

// The plain alert: the caution picture, the text in the windows' face and size with a line for
// each carriage return, one OK button that Return presses.
TEST_F(Looks, ThePlainAlertIsAWindowOfTheProgramsOwnLook) {
  bool closed = false;
  const bool seen = test::whileModal<PlainAlert>(
      [] { Additions::Alert("Error CURL22\rThe server answered with an error."); },
      [&](PlainAlert& alert) {
        EXPECT_EQ(alert.Message->text(), "Error CURL22\nThe server answered with an error.");
        const QFont face = alert.Message->font();
        EXPECT_EQ(face.pixelSize(), 11);
        EXPECT_EQ(QFontInfo(face).family(), platform::fontFamily("System"));
        EXPECT_EQ(alert.PushButton1->text(), "OK");
        EXPECT_EQ(alert.PushButton1->font().pixelSize(), 11);
        // Both lines show, and the picture beside them.
        const QRect text = placeIn(alert.Message, &alert);
        EXPECT_GE(text.height(), 2 * QFontMetrics(face).lineSpacing() - 1);
        const QImage shot = picture(&alert);
        const QRect icon = placeIn(alert.Canvas1, &alert);
        int coloured = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y) {
          for (int x = icon.left(); x <= icon.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            coloured += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60;
          }
        }
        EXPECT_GT(coloured, 200);
        EXPECT_GE(placeIn(alert.PushButton1, &alert).top(), std::max(text.bottom(), icon.bottom()));
        test::input::key(&alert, Qt::Key_Return);
        closed = !alert.isVisible();
      });
  EXPECT_TRUE(seen);
  EXPECT_TRUE(closed);
}

namespace {

// The rows of a picture's column x that differ from the colour of its first row.
std::optional<std::pair<int, int>> rowsUnlike(const QImage& image, int x, QColor background) {
  return inkRows(image, QRect(x, 0, 1, image.height()),
                 [background](QColor c) { return std::abs(qGray(c.rgb()) - qGray(background.rgb())) > 12; });
}

// The rows in which dark ink lies, over a light ground.
std::optional<std::pair<int, int>> darkRows(const QImage& image, const QRect& part) {
  return inkRows(image, part, [](QColor c) { return qGray(c.rgb()) < 0x90; });
}

QWidget* settingsOn(const char* section, const char* name) {
  Settings& s = Settings::get();
  s.show();
  test::showSection(section);
  QCoreApplication::processEvents();
  return s.control(QString::fromLatin1(name));
}

}  // namespace

// The lists' headings are set in the lists' designed face and size, also after the bookmark
// list's rows take another size from the preferences.
TEST_F(Looks, ListHeadingsAreSetInTheListsDesignedSize) {
  QImage probe(120, 40, QImage::Format_ARGB32);
  probe.fill(Qt::white);
  {
    QPainter p(&probe);
    p.setFont(platform::font("System", 11));
    p.setPen(Qt::black);
    p.drawText(QPoint(4, 28), "Title");
  }
  const auto designed = darkRows(probe, probe.rect());
  ASSERT_TRUE(designed);
  ListBox* bookmarks = Main::get().BookmarkList;
  bookmarks->setTextSize(15);
  Tabs::Swap("Bookmarks");
  QCoreApplication::processEvents();
  QHeaderView* heading = bookmarks->header();
  ASSERT_EQ(bookmarks->heading(0), "Title");
  const QImage shot = picture(heading);
  // The word alone: the section's left part, clear of its edges.
  const auto drawn = darkRows(shot, QRect(2, 2, std::min(60, heading->sectionSize(0) - 4), shot.height() - 4));
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->second - drawn->first, designed->second - designed->first);
  EXPECT_EQ(heading->font().pixelSize(), 11);
}

// Lists scroll up and down only: columns wider than the list are cut at its edge.
TEST_F(Looks, ListsShowNoHorizontalScrollBar) {
  auto* tabs = qobject_cast<ListBox*>(settingsOn("ToolInterface", "Tablist"));
  ASSERT_NE(tabs, nullptr);
  qobject_cast<PagePanel*>(Settings::get().control("pPanel1"))->setValue(5);
  Details& details = Details::get();
  details.show();
  details.TabPanel1->setValue(4);
  QCoreApplication::processEvents();
  for (ListBox* list : {tabs, details.ListBox1}) {
    SCOPED_TRACE(list->objectName().toStdString());
    int columns = 0;
    for (int i = 0; i < list->columnCount(); ++i) columns += list->header()->sectionSize(i);
    ASSERT_GT(columns, list->viewport()->width()) << "wider than the list";
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
  }
  details.close();
}

// The typeface button shows the arrow of the menu it opens, at its right end.
TEST_F(Looks, TheTypefaceButtonShowsItsMenuArrow) {
  auto* button = qobject_cast<QPushButton*>(settingsOn("ToolInterface", "Popunder"));
  ASSERT_NE(button, nullptr);
  qobject_cast<PagePanel*>(Settings::get().control("pPanel1"))->setValue(3);
  button->setText("Ab");
  QCoreApplication::processEvents();
  const QImage shot = picture(button);
  const auto arrow = darkRows(shot, QRect(shot.width() - 20, 3, 16, shot.height() - 6));
  ASSERT_TRUE(arrow) << "no arrow";
  EXPECT_LE(arrow->second - arrow->first, 6);
}

// A disabled static text is drawn dimmed, though its Part gives it a dark colour; enabled, it
// shows that colour. A text written across a disabled list is not disabled itself: it keeps its
// light grey (E1E1E1), not the dimmed grey of disabled text (BEBEBE).
TEST_F(Looks, ADisabledTextOfADesignedColourIsDrawnDisabled) {
  const auto darkest = [](const QImage& image) {
    int least = 255;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) least = std::min(least, qGray(image.pixel(x, y)));
    }
    return least;
  };
  QWidget* hint = settingsOn("ToolGeneral", "StaticText48");
  ASSERT_NE(hint, nullptr);
  ASSERT_FALSE(hint->isEnabled());
  EXPECT_GT(darkest(picture(hint)), 0x90);
  hint->setEnabled(true);
  EXPECT_LT(darkest(picture(hint)), 0x60);
  hint->setEnabled(false);

  QWidget* across = settingsOn("ToolInterface", "StaticText103");
  ASSERT_NE(across, nullptr);
  ASSERT_FALSE(across->parentWidget()->isEnabled());
  const int ink = darkest(picture(across));
  EXPECT_GE(ink, 0xD8);
  EXPECT_LT(ink, 0xEA);  // the text is drawn at all
}

// A group box without a title draws its frame from the top of its place.
TEST_F(Looks, AnUntitledGroupBoxFramesItsPlaceFromItsTop) {
  QWidget* box = settingsOn("ToolInitial", "GroupBox5");
  ASSERT_NE(box, nullptr);
  const QImage window = picture(&Settings::get());
  const QRect place = placeIn(box, &Settings::get());
  const QImage above = window.copy(place.adjusted(0, -3, 0, 0));
  const auto frame = rowsUnlike(above, above.width() / 2, above.pixelColor(above.width() / 2, 0));
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->first, 3) << "the frame's top line lies on the box's top edge";
}

// A list that has the keyboard and no selected row shows no row as if selected.
TEST_F(Looks, AListWithTheKeyboardShowsNoRowAsSelectedWhenNoneIs) {
  test::showInFront();
  test::showSection("ToolNetwork");
  test::showTab("Connections", 2);
  test::clickOn("BevelButton24");
  Cookiez& sheet = Cookiez::get();
  ASSERT_TRUE(spinUntil([&] { return sheet.isVisible(); }, 2000));
  sheet.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
  ListBox* list = sheet.ListBox1;
  list->setFocus();
  ASSERT_TRUE(spinUntil([&] { return list->hasFocus(); }, 2000));
  QCoreApplication::processEvents();
  ASSERT_TRUE(list->selectionModel()->selectedRows().isEmpty());
  const QImage shot = picture(list->viewport());
  const QRect first = list->rowRect(0).intersected(shot.rect());
  int tinted = 0;
  for (int y = first.top(); y <= first.bottom(); ++y) {
    for (int x = first.left(); x <= first.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      tinted += c.blue() - c.red() > 60;
    }
  }
  EXPECT_EQ(tinted, 0);
  sheet.close();
}
