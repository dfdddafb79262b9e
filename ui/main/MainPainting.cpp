// The painting of the main window's two lists: the rows' backgrounds, edge lines and the
// pictures the rows do not carry, and the colours of their texts.
#include "app/Additions.h"
#include "app/Progress.h"
#include "prefs/Cache.h"
#include "ui/chrome/EventHook.h"
#include "ui/chrome/Pictures.h"
#include "ui/main/Main.h"
#include "ui/main/ProgressBar.h"
#include "ui/main/Tabs.h"

#include <QEvent>
#include <QHash>
#include <QPainter>

#include <algorithm>

namespace zol {

namespace {

// A colour holder's live value; the key's own value while it holds no colour.
QColor heldColor(const Holder& holder, const QString& key) {
  bool ok = false;
  const QColor value = holder && holder->Value.isValid() ? Cache::ToColor(holder->Value, QColor(), &ok) : QColor();
  return ok ? value : Cache::GetColor(key);
}

bool rowSelected(const ListBox* list, int row) { return list->isRowSelected(row); }

// A strip's picture as drawn: the built-in pictures stay the same all run, and every repaint
// draws one on each row shown.
const QImage& splitOnce(const QImage& strip) {
  static QHash<qint64, QImage> drawn;
  auto kept = drawn.constFind(strip.cacheKey());
  if (kept == drawn.constEnd()) kept = drawn.insert(strip.cacheKey(), Additions::DrawMe(strip));
  return *kept;
}

// The focused selected category: one line per pixel row, darkening downwards.
constexpr QRgb kGradient[21] = {0x3D7BDA, 0x5899E5, 0x5696E4, 0x5393E3, 0x508FE2, 0x4C8BE0, 0x4787DF,
                                0x4382DD, 0x3F7EDB, 0x3B79D9, 0x3674D8, 0x3270D6, 0x2E6CD5, 0x2A67D3,
                                0x2764D2, 0x2461D0, 0x215ED0, 0x1F5CCF, 0x1D59CF, 0x1B57CE, 0x1A55CE};

// Keeps a list's focus flag and redraws the list when its focus changes.
void watchFocus(ListBox* list, bool& flag) {
  hookEvents(list, [list, &flag](QEvent* e) {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
      flag = e->type() == QEvent::FocusIn;
      list->viewport()->update();
    }
    return false;
  });
}

}  // namespace

void Main::CreatePainters() {
  BookmarkList->store().RowPictureSupply = [this](int row) { return ListedFavicon(row); };
  BookmarkList->CellBackgroundPaint = [this](QPainter& g, QSize cell, int row, int column) {
    return Bookmarks_CellBackgroundPaint(g, cell, row, column);
  };
  BookmarkList->CellTextPaint = [this](QPainter& g, QSize cell, int row, int column, QColor& fore) {
    return Bookmarks_CellTextPaint(g, cell, row, column, fore);
  };
  // A download's bar says in its picture what its Status cell shows: screen readers read that.
  BookmarkList->store().CellShownText = [this](int row, int column) {
    if (column != 1 || !Tabs::isDownloads(Tabs::Active()) || !Progress::HoldsDownloads()) return QString();
    const auto bar = Progress::Bar().constFind(BookmarkList->cellTag(row, 0).toString());
    return bar == Progress::Bar().constEnd() ? QString() : ProgressBar::Text(*bar);
  };
  CategoryList->CellBackgroundPaint = [this](QPainter& g, QSize cell, int row, int column) {
    return Categories_CellBackgroundPaint(g, cell, row, column);
  };
  CategoryList->CellTextPaint = [this](QPainter& g, QSize cell, int row, int column, QColor& fore) {
    return Categories_CellTextPaint(g, cell, row, column, fore);
  };
  watchFocus(BookmarkList, BookmarkFocus);
  watchFocus(CategoryList, CategoryFocus);
}

bool Main::Bookmarks_CellBackgroundPaint(QPainter& g, QSize cell, int row, int column) {
  const int w = cell.width();
  const int h = cell.height();
  if (row >= BookmarkList->rowCount()) {
    g.fillRect(w - 1, 0, 1, h, QColor(0xD9D9D9));
    return false;
  }
  const bool selected = rowSelected(BookmarkList, row);
  if (!selected) {
    if (row % 2 == 0) {
      g.fillRect(0, 0, w, h, heldColor(Cache::Alternate(), "QVMainListAlternateColor"));
    } else {
      const QColor odd = heldColor(Cache::Background(), "QVMainListBackground");
      if (odd.rgb() != QColor(0xFFFFFF).rgb()) g.fillRect(0, 0, w, h, odd);
    }
  }
  // The bottom line first: the right line owns the corner.
  if (selected) {
    g.fillRect(0, h - 1, w, 1, BookmarkFocus ? QColor(0x7DAAEA) : QColor(0xE0E0E0));
    g.fillRect(w - 1, 0, 1, h, BookmarkFocus ? QColor(0x3B6DBE) : QColor(0xACACAC));
  } else {
    g.fillRect(w - 1, 0, 1, h, QColor(0xD9D9D9));
  }
  if (Tabs::isDownloads(Tabs::Active()) && Progress::HoldsDownloads()) {
    const QString handle = BookmarkList->cellTag(row, 0).toString();
    if (column == 0 && Progress::Boostrow() == handle) {
      if (Boosticon.isNull()) Boosticon = Additions::DrawPNG("Booster.png");
      g.drawImage(w - 15, 3, Boosticon);
    }
    if (column == 1) {
      const auto bar = Progress::Bar().constFind(handle);
      if (bar != Progress::Bar().constEnd()) ProgressBar::Draw(g, *bar, w - 8);
    }
  }
  if (Cache::HeldBoolean(Cache::Showlinks(), "QVShowHotzoneLinks") && Tabs::isBookmarks(Tabs::Active()) &&
      column == BookmarkList->columnCount() - 1) {
    const int x = BookmarkList->columnWidth(column) - 18;
    g.drawImage(x, 2, splitOnce(Pictures::List_Info()));
    if (Hotzone == row) {
      g.drawImage(x, 2, splitOnce(Pictures::List_Info_hover()));
      Hotzone = -1;
    }
  }
  return true;
}

bool Main::Bookmarks_CellTextPaint(QPainter&, QSize, int row, int, QColor& fore) {
  const QColor colour = heldColor(Cache::ListTextColor(), "QVMainListTextColor");
  if (colour.rgb() != QColor(0, 0, 0).rgb() && !rowSelected(BookmarkList, row)) fore = colour;
  return false;
}

bool Main::Categories_CellBackgroundPaint(QPainter& g, QSize cell, int row, int) {
  const bool selected = row == CategoryList->listIndex();
  if (selected && CategoryFocus) {
    for (int y = 0; y <= 20; ++y) g.fillRect(-1, y, cell.width() + 2, 1, QColor(kGradient[y]));
  } else if (selected) {
    g.fillRect(0, 0, cell.width(), cell.height(), QColor(0xA2B2CA));
  } else {
    g.fillRect(0, 0, cell.width(), cell.height(), heldColor(Cache::CategoriesBKG(), "QVCategoriesBackroundColor"));
  }
  return true;
}

bool Main::Categories_CellTextPaint(QPainter&, QSize, int row, int, QColor& fore) {
  if (row == CategoryList->listIndex() && !CategoryFocus) fore = QColor(0xFFFFFF);
  return false;
}

QImage Main::Colorize(const QImage& source, const QColor& colour) {
  QImage solid(source.size(), QImage::Format_RGB32);
  solid.fill(colour);
  return Additions::WithMask(solid, source);
}

}  // namespace zol
