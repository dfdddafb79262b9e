// The icon chooser sheet and the icon collection: loading, the grid, choosing by click and by
// drag, "Select" into the details window and its record, the no-icons panel, installing and
// reloading.
#include "app/Additions.h"
#include "app/App.h"
#include "app/Dataflow.h"
#include "app/PictureBytes.h"
#include "platform/Fiber.h"
#include "prefs/Cache.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/Iconbox.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/details/Details.h"
#include "ui/details/Showcase.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zol;
using test::spinUntil;

namespace {

// An icon file: the icon's colour on the left, its mask on the right; a corner pixel of
// colour q at the icon's bottom right.
bool writeIcon(const QString& file, QColor p, QColor q = Qt::blue) {
  QImage strip(32, 16, QImage::Format_ARGB32);
  strip.fill(Qt::white);
  QPainter paint(&strip);
  paint.fillRect(0, 0, 16, 16, p);
  paint.fillRect(16, 0, 16, 16, Qt::black);
  paint.end();
  strip.setPixelColor(15, 15, q);
  return strip.save(file, "PNG");
}

class IconChooser : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
    Tabs::Swap("Bookmarks");
    ASSERT_TRUE(Dataflow::AddTable("Reading", "Bookmarks"));
    ASSERT_TRUE(Dataflow::MaxDB()->execute(
        "INSERT INTO Table_1 (fHandle, fTitle, fAddress, fCustomIcon, fProcessed) VALUES ('h1', 'One', "
        "'http://example.com/', 0, 1)"));
    Main::get().DebriefList();
    Main::get().BookmarkList->setListIndex(0);
    Dataflow::SetModifyflag(false);
    Cache::ChosenIcon() = {};
    App::get().Icons.clear();
    icons = App::get().MMSupportFolder + "/icons";
    QDir(icons).removeRecursively();
    QDir().mkpath(icons);
  }

  // The details window with its sheet opened by "  Choose Custom Favicon...".
  Showcase& open() {
    EXPECT_TRUE(Details::LoadMark("Table_1", "h1"));
    Details& w = Details::get();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    test::input::showTabsOf(w.BevelButton2);
    if (!w.UseFavicon->isChecked()) test::input::click(w.UseFavicon);
    test::input::click(w.BevelButton2);
    Showcase& sheet = Showcase::get();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    return sheet;
  }

  static void pressOn(Showcase& sheet, int index, int localX = 8) {
    Squarel* cell = sheet.Cell(index);
    ASSERT_NE(cell, nullptr);
    test::input::press(cell, QPoint(localX, 8));
    test::input::release(cell, QPoint(localX, 8));
  }

  static void fill(int n) {
    auto& rows = App::get().Icons;
    rows.clear();
    for (int i = 0; i < n; ++i) {
      QImage icon(20, 20, QImage::Format_ARGB32);
      icon.fill(Qt::white);
      QImage mask(20, 20, QImage::Format_ARGB32);
      mask.fill(Qt::white);
      QPainter(&mask).fillRect(3, 3, 16, 16, Qt::black);
      rows.push_back({icon, mask});
    }
  }

  test::ModalAnswerer answers;
  test::Program program{QStringLiteral(ZOL_BIN_DIR) + "/Resources"};
  QString icons;
};

}  // namespace

