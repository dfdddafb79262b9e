// A list with painting hooks keeps its cells' texts laid out between paints: its cells must look
// as the style paints them, whatever the text, the column's width, the row's height and the font.
#include "platform/Memory.h"
#include "platform/Sanitizer.h"
#include "ui/chrome/ListBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>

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

#ifndef ZOL_ADDRESS_SANITIZER
// The process's resident memory, in bytes.
qint64 residentBytes() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
  }
  return 0;
}

// A long list keeps room for its layout's next table while rows come in, made resident turn by
// turn, and gives it back to the system once the rows end.
TEST(ListBoxRoom, TheRoomKeptWhileRowsComeInGoesBackWhenTheyEnd) {
  // The heap as the program sets it up: what is freed stays in it unless given back.
  platform::preferLargeHeapPages();
  constexpr int kRows = 70000;
  ListBox list(2);
  std::vector<ListRow> rows;
  for (int i = 0; i < kRows; ++i) {
    rows.push_back(list.makeRow(QImage(), {QString("Row %1").arg(i), "host"}, {QString::number(i)}));
  }
  list.appendRows(std::move(rows));
  list.layOutNow();
  const qint64 before = residentBytes();
  const qint64 room = qint64(2 * ListBox::layoutTableBytes(kRows));
  for (int turn = 0; turn < 200 && residentBytes() - before < room; ++turn) QCoreApplication::processEvents();
  const qint64 kept = residentBytes();
  EXPECT_GE(kept - before, room * 3 / 4) << "the room made resident";
  list.store().endOfRows();
  EXPECT_GE(kept - residentBytes(), room * 3 / 4) << "the room given back";
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
  EXPECT_LT(residentBytes() - before, room / 2) << "nothing kept again once the rows ended";
}
#endif

}  // namespace
