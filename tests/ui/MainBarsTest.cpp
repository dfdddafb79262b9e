// The main window's bars: the action bar, narrow mode and the favourites bar, the
// sub-category bar with its list-options button, and the splitter grip.
#include "app/Dataflow.h"
#include "platform/Browser.h"
#include "platform/Fonts.h"
#include "platform/WindowSystem.h"
#include "prefs/Cache.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/Spoken.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/MainFixture.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/Undertab.h"
#include "ui/details/Details.h"
#include "ui/dialogs/Bookmark.h"
#include "ui/dialogs/Columns.h"
#include "ui/main/Main.h"
#include "ui/main/Subcatblob.h"
#include "ui/main/Tabs.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace zol;
using test::resizeContent;

namespace {

// Drives the running program's main window with simulated pointer and resize events, then reads
// back geometry, colours, opened addresses and table rows. SetUp starts the program for each test,
// swaps the function that opens web addresses for a recorder and adds three bookmark records, so a
// test begins 600 pixels wide, in the Bookmarks view, with the handles 11 to 13. TearDown puts the
// opener back. The helpers look widgets up afresh at each call, because a view switch or a change
// of narrow mode replaces the action bar's buttons.
class MainBars : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
    QCoreApplication::processEvents();
    opened.clear();
    savedOpener = platform::urlOpener();
    // The recorder keeps the addresses in the order they are asked for and returns true without
    // opening anything, so a test can compare the whole list.
    platform::urlOpener() = [this](const QString& address) {
      opened << address;
      return true;
    };
    // 600 lies above the 560 pixels at which narrow mode switches, so tests start with the long
    // labels; the height of 359 fixes the y values that they expect.
    resizeContent(600, 359);
    ASSERT_TRUE(Dataflow::AddTable("Files", "Downloads"));
    // The order of the two calls matters: "Sites", added second, is the table that the inserts
    // below and records() address as Table_2.
    ASSERT_TRUE(Dataflow::AddTable("Sites", "Bookmarks"));
    for (const char* handle : {"11", "12", "13"}) {
      ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO Table_2 (fTitle, fHandle, fAddress) VALUES (?, ?, ?)",
                                             {QString("Page ") + handle, handle, "http://example.test/"}));
    }
    // Switched last, when the records are in, so that the list comes up with its three rows, "Page
    // 11" first.
    Tabs::Swap("Bookmarks");
  }
  // The recorder holds a pointer to this fixture, so it has to be gone before the fixture is
  // destroyed; gtest runs TearDown before the destructor.
  void TearDown() override { platform::urlOpener() = savedOpener; }

  static Main& main() { return Main::get(); }
  // Places are given relative to the window's content, so widgets with different parents can be
  // compared with each other.
  static QRect placeOf(const QWidget* w) { return QRect(w->mapTo(main().content(), QPoint()), w->size()); }

  // The buttons of the action bar, left to right.
  static std::vector<Canvas*> buttons() {
    // Counts up from 1 until Abaritem() gives null. The template, Abaritem0, is therefore not
    // among the buttons found.
    std::vector<Canvas*> found;
    for (int i = 1; Canvas* item = main().Abaritem(i); ++i) found.push_back(item);
    return found;
  }
  // The width a button should have: the label's advance, cut to whole pixels, plus 19 for the icon
  // and the space around it. An advance of 70.6 gives 70 + 19 = 89, an empty label 19.
  static int labelWidth(const QString& label) {
    return static_cast<int>(QFontMetricsF(platform::font("System", 11)).horizontalAdvance(label)) + 19;
  }
  // isVisibleTo() asks whether the label would show if RoundBKG did, so the answer depends on the
  // label's own hiding and not on whether the bar or the window is on screen.
  static bool visible(int favourite) {
    return main().Favorite[static_cast<std::size_t>(favourite)]->isVisibleTo(main().RoundBKG);
  }
  static QColor textColour(int favourite) {
    return main().Favorite[static_cast<std::size_t>(favourite)]->palette().color(QPalette::WindowText);
  }
  // Replaces the selection rather than adding to it; an empty list leaves no row selected.
  static void select(std::initializer_list<int> rows) {
    main().BookmarkList->clearSelection();
    for (int r : rows) main().BookmarkList->setRowSelected(r, true);
  }
  // A query that fails gives -1, which no expected count can equal, so it is not mistaken for an
  // empty table.
  static int records() {
    auto rs = Dataflow::MaxDB()->select("SELECT count(*) FROM Table_2");
    return rs ? rs->idxField(0).toInt() : -1;
  }

  // Declared before the program, so it is built first and destroyed after it, and is there for as
  // long as the program runs.
  test::ModalAnswerer answers;
  test::Program program{test::builtProgram("Resources")};
  QStringList opened;
  platform::UrlOpener savedOpener;
};

}  // namespace