TEST_F(IconChooser, TheCollectionLoadsOncePicturesOnly) {
  ASSERT_TRUE(writeIcon(icons + "/a.png", Qt::red));
  ASSERT_TRUE(writeIcon(icons + "/b.png", Qt::green));
  ASSERT_TRUE(writeIcon(icons + "/c.gif.png", Qt::yellow));
  QFile text(icons + "/read me.png");
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture at all");
  text.close();
  QDir().mkpath(icons + "/folder");

  Showcase& sheet = open();
  EXPECT_EQ(sheet.size(), QSize(400, 240));
  EXPECT_FALSE(sheet.PushButton1->isEnabled());
  EXPECT_EQ(App::get().Icons.size(), 3u);
  EXPECT_EQ(sheet.CellCount(), 3);
  EXPECT_EQ(sheet.ProgressBar1->maximum(), 0);
  EXPECT_FALSE(sheet.Rectangle1->isVisible());
  // Three icons: two columns, the grid filled row by row from the top left.
  EXPECT_EQ(sheet.Cell(1)->pos(), QPoint(4, 2));
  EXPECT_EQ(sheet.Cell(2)->pos(), QPoint(26, 2));
  EXPECT_EQ(sheet.Cell(3)->pos(), QPoint(4, 24));
  // The icon at 3, 3 of its cell, opaque where the mask is black.
  EXPECT_EQ(sheet.Cell(1)->Backdrop().pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(sheet.Cell(1)->Backdrop().pixelColor(1, 1).alpha(), 0);
  // The original icon (the blank of a bookmark without favicon) and no new one yet.
  EXPECT_EQ(sheet.Canvas1->Backdrop().size(), QSize(16, 16));
  sheet.close();

  // Shown again, it reads no file: a deleted icon still shows.
  QFile::remove(icons + "/a.png");
  Showcase& again = open();
  EXPECT_EQ(again.CellCount(), 3);
  EXPECT_EQ(again.Focused, 0);
  again.close();
}

TEST_F(IconChooser, TheGridAndTheScrollBarFollowTheNumberOfIcons) {
  Showcase& sheet = open();
  struct Case {
    int icons, scrollMax;
    QPoint last;
  };
  for (const Case& c : {Case{1, -14, {4, 2}}, Case{5, -13, {4, 46}}, Case{10, -12, {4, 68}},
                        Case{75, 0, {4 + 22 * 10, 90}}, Case{76, 1, {4 + 22 * 11, 90}},
                        Case{100, 5, {4 + 22 * 15, 90}}, Case{101, 6, {4 + 22 * 16, 90}}}) {
    fill(c.icons);
    sheet.Boxify();
    EXPECT_EQ(sheet.CellCount(), c.icons) << c.icons << " icons: the cells replace the ones before";
    EXPECT_EQ(sheet.ScrollMaximum(), c.scrollMax) << c.icons;
    EXPECT_EQ(sheet.Cell(c.icons)->pos(), c.last) << c.icons;
  }
  // 100 icons scroll by columns; the strip stands at 19 at value 0.
  fill(100);
  sheet.Boxify();
  sheet.ScrollBar1->setValue(3);
  EXPECT_EQ(sheet.Tray->x(), -47);
  sheet.ScrollBar1->setValue(0);
  EXPECT_EQ(sheet.Tray->x(), 19);
  // 70 icons do not scroll.
  test::input::clickControl(&sheet, "PrefsLink2");
  fill(70);
  sheet.Boxify();
  sheet.ScrollBar1->setValue(1);
  EXPECT_EQ(sheet.Tray->x(), 21);
  sheet.close();
}

TEST_F(IconChooser, ACellIsChosenByClickOrDragWithinTheVisibleStrip) {
  Showcase& sheet = open();
  fill(100);
  for (int i = 0; i < 100; ++i) App::get().Icons[static_cast<std::size_t>(i)][0].setPixelColor(10, 10, QColor(i, 0, 0));
  sheet.Boxify();
  pressOn(sheet, 3);
  EXPECT_EQ(sheet.Focused, 3);
  EXPECT_TRUE(sheet.PushButton1->isEnabled());
  pressOn(sheet, 5);
  EXPECT_EQ(sheet.Focused, 5);
  EXPECT_EQ(sheet.LastIcon, sheet.Cell(5)->Backdrop());
  EXPECT_EQ(sheet.Canvas2->Backdrop().pixelColor(7, 7), QColor(4, 0, 0)) << "the preview shows the icon of row 4";
  // The chosen cell lies on dark grey; the others on the strip's white.
  const QImage strip = sheet.Tray->grab().toImage();
  EXPECT_EQ(strip.pixelColor(sheet.Cell(5)->pos() + QPoint(1, 11)), QColor(80, 80, 80));
  EXPECT_EQ(strip.pixelColor(sheet.Cell(3)->pos() + QPoint(1, 11)), QColor(Qt::white));

  // Pressing on cell 2 and dragging across 3 and 4 ends on 4.
  Squarel* from = sheet.Cell(2);
  test::input::press(from, QPoint(8, 8));
  for (int target : {3, 4}) test::input::moveTo(sheet.Cell(target), QPoint(8, 8));
  test::input::release(sheet.Cell(4), QPoint(8, 8));
  EXPECT_EQ(sheet.Focused, 4);

  // Scrolled by one column: the cells under the left edge strip take no click there.
  sheet.ScrollBar1->setValue(1);
  // Cell 2 is the second column's top cell.
  ASSERT_EQ(sheet.Cell(2)->mapTo(&sheet, QPoint()).x(), 23);
  pressOn(sheet, 2, 0);
  EXPECT_EQ(sheet.Focused, 4) << "x 23 is under the edge";
  pressOn(sheet, 2, 1);
  EXPECT_EQ(sheet.Focused, 2) << "x 24 chooses";
  sheet.close();
}

TEST_F(IconChooser, SelectHandsTheIconToTheDetailsWindowAndSaveStoresIt) {
  ASSERT_TRUE(writeIcon(icons + "/a.png", Qt::red, Qt::blue));
  ASSERT_TRUE(writeIcon(icons + "/b.png", QColor(10, 200, 30), QColor(250, 5, 5)));
  Showcase& sheet = open();
  Details& w = Details::get();
  pressOn(sheet, 2);
  test::input::click(sheet.PushButton1);
  EXPECT_FALSE(Showcase::exists());
  EXPECT_TRUE(Dataflow::Modifyflag());
  EXPECT_EQ(Cache::ChosenIcon()[0].size(), QSize(16, 16));
  EXPECT_EQ(Cache::ChosenIcon()[0].pixelColor(0, 0), QColor(10, 200, 30));
  EXPECT_EQ(Cache::ChosenIcon()[0].pixelColor(15, 15), QColor(250, 5, 5));
  EXPECT_EQ(Cache::ChosenIcon()[1].pixelColor(0, 0), QColor(Qt::black));
  // The window's thread draws it into both previews; the record changes only on Save.
  ASSERT_TRUE(spinUntil([&] { return w.Iconbox2->Backdrop().pixelColor(0, 0) == QColor(10, 200, 30); }));
  EXPECT_EQ(w.Iconbox1->Icon()->Backdrop().pixelColor(0, 0), QColor(10, 200, 30));
  EXPECT_FALSE(w.Iconbox1->Strike()->isVisibleTo(w.Iconbox1));
  EXPECT_TRUE(w.UseFavicon->isChecked());
  auto stored = [](const char* column) {
    auto found = Dataflow::MaxDB()->select(QString("SELECT ") + column + " FROM Table_1 WHERE fHandle = 'h1'");
    return found->idxField(0);
  };
  EXPECT_TRUE(stored("fFavicon").toByteArray().isEmpty());
  test::input::click(w.PushButton1);
  EXPECT_FALSE(Dataflow::Modifyflag());
  const QImage saved = PictureBytes::FromBytes(stored("fFavicon").toByteArray());
  EXPECT_EQ(saved.pixelColor(0, 0), QColor(10, 200, 30));
  EXPECT_EQ(stored("fCustomIcon").toInt(), 1);
  // The list shows the new icon.
  EXPECT_EQ(Main::get().BookmarkList->rowPicture(0).pixelColor(0, 0), QColor(10, 200, 30));
}

TEST_F(IconChooser, CancelAndEscapeLeaveTheChoiceAlone) {
  ASSERT_TRUE(writeIcon(icons + "/a.png", Qt::red));
  Showcase* sheet = &open();
  pressOn(*sheet, 1);
  test::input::key(sheet, Qt::Key_Escape);
  EXPECT_FALSE(Showcase::exists());
  EXPECT_FALSE(Dataflow::Modifyflag());
  EXPECT_TRUE(Cache::ChosenIcon()[0].isNull());
  EXPECT_FALSE(App::get().Quitting()) << "no copy ran: the program is not quitting";

  // A fresh sheet: no highlight, "Select" disabled, the strip at its laid-out place.
  sheet = &open();
  EXPECT_EQ(sheet->Focused, 0);
  EXPECT_FALSE(sheet->PushButton1->isEnabled());
  EXPECT_EQ(sheet->Tray->x(), 21);
  test::input::click(sheet->PushButton2);
  EXPECT_FALSE(Showcase::exists());

  // An icon chosen and then cancelled in the details window goes into no bookmark.
  sheet = &open();
  pressOn(*sheet, 1);
  test::input::click(sheet->PushButton1);
  EXPECT_TRUE(Dataflow::Modifyflag());
  test::input::click(Details::get().PushButton2);
  EXPECT_FALSE(Dataflow::Modifyflag());
}

TEST_F(IconChooser, WithoutIconsThePanelSlidesInAndReloadTakesItAway) {
  Showcase& sheet = open();
  EXPECT_EQ(sheet.CellCount(), 0);
  EXPECT_TRUE(sheet.Rectangle1->isVisible());
  EXPECT_EQ(sheet.Rectangle6->mapTo(&sheet, QPoint()).y(), -90);
  ASSERT_TRUE(spinUntil([&] { return sheet.height() == 330; }));
  EXPECT_EQ(sheet.Rectangle6->mapTo(&sheet, QPoint()).y(), 0);
  EXPECT_FALSE(sheet.ProgressBar1->isVisible());  // nothing loads while the panel offers the icons
  EXPECT_EQ(sheet.PushButton1->mapTo(&sheet, QPoint()).y(), 194 + 90);

  // Reload while the panel shows: back to 240 at once, and it comes again after 300 ms.
  test::input::clickControl(&sheet, "PrefsLink2");
  EXPECT_EQ(sheet.height(), 240);
  ASSERT_TRUE(spinUntil([&] { return sheet.height() == 330; }));

  // Reload with icons in the folder: the cells come, the pick is forgotten.
  ASSERT_TRUE(writeIcon(icons + "/a.png", Qt::red));
  test::input::clickControl(&sheet, "PrefsLink2");
  EXPECT_EQ(sheet.height(), 240);
  EXPECT_EQ(sheet.CellCount(), 1);
  pressOn(sheet, 1);
  QFile::remove(icons + "/a.png");
  test::input::clickControl(&sheet, "PrefsLink2");
  EXPECT_EQ(sheet.CellCount(), 0);
  EXPECT_FALSE(sheet.PushButton1->isEnabled());
  test::input::click(sheet.PushButton1);  // nothing to hand over: nothing happens
  EXPECT_FALSE(Dataflow::Modifyflag());
  sheet.close();
}

TEST_F(IconChooser, InstallNowCopiesTheBundledCollectionAndCancelStopsIt) {
  const int bundled = static_cast<int>(QDir(program.resources() + "/Showcase").entryList(QDir::Files).size());
  ASSERT_GT(bundled, 10);
  Showcase& sheet = open();
  ASSERT_TRUE(spinUntil([&] { return sheet.height() == 330; }));
  test::input::clickControl(&sheet, "PrefsLink3");
  ASSERT_TRUE(spinUntil([&] { return !Showcase::exists() || sheet.CellCount() == bundled; }));
  ASSERT_TRUE(Showcase::exists());
  EXPECT_EQ(sheet.height(), 240);
  EXPECT_EQ(sheet.CellCount(), bundled);
  EXPECT_EQ(QDir(icons).entryList(QDir::Files).size(), bundled);
  EXPECT_FALSE(sheet.StaticText5->isVisible());
  EXPECT_EQ(sheet.StaticText4->text(), "Loading icons...");
  sheet.close();

  // "Cancel" during the copy: it stops before the next file; the program is not left quitting.
  QDir(icons).removeRecursively();
  App::get().Icons.clear();
  Showcase& again = open();
  ASSERT_TRUE(spinUntil([&] { return again.height() == 330; }));
  // Pressed once the copy has put its first file in place.
  QPointer<Showcase> held = &again;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (held && held->StaticText5->text().startsWith("Target: ")) {
      watch.stop();
      test::input::click(held->PushButton2);
    }
  });
  watch.start(0);
  test::input::clickControl(&again, "PrefsLink3");
  spinUntil([] { return !Showcase::exists(); });
  EXPECT_FALSE(Showcase::exists());
  EXPECT_FALSE(App::get().Quitting());
  EXPECT_LT(QDir(icons).entryList(QDir::Files).size(), bundled);
}
