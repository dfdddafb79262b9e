// A list with painting hooks keeps its cells' texts laid out between paints: its cells must look
// as the style paints them, whatever the text, the column's width, the row's height and the font.
#include "tests/support/Spin.h"
#include "ui/chrome/ListBox.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace zol;

namespace {

const QStringList kTexts = {
    "Short",
    "A title long enough to be cut where the column ends, and then some more words",
    "http://host7.example.com/dir/page7.html",
    QString::fromUtf8(
        "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85 "
        "\xd9\x88\xd9\x87\xd8\xb0\xd8\xa7 \xd9\x86\xd8\xb5 \xd8\xb7\xd9\x88\xd9\x8a\xd9\x84"),
    "Two\nlines",
    "Tab\tstop",
    "",
};

// The same rows in a list whose hooks paint nothing and in one that leaves every cell to the
// style.
struct Pair {
  ListBox hooked{2};
  ListBox plain{2};

  Pair() {
    hooked.CellBackgroundPaint = [](QPainter&, QSize, int, int) { return false; };
    hooked.CellTextPaint = [](QPainter&, QSize, int, int, QColor&) { return false; };
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(0x3D7BDA));
    for (ListBox* list : {&hooked, &plain}) {
      list->resize(420, 200);
      std::vector<ListRow> rows;
      for (qsizetype i = 0; i < kTexts.size(); ++i) {
        rows.push_back(list->makeRow(picture, {kTexts[i], kTexts[kTexts.size() - 1 - i]}, {QVariant(), QVariant()}));
      }
      list->appendRows(std::move(rows));
    }
  }

  void apply(const std::function<void(ListBox&)>& change) {
    change(hooked);
    change(plain);
  }

  static QImage picture(ListBox& list) {
    list.layOutNow();
    return list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
};

TEST(ListBoxCells, TextsLookAsTheStylePaintsThemAtEveryWidthHeightAndSize) {
  Pair pair;
  struct Case {
    int firstWidth;
    int rowHeight;
    int textSize;
  };
  // Each case after the first changes what the laid-out texts depend on.
  const Case cases[] = {{200, 0, 0}, {60, 0, 0}, {13, 0, 0}, {60, 9, 0}, {60, 30, 0}, {60, 30, 17}, {300, 0, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.firstWidth << ", row height " << c.rowHeight << ", size "
                                    << c.textSize);
    pair.apply([&](ListBox& list) {
      list.setColumnWidth(0, c.firstWidth);
      list.setDefaultRowHeight(c.rowHeight);
      list.setTextSize(c.textSize);
    });
    const QImage painted = Pair::picture(pair.hooked);
    EXPECT_EQ(painted, Pair::picture(pair.plain));
    EXPECT_EQ(painted, Pair::picture(pair.hooked)) << "painted again from what it kept";
  }
}

TEST(ListBoxCells, AChangedTextIsPaintedAnew) {
  Pair pair;
  Pair::picture(pair.hooked);
  pair.apply([](ListBox& list) {
    list.setCell(0, 0, "Renamed");
    list.setCell(2, 1, "Short");
  });
  EXPECT_EQ(Pair::picture(pair.hooked), Pair::picture(pair.plain));
}

// Rows that join a list already laid out are laid out as they join, not with all the rows
// again: they must show, scroll and be found as a layout of all of them at once has them.
std::vector<ListRow> numberedRows(ListBox& list, int from, int to) {
  std::vector<ListRow> rows;
  for (int i = from; i < to; ++i) {
    rows.push_back(list.makeRow(QImage(), {QString("Row %1").arg(i), QString("host%1").arg(i)}, {QString::number(i)}));
  }
  return rows;
}

// Counts the paints of a list's rows.
class Paints : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }
};

// The list scrolls, paints and finds its rows as the list laid out whole with the same rows.
void expectShownAsTheWholeLayout(ListBox& list, ListBox& whole) {
  QScrollBar* wholeBar = whole.verticalScrollBar();
  QScrollBar* listBar = list.verticalScrollBar();
  EXPECT_EQ(listBar->maximum(), wholeBar->maximum());
  const int last = whole.rowCount() - 1;
  for (const int place : {0, wholeBar->maximum() / 2, wholeBar->maximum()}) {
    SCOPED_TRACE(testing::Message() << "scrolled to " << place);
    wholeBar->setValue(place);
    listBar->setValue(place);
    EXPECT_EQ(list.viewport()->grab().toImage(), whole.viewport()->grab().toImage());
    for (const QPoint at : {QPoint(5, 2), QPoint(5, 100), QPoint(150, 190)}) EXPECT_EQ(list.rowAt(at), whole.rowAt(at));
    EXPECT_EQ(list.rowRect(last), whole.rowRect(last));
  }
}