TEST_F(MainBars, TheActionBarHoldsTheButtonsOfTheActiveViewSideBySide) {
  struct Case {
    const char* view;
    QStringList labels;
  };
  // "Downloads" comes twice in a row and "Bookmarks" returns at the end: a switch to the view
  // already shown, or back to an earlier one, must not add to the buttons or leave old ones
  // behind.
  const Case cases[] = {{"Bookmarks", {"Add Bookmark", "Properties", "Delete"}},
                        {"Downloads", {"Add Download", "Delete"}},
                        {"Downloads", {"Add Download", "Delete"}},
                        {"Bookmarks", {"Add Bookmark", "Properties", "Delete"}}};
  for (const Case& c : cases) {
    Tabs::Swap(c.view);
    QCoreApplication::processEvents();  // buttons of earlier bars are deleted by now
    const auto bar = buttons();
    ASSERT_EQ(bar.size(), static_cast<std::size_t>(c.labels.size())) << c.view;
    EXPECT_EQ(main().Canvas19->findChildren<Canvas*>("Abaritem").size(), bar.size() + 1) << "the template stays";
    // The first button starts at 129, and each following one 12 pixels after the right edge of the
    // one before: with a first width of 89 the second starts at 129 + 89 + 12 = 230.
    int left = 125 + 4;
    for (std::size_t i = 0; i < bar.size(); ++i) {
      const QString label = c.labels[static_cast<int>(i)];
      EXPECT_EQ(placeOf(bar[i]), QRect(left, 314, labelWidth(label), 16)) << c.view << " " << label.toStdString();
      EXPECT_EQ(bar[i]->accessibleName(), label);
      EXPECT_TRUE(bar[i]->isVisible());
      left += bar[i]->width() + 12;
    }
  }
  EXPECT_FALSE(main().Abaritem0->isVisible());

  // The picture: dark grey where the label and the icon are, clear elsewhere.
  const QImage picture = buttons()[0]->Backdrop();
  ASSERT_EQ(picture.size(), QSize(labelWidth("Add Bookmark"), 16));
  int inked = 0;
  // The label is looked for from column 14, right of the icon. Only nearly opaque pixels are held
  // to the exact grey, since the smoothed edges of letters are partly transparent.
  for (int x = 14; x < picture.width(); ++x) {
    for (int y = 0; y < 16; ++y) {
      const QRgb p = picture.pixel(x, y);
      if (qAlpha(p) > 200) {
        ++inked;
        EXPECT_EQ(qRgb(qRed(p), qGreen(p), qBlue(p)), qRgb(0x32, 0x32, 0x32));
      }
    }
  }
  EXPECT_GT(inked, 20) << "the label shows";
  EXPECT_EQ(qAlpha(picture.pixel(13, 1)), 0);
  EXPECT_GT(qAlpha(picture.pixel(2, 10)), 200) << "the icon shows";
}

