// The row store keeps each row's cells in one block: every list operation must give back the
// rows, cells, tags, check boxes, pictures, selection and order that were put in, whatever form
// the texts and tags take.
#include "app/RowStore.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

using namespace zol;

namespace {

// Texts of each form a cell may hold: none, empty, short and long, one byte a character or not.
const QStringList kTexts = {
    QString(),
    QString(""),
    "Page number 12 of the bench",
    "host12.example.com",
    QString::fromUtf8("caf\xc3\xa9 \xc3\xbf"),                                               // Latin-1, above ASCII
    QString::fromUtf8("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xe6\x97\xa5\xe6\x9c\xac"),  // Arabic and CJK
    QString::fromUtf8("\xef\xbb\xbf\xf0\x9f\x93\x9a astral"),                                // U+FEFF and U+1F4DA
    QString(QChar(0x100)),
    QString(300, QChar('x')),       // a length of two bytes
    QString(70000, QChar(0x263A)),  // three bytes, two a character
    "Two\nlines\tand a tab",
};

// Tags of each kind the program puts in cells (handles, table names, view names, addresses,
// nothing), and forms it does not, which must come back as they went in.
const QVariantList kTags = {
    QVariant(),
    QVariant(QString("1700000012420")),  // a handle
    QVariant(QString("0")),
    QVariant(QString("0017")),  // a leading zero: not a number
    QVariant(QString("123456789012345678")),
    QVariant(QString("1234567890123456789")),  // too long for the number form
    QVariant(QString("-5")),
    QVariant(QString("12a")),
    QVariant(QString("Table_3")),
    QVariant(QString("Bookmarks")),
    QVariant(QString("http://host12.example.com/")),
    QVariant(QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac")),
    QVariant(QString()),
    QVariant(QString("")),
    QVariant(QMetaType::fromType<QString>()),  // a database's NULL in a text column
    QVariant(qlonglong(1700000012420)),
    QVariant(42),
    QVariant(QByteArray("bytes")),
    QVariant(QStringList{"a", "b"}),
};

// A row as lists kept it before: what every read must answer.
struct Expected {
  QStringList texts;
  QVariantList tags;
  quint16 checkable = 0;
  quint16 checked = 0;
};

void expectSameTag(const QVariant& got, const QVariant& want, const QString& where) {
  EXPECT_EQ(got.isValid(), want.isValid()) << where.toStdString();
  EXPECT_EQ(got.metaType(), want.metaType()) << where.toStdString();
  EXPECT_EQ(got.isNull(), want.isNull()) << where.toStdString();
  EXPECT_EQ(got, want) << where.toStdString();
  EXPECT_EQ(got.toString(), want.toString()) << where.toStdString();
  EXPECT_EQ(got.toString().isNull(), want.toString().isNull()) << where.toStdString();
}

void expectRows(const RowStore& store, const std::vector<Expected>& rows) {
  ASSERT_EQ(store.rowCount(), static_cast<int>(rows.size()));
  for (int r = 0; r < store.rowCount(); ++r) {
    const Expected& e = rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < 4; ++c) {
      const QString where = QString("row %1 column %2").arg(r).arg(c);
      const QString text = e.texts.value(c);
      EXPECT_EQ(store.cell(r, c), text) << where.toStdString();
      EXPECT_EQ(store.cell(r, c).isNull(), text.isNull()) << where.toStdString();
      expectSameTag(store.cellTag(r, c), e.tags.value(c), where);
      const bool checkable = (e.checkable >> c) & 1;
      EXPECT_EQ(store.cellCheck(r, c), checkable && ((e.checked >> c) & 1)) << where.toStdString();
      if (c >= store.columnCount()) continue;
      const QModelIndex at = store.index(r, c);
      EXPECT_EQ(store.data(at, Qt::DisplayRole).toString(), text) << where.toStdString();
      expectSameTag(store.data(at, RowStore::kTagRole), e.tags.value(c), where + " (model)");
      const QVariant check = store.data(at, Qt::CheckStateRole);
      EXPECT_EQ(check.isValid(), checkable) << where.toStdString();
      if (checkable) {
        EXPECT_EQ(check.toInt(), (e.checked >> c) & 1 ? Qt::Checked : Qt::Unchecked) << where.toStdString();
      }
      EXPECT_EQ(bool(store.flags(at) & Qt::ItemIsUserCheckable), checkable) << where.toStdString();
    }
  }
}

// Rows of every text against every tag, two cells and two tags each, as the main list has them.
std::vector<Expected> variedRows() {
  std::vector<Expected> rows;
  for (qsizetype i = 0; i < std::max(kTexts.size(), kTags.size()); ++i) {
    const qsizetype j = kTexts.size() - 1 - i % kTexts.size();
    rows.push_back({{kTexts[i % kTexts.size()], kTexts[j]}, {kTags[i % kTags.size()], kTags[(i + 3) % kTags.size()]}});
  }
  // Rows of one cell, of no cell, of more tags than texts, and of more cells than columns.
  rows.push_back({{"one"}, {}});
  rows.push_back({{}, {}});
  rows.push_back({{}, {QString("1700000000001"), QString("Table_1"), QVariant()}});
  rows.push_back({{"a", "b", "c", "d"}, {QString("x"), QString("y"), QString("z"), QString("w")}});
  return rows;
}

void appendAll(RowStore& store, const std::vector<Expected>& rows) {
  std::vector<ListRow> made;
  for (const Expected& e : rows) made.push_back(store.makeRow(QImage(), e.texts, e.tags));
  store.appendRows(std::move(made));
}

TEST(RowStoreCells, EveryTextAndTagReadsBackAsItWentIn) {
  RowStore store(3);
  const std::vector<Expected> rows = variedRows();
  appendAll(store, rows);
  expectRows(store, rows);
}

TEST(RowStoreCells, ChangedCellsTagsAndChecksKeepTheRestOfTheRow) {
  RowStore store(3);
  std::vector<Expected> rows = variedRows();
  appendAll(store, rows);
  store.addRow(kTexts[5]);
  rows.push_back({{kTexts[5]}, {}});
  store.addRow();
  rows.push_back({{QString()}, {}});
  // Each change is made to the store and to what it must show, on rows of every form.
  for (int r = 0; r < store.rowCount(); ++r) {
    Expected& e = rows[static_cast<std::size_t>(r)];
    const int c = r % 3;
    switch (r % 5) {
      case 0: {
        const QString text = kTexts[(r * 7) % kTexts.size()];
        store.setCell(r, c, text);
        while (e.texts.size() <= c) e.texts.append(QString());
        e.texts[c] = text;
        break;
      }
      case 1: {
        const QVariant tag = kTags[(r * 5) % kTags.size()];
        store.setCellTag(r, c, tag);
        while (e.tags.size() <= c) e.tags.append(QVariant());
        e.tags[c] = tag;
        break;
      }
      case 2:
        store.setCellCheck(r, c, true);
        e.checkable |= 1 << c;
        e.checked |= 1 << c;
        break;
      case 3:
        store.setCellCheck(r, c, false);
        e.checkable |= 1 << c;
        e.checked &= ~(1 << c);
        break;
      case 4:
        // The user ticks a box the row already has; a cell without one takes no tick.
        store.setCellCheck(r, 1, false);
        e.checkable |= 2;
        EXPECT_TRUE(store.setData(store.index(r, 1), Qt::Checked, Qt::CheckStateRole));
        e.checked |= 2;
        EXPECT_FALSE(store.setData(store.index(r, 2), Qt::Checked, Qt::CheckStateRole));
        break;
    }
  }
  // Changes made after the checks keep them.
  for (int r = 0; r < store.rowCount(); r += 4) {
    store.setCell(r, 2, "after");
    Expected& e = rows[static_cast<std::size_t>(r)];
    while (e.texts.size() <= 2) e.texts.append(QString());
    e.texts[2] = "after";
    store.setCellTag(r, 0, QString("9%1").arg(r));
    if (e.tags.isEmpty()) e.tags.append(QVariant());
    e.tags[0] = QString("9%1").arg(r);
  }
  // Out of range: nothing changes.
  store.setCell(0, 3, "no");
  store.setCellTag(-1, 0, "no");
  store.setCellCheck(store.rowCount(), 0, true);
  expectRows(store, rows);
}

TEST(RowStoreCells, HandlesFindAndRemoveTheirRowsWhateverTheirForm) {
  RowStore store(2);
  // Handles as numbers, as texts that only look like numbers, and as other texts; one shown twice.
  const QStringList handles = {"1700000000421",
                               "0",
                               "0017",
                               "abc",
                               QString::fromUtf8("\xc3\xa9t\xc3\xa9"),
                               "1700000000422",
                               "1700000000421",
                               "99999999999999999999",
                               ""};
  std::vector<Expected> rows;
  for (qsizetype i = 0; i < handles.size(); ++i) rows.push_back({{QString("title %1").arg(i), "host"}, {handles[i]}});
  appendAll(store, rows);
  for (qsizetype i = 0; i < handles.size(); ++i) {
    EXPECT_EQ(store.rowOfHandle(handles[i]), handles.indexOf(handles[i])) << handles[i].toStdString();
  }
  EXPECT_EQ(store.rowOfHandle("17"), -1);
  EXPECT_EQ(store.rowOfHandle("00"), -1);
  // A handle changed in place is found under its new form only.
  store.setCellTag(3, 0, QString("42"));
  rows[3].tags[0] = QString("42");
  EXPECT_EQ(store.rowOfHandle("abc"), -1);
  EXPECT_EQ(store.rowOfHandle("42"), 3);
  EXPECT_EQ(store.removeHandles({"0017", "1700000000421", "42", "missing"}), 3);
  rows.erase(rows.begin() + 3);
  rows.erase(rows.begin() + 2);
  rows.erase(rows.begin());
  expectRows(store, rows);
  EXPECT_EQ(store.rowOfHandle("1700000000421"), 3);
  EXPECT_EQ(store.rowOfHandle("99999999999999999999"), 4);
}

TEST(RowStoreCells, RemovalRunsLeaveTheOtherRowsWholeAndSelected) {
  RowStore store(2);
  std::vector<Expected> rows;
  for (int round = 0; round < 3; ++round) {
    for (const Expected& e : variedRows()) rows.push_back(e);
  }
  ASSERT_GT(rows.size(), 60u);
  appendAll(store, rows);
  // Rows of the list keep their serials from the top down.
  std::vector<quint32> serials;
  for (int r = 0; r < store.rowCount(); ++r) serials.push_back(store.rowSerial(r));
  store.setRowSelected(5, true);
  store.setRowSelected(45, true);
  const QString fifth = store.cell(5, 0);
  // A run, then single rows below and above it, then serials given from the top down; the gap
  // between them moves both ways.
  store.removeRun(10, 19);
  store.removeRow(30);  // the 40th as it was
  store.removeRow(2);
  const std::vector<quint32> gone = {serials[0],  serials[1],  serials[2], serials[25],
                                     serials[26], serials[27], serials[60]};
  EXPECT_EQ(store.removeSerials(gone), 6);  // the row of the third went before
  std::vector<Expected> left;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool removed = i <= 2 || (i >= 10 && i <= 19) || (i >= 25 && i <= 27) || i == 40 || i == 60;
    if (!removed) left.push_back(rows[i]);
  }
  expectRows(store, left);
  EXPECT_EQ(store.selectedRows(), (std::vector<int>{2, 45 - 17}));
  EXPECT_EQ(store.cell(2, 0), fifth);
  EXPECT_EQ(store.listIndex(), 2);
  // Room made for many more rows while the gap is open moves every row whole, in its place.
  store.reserveRows(std::size_t(store.rowCount()) + 1000);
  expectRows(store, left);
  EXPECT_EQ(store.selectedRows(), (std::vector<int>{2, 45 - 17}));
  // New rows join below with new serials, and take the gap's place.
  appendAll(store, {{{"new"}, {QString("1700000009999")}}});
  left.push_back({{"new"}, {QString("1700000009999")}});
  expectRows(store, left);
  EXPECT_GT(store.rowSerial(store.lastIndex()), serials.back());
  EXPECT_EQ(store.rowOfHandle("1700000009999"), store.lastIndex());
}