void rowsJoinAsInAWholeLayout(const char* runningQt) {
  constexpr int kRows = 1000;
  ListBox whole(2);
  ListBox joined(2);
  joined.setRunningQt(runningQt);
  for (ListBox* list : {&whole, &joined}) {
    list->resize(300, 200);
    list->show();
  }
  whole.appendRows(numberedRows(whole, 0, kRows));
  whole.layOutNow();
  // The first rows are laid out with the list; later ones join it, in sight and below it.
  Paints paints;
  joined.viewport()->installEventFilter(&paints);
  const int joins[] = {3, 7, 8, 500, kRows};
  int from = 0;
  for (const int to : joins) {
    SCOPED_TRACE(testing::Message() << "rows " << from << " to " << to);
    const int paintsBefore = paints.count;
    joined.appendRows(numberedRows(joined, from, to));
    if (from == 0) joined.layOutNow();
    QCoreApplication::processEvents();
    if (from > 0 && from < 8) {
      // At once where the list lays them out itself, after the view's layout where it does not.
      EXPECT_TRUE(test::spinUntil([&] { return paints.count > paintsBefore; }))
          << "rows that join in sight are painted";
    }
    from = to;
  }
  ASSERT_EQ(joined.rowCount(), kRows);
  for (ListBox* list : {&whole, &joined}) list->layOutNow();
  expectShownAsTheWholeLayout(joined, whole);
  // The last row, selected from code, is scrolled to.
  for (ListBox* list : {&whole, &joined}) {
    list->setListIndex(kRows - 1);
    EXPECT_EQ(list->listIndex(), kRows - 1);
    EXPECT_EQ(list->rowAt(list->rowRect(kRows - 1).center()), kRows - 1) << "scrolled to it";
  }
}

// On the Qt it was built against the list lays the joining rows out itself; on another Qt 6,
// older or newer, whose private layout may differ, the view lays them out, with the same outcome.
TEST(ListBoxLayout, RowsThatJoinALaidOutListShowScrollAndAreFoundAsInALayoutOfAllOfThem) {
  for (const char* runningQt : {QT_VERSION_STR, "6.2.4", "6.8.3"}) {
    SCOPED_TRACE(testing::Message() << "running on Qt " << runningQt);
    rowsJoinAsInAWholeLayout(runningQt);
  }
}

// Rows that leave a laid-out list, a run at its top, one in its middle and its last row, leave
// it as a layout of the rows that stay has it, on the Qt it was built against, which moves the
// rows below up in its layout, and on another, whose view lays the list out again.
TEST(ListBoxLayout, RowsThatLeaveALaidOutListLeaveItAsALayoutOfTheRest) {
  constexpr int kRows = 1000;
  for (const char* runningQt : {QT_VERSION_STR, "6.2.4", "6.8.3"}) {
    SCOPED_TRACE(testing::Message() << "running on Qt " << runningQt);
    ListBox left(2);
    left.setRunningQt(runningQt);
    left.resize(300, 200);
    left.show();
    left.appendRows(numberedRows(left, 0, kRows));
    left.layOutNow();
    left.store().removeRun(0, 99);
    left.store().removeRun(400, 449);
    left.removeRow(left.rowCount() - 1);
    QCoreApplication::processEvents();
    ListBox whole(2);
    whole.resize(300, 200);
    whole.show();
    std::vector<ListRow> rest;
    for (int i = 0; i < kRows; ++i) {
      if (i < 100 || (i >= 500 && i < 550) || i == kRows - 1) continue;
      rest.push_back(
          whole.makeRow(QImage(), {QString("Row %1").arg(i), QString("host%1").arg(i)}, {QString::number(i)}));
    }
    whole.appendRows(std::move(rest));
    for (ListBox* list : {&whole, &left}) list->layOutNow();
    QCoreApplication::processEvents();
    ASSERT_EQ(left.rowCount(), whole.rowCount());
    expectShownAsTheWholeLayout(left, whole);
  }
}

}  // namespace