TEST_F(MainBars, AnEmptyLabelGivesAButtonOfTheIconAlone) {
  Main& m = main();
  // Actionbar() builds the buttons from Abarprops, so a changed list shows only after that call.
  // One entry without a label gives one button; the cleared list further down gives none.
  m.Abarprops = {{QString(), QString(), QVariant()}};
  m.Actionbar();
  ASSERT_EQ(buttons().size(), 1u);
  EXPECT_EQ(buttons()[0]->width(), 19);
  m.Abarprops.clear();
  m.Actionbar();
  EXPECT_TRUE(buttons().empty());
}

TEST_F(MainBars, DeleteAndPropertiesWithoutASelectionBeepOnceAndDoNothingElse) {
  for (int index : {2, 3}) {  // "Properties", "Delete"
    select({});
    // The counter runs on across clicks, so it is read before each one and the difference is
    // checked.
    const int beeps = platform::beepCount();
    test::input::click(main().Abaritem(index));
    EXPECT_EQ(platform::beepCount(), beeps + 1) << index;
    EXPECT_EQ(main().BookmarkList->rowCount(), 3) << index;
    EXPECT_EQ(records(), 3) << index;
    // exists() is asked first, so get() is called only when there is a details window.
    EXPECT_FALSE(Details::exists() && Details::get().isVisible()) << index;
  }
}

TEST_F(MainBars, TheButtonsActOnTheSelectionWhereverTheMouseIsReleased) {
  const auto bar = buttons();
  ASSERT_EQ(bar.size(), 3u);
  const int beeps = platform::beepCount();
  // "Properties" with two rows selected opens the first of them.
  select({1, 2});
  test::input::press(bar[1], QPoint(5, 5));
  // The release lies 40 pixels left of the button, yet the action still runs. Rows 1 and 2 hold
  // the handles 12 and 13, so the details must show 12. This comes before "Delete", which takes
  // those same rows away.
  test::input::release(bar[1], QPoint(-40, 30));
  ASSERT_TRUE(Details::exists());
  EXPECT_TRUE(Details::get().isVisible());
  EXPECT_EQ(Details::get().Taghand->text(), "12");
  Details::get().hide();

  // "Delete" takes both rows and their records, without a question.
  test::input::click(bar[2], QPoint(5, 5));
  ASSERT_EQ(main().BookmarkList->rowCount(), 1);
  EXPECT_EQ(main().BookmarkList->cell(0, 0), "Page 11");
  EXPECT_EQ(records(), 1);
  EXPECT_EQ(platform::beepCount(), beeps);
  EXPECT_EQ(answers.count(), 0);

  // "Add Bookmark" opens the new-entry sheet with its address selected.
  test::input::click(bar[0], QPoint(5, 5));
  ASSERT_TRUE(Bookmark::exists());
  Bookmark& sheet = Bookmark::get();
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(sheet.EditField1->selectedText(), sheet.EditField1->text());
  sheet.reject();
}

TEST_F(MainBars, NarrowModeSwitchesOnceAtEachCrossingOf560) {
  Main& m = main();
  struct Step {
    int width;
    bool narrow;
    bool rebuilt;  // the action bar was built anew on the way here
  };
  // Starting at 600 pixels.
  const Step steps[] = {{550, true, true}, {555, true, false}, {552, true, false}, {560, true, false},
                        {561, false, true}, {560, false, false}, {600, false, false}, {559, true, true}};
  ASSERT_FALSE(m.Minimized);
  for (const Step& s : steps) {
    // A bar built anew has a first button of its own.
    const QPointer<Canvas> first = m.Abaritem(1);
    resizeContent(s.width, 359);
    QCoreApplication::processEvents();
    ASSERT_EQ(m.content()->width(), s.width);
    EXPECT_EQ(m.Minimized, s.narrow) << s.width;
    EXPECT_EQ(!first || m.Abaritem(1) != first.data(), s.rebuilt) << s.width;
    const auto bar = buttons();
    ASSERT_EQ(bar.size(), 3u) << s.width;
    EXPECT_EQ(bar[0]->width(), labelWidth(s.narrow ? "Add" : "Add Bookmark")) << s.width;
    EXPECT_EQ(test::spokenName(bar[0]), s.narrow ? "Add" : "Add Bookmark") << s.width;
    EXPECT_EQ(bar[1]->width(), labelWidth("Properties")) << s.width;
    EXPECT_EQ(bar[2]->width(), labelWidth("Delete")) << s.width;
    EXPECT_EQ(m.TabLink->width(), s.narrow ? 0 : 78) << s.width;
    for (int i = 0; i < 20; ++i) {
      // Narrow mode hides the labels 14 to 17 and leaves the last two, 18 and 19, at the right
      // end.
      const bool rightmost = i >= 14 && i <= 17;
      EXPECT_EQ(visible(i), !(s.narrow && rightmost)) << s.width << " label " << i;
    }
  }
}