TEST(RowStoreCells, PicturesStayWithTheirRows) {
  RowStore store(2);
  QImage red(16, 16, QImage::Format_RGB32);
  red.fill(Qt::red);
  QImage blue(16, 16, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  int asked = 0;
  store.RowPictureSupply = [&](int row) {
    ++asked;
    return store.cell(row, 0) == "lazy blue" ? blue : QImage();
  };
  std::vector<ListRow> made;
  made.push_back(store.makeRow(red, {"red"}, {QString("1")}));
  made.push_back(store.makeRow(QImage(), {"none"}, {QString("2")}));
  made.push_back(store.makeRow(RowStore::PictureWhenDrawn{}, {"lazy blue"}, {QString("3")}));
  made.push_back(store.makeRow(RowStore::PictureWhenDrawn{}, {"lazy none"}, {QString("4")}));
  made.push_back(store.makeRow(blue, {"blue"}, {QString("5")}));
  store.appendRows(std::move(made));
  store.removeRow(1);
  const auto colour = [&](int row) {
    const QImage picture = store.rowPicture(row);
    return picture.isNull() ? QColor() : picture.pixelColor(8, 8);
  };
  EXPECT_EQ(colour(0), QColor(Qt::red));
  EXPECT_EQ(colour(1), QColor(Qt::blue));
  EXPECT_FALSE(colour(2).isValid());
  EXPECT_EQ(colour(3), QColor(Qt::blue));
  EXPECT_EQ(asked, 2);
  store.setRowPicture(0, blue);
  EXPECT_EQ(colour(0), QColor(Qt::blue));
  EXPECT_EQ(store.cell(0, 0), "red");
  EXPECT_EQ(store.cellTag(0, 0).toString(), "1");
}

}  // namespace