TEST_F(MainBars, NarrowModeAndTheViewSwitchShareTheFavouritesLabels) {
  Main& m = main();
  resizeContent(550, 359);
  ASSERT_TRUE(m.Minimized);
  // In narrow mode the switch shows or hides only the first sixteen labels.
  Tabs::Swap("Downloads");
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(visible(i)) << i;
  EXPECT_TRUE(visible(18) && visible(19)) << "the heart stays as it was";
  Tabs::Swap("Bookmarks");
  // Labels 14 and 15 belong to both ranges: narrow mode hid them, but the switch back to
  // "Bookmarks" shows them again, and only 16 and 17 stay hidden.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(visible(i), i < 16 || i > 17) << i;
  // Leaving narrow mode in the "Downloads" view shows nothing; the next switch does.
  Tabs::Swap("Downloads");
  resizeContent(600, 359);
  ASSERT_FALSE(m.Minimized);
  for (int i = 0; i < 18; ++i) EXPECT_FALSE(visible(i)) << i;
  EXPECT_EQ(buttons()[0]->width(), labelWidth("Add Download"));
  Tabs::Swap("Bookmarks");
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(visible(i)) << i;
}

TEST_F(MainBars, AWindowOpenedNarrowHasShortLabelsButItsFavouritesAndLinkAsDesigned) {
  resizeContent(500, 359);
  ASSERT_TRUE(test::loaderDone());
  // Saved after the resize and before the second start, so that the program opens at 500 pixels.
  // No crossing of 560 happens then: the short labels come from the width at opening, while the
  // link and the favourites, which a crossing would change, keep their designed state.
  Cache::Save();
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  Main& m = main();
  ASSERT_EQ(m.content()->width(), 500);
  EXPECT_TRUE(m.Minimized);
  const auto bar = buttons();
  ASSERT_FALSE(bar.empty());
  EXPECT_EQ(bar[0]->width(), labelWidth("Add"));
  EXPECT_EQ(m.TabLink->width(), 78);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(visible(i)) << i;
}

// Screen readers are told each site of the favourites bar once: the shadow drawn beneath its
// face is no second name.
TEST_F(MainBars, EachFavouriteIsToldToScreenReadersOnce) {
  QAccessible::setActive(true);
  Main& m = main();
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(m.Favorite[0]->parentWidget());
  ASSERT_NE(bar, nullptr);
  // Counts how often each name is told among the children that are not invisible. A name that was
  // not told at all reads as 0 and fails the check below, just as a double one does.
  std::map<QString, int> told;
  for (int i = 0; i < bar->childCount(); ++i) {
    QAccessibleInterface* child = bar->child(i);
    if (child && !child->state().invisible) ++told[child->text(QAccessible::Name)];
  }
  // The faces have the odd indexes; the shadow of each is the even one before it.
  for (std::size_t i = 1; i < 20; i += 2) {
    const QString name = test::spokenName(m.Favorite[i]);
    EXPECT_FALSE(name.isEmpty()) << i;
    EXPECT_EQ(told[name], 1) << name.toStdString();
  }
}

TEST_F(MainBars, TheSiteLabelsOpenTheirSitesAndChangeColourUnderThePointer) {
  Main& m = main();
  for (int face = 1; face < 20; face += 2) {
    QLabel* label = m.Favorite[static_cast<std::size_t>(face)];
    const QString site = label->text();
    opened.clear();
    // At its centre: the heart lies over the left edge of the first site's label.
    const QPoint centre = test::input::centreOf(label);
    test::input::hover(label, centre);
    EXPECT_EQ(textColour(face), QColor(0xEEEEEE)) << face;
    test::input::press(label, centre);
    EXPECT_EQ(textColour(face), QColor(0xFFFFFF)) << face;
    // Released outside the label, it opens the site all the same.
    test::input::release(label, QPoint(200, 90));
    EXPECT_EQ(textColour(face), QColor(0xD0D0D0)) << face;
    EXPECT_EQ(opened, face == 19 ? QStringList() : QStringList{"http://" + site + ".com"}) << face;
    // The pointer leaves the label before the next turn, so that the next hover starts from the
    // resting colour.
    test::input::moveTo(m.BookmarkList->viewport(), QPoint(5, 5));
    EXPECT_EQ(textColour(face), QColor(0xD0D0D0)) << face;
  }
  // The address keeps the label's capitals.
  opened.clear();
  test::input::click(m.Favorite[1]);
  EXPECT_EQ(opened, QStringList{"http://" + m.Favorite[0]->text() + ".com"});
  EXPECT_EQ(m.Favorite[1]->text(), "Google");
  // A shadow takes a press and does nothing.
  opened.clear();
  test::input::click(m.Favorite[0], QPoint(5, 1));
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(textColour(0), QColor(0x262626));
}

TEST_F(MainBars, TheSubCategoryPillDarkensUnderThePointer) {
  auto* pill = qobject_cast<Subcatblob*>(main().Subcatblob2);
  ASSERT_NE(pill, nullptr);
  EXPECT_EQ(pill->Subdir->text(), "All");
  EXPECT_EQ(pill->Blob->FillColor(), QColor(0x8C9BB4));
  test::input::hover(pill->Blob, QPoint(5, 5));
  // Each colour channel drops by 20: 8C9BB4 is 140, 155, 180 and 7887A0 is 120, 135, 160.
  EXPECT_EQ(pill->Blob->FillColor(), QColor(0x7887A0));
  EXPECT_EQ(pill->BlobDark->FillColor(), QColor(0x6D7685));
  test::input::moveTo(main().BookmarkList->viewport(), QPoint(5, 5));
  EXPECT_EQ(pill->Blob->FillColor(), QColor(0x8C9BB4));
  // The pill moves with its bar.
  const QPoint before = placeOf(pill).topLeft() - placeOf(main().Interbar).topLeft();
  Tabs::Swap("Downloads");
  EXPECT_EQ(placeOf(pill).topLeft() - placeOf(main().Interbar).topLeft(), before);
}

TEST_F(MainBars, TheListOptionsButtonOpensTheColumnChooserOnlyOnAReleaseStrictlyInside) {
  Canvas* button = main().Canvas7;
  const QImage normal = button->Backdrop();
  ASSERT_FALSE(normal.isNull());
  test::input::hover(button, QPoint(5, 5));
  const QImage white = button->Backdrop();
  for (int y = 0; y < white.height(); ++y) {
    for (int x = 0; x < white.width(); ++x) {
      // Only fully opaque pixels must be white; partly transparent ones at the edges of the
      // picture are passed over.
      if (qAlpha(white.pixel(x, y)) == 255) {
        EXPECT_EQ(QColor(white.pixel(x, y)), QColor(Qt::white));
      }
    }
  }
  test::input::moveTo(main().BookmarkList->viewport(), QPoint(5, 5));
  EXPECT_EQ(button->Backdrop(), normal);

  struct Release {
    QPoint at;
    bool opens;
  };
  // The points lie on both sides of each limit: 0 and 16 do not open the chooser, 1 and 15 do, so
  // both coordinates must be greater than 0 and less than 16. The press is always at the middle,
  // so the release alone decides.
  for (const Release& r : {Release{{0, 5}, false}, Release{{5, 0}, false}, Release{{16, 5}, false},
                           Release{{5, 16}, false}, Release{{-30, 40}, false}, Release{{1, 1}, true},
                           Release{{15, 15}, true}}) {
    test::input::press(button, QPoint(8, 8));
    test::input::release(button, r.at);
    const bool shown = Columns::exists() && Columns::get().isVisible();
    EXPECT_EQ(shown, r.opens) << r.at.x() << "," << r.at.y();
    // An opened chooser is closed, and the wait below sees it gone, before the next release;
    // otherwise that one would find it still showing.
    if (shown) {
      test::input::clickControl(&Columns::get(), "PushButton2");
    }
    ASSERT_TRUE(test::spinUntil([] { return !Columns::exists() || !Columns::get().isVisible(); }));
  }
}

TEST_F(MainBars, TheGripMovesTheBoundaryBetweenTheListsWithinItsLimits) {
  Main& m = main();
  resizeContent(494, 359);
  Canvas* grip = m.Canvas13;
  // The grip keeps the pointer at the spot where it was pressed, so its x is the pointer's x less
  // 3, held between 90 and 200: 153 gives 150, 96 gives 93, and 2000 gives 200.
  const QPoint pressAt(3, 5);
  const auto drag = [&](std::initializer_list<int> xs) {
    test::input::press(grip, pressAt);
    for (int x : xs) test::input::moveTo(m.content(), QPoint(x, 320));
    // Released at the last x of the list, so the release adds no movement of its own.
    test::input::release(m.content(), QPoint(*(std::end(xs) - 1), 320));
  };
  struct Case {
    std::initializer_list<int> pointer;  // the pointer's x in the window, in turn
    int grip;
  };
  // Past either edge of the window it stops at its limit; released outside, it stays.
  for (const Case& c : {Case{{150, 130, 153}, 150}, Case{{40, -300}, 90}, Case{{300, 2000}, 200},
                        Case{{-5000}, 90}, Case{{96}, 93}}) {
    drag(c.pointer);
    const int l = c.grip;
    EXPECT_EQ(grip->x(), l);
    // The pointer is moved to y 320 after a press 5 pixels down in the grip, so a grip that
    // followed it vertically would stand at 315.
    EXPECT_EQ(grip->y(), 319) << "it moves sideways only";
    EXPECT_EQ(placeOf(m.Rectangle1).x(), l + 11);
    // For a grip at 150 the list starts at 161 and is 334 wide, so it ends at 495, one pixel past
    // the content's 494. The bar above it starts one pixel further right and ends at the same
    // place.
    EXPECT_EQ(placeOf(m.BookmarkList), QRect(l + 11, 65, 494 - (l + 10), 248)) << l;
    EXPECT_EQ(placeOf(m.Interbar), QRect(l + 12, 43, 494 - (l + 11), 22)) << l;
    EXPECT_EQ(placeOf(m.Canvas19).x(), l + 13);
    EXPECT_EQ(placeOf(m.CategoryList).width(), l + 13);
    EXPECT_EQ(m.ExtraLine->width(), l + 12);
  }
  // At its limits: the category list 103 or 213 wide, the main list from 101 or 211.
  drag({0});
  EXPECT_EQ(m.CategoryList->width(), 103);
  EXPECT_EQ(placeOf(m.BookmarkList).x(), 101);
  drag({1000});
  EXPECT_EQ(m.CategoryList->width(), 213);
  EXPECT_EQ(placeOf(m.BookmarkList).x(), 211);
  // A moved pointer without the button held moves nothing.
  test::input::moveTo(m.content(), QPoint(120, 320));
  EXPECT_EQ(grip->x(), 200);
  // The lists keep the boundary when the window is widened afterwards.
  resizeContent(800, 359);
  // The grip is still at 200, so the list starts at 211 as before and takes all the added width:
  // 800 - 210 = 590.
  EXPECT_EQ(placeOf(m.BookmarkList), QRect(211, 65, 800 - 210, 248));
  EXPECT_EQ(placeOf(m.CategoryList).width(), 213);
}
