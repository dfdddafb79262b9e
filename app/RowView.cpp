#include "app/RowView.h"

#include "app/ActiveView.h"
#include "app/Additions.h"
#include "app/App.h"
#include "app/Dataflow.h"
#include "app/Errors.h"
#include "app/Objects.h"
#include "app/Preferences.h"
#include "app/RowStore.h"
#include "platform/Fiber.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>
#include <vector>

namespace zol {

namespace RowView {

QImage FolderIcon(const QString& view) {
  if (Tabs::isBookmarks(view)) return Additions::DrawPNG("Folder Standard.png");
  if (Tabs::isDownloads(view)) return Additions::DrawPNG("Folder Download.png");
  return {};
}

bool FillCategories(RowStore& categories) {
  auto found = Dataflow::Categories();
  Dataflow::SetDBRecord(found ? *found : RecordSet());
  categories.deleteAllRows();
  if (!found) {
    Manager::MaxError(1001, true);
    return false;
  }
  for (const RecordSet& rs = Dataflow::DBRecord(); !rs.eof(); Dataflow::MoveDBRecordNext()) {
    const QString special = rs.idxField(3).toString();
    if (special.compare(Tabs::Active(), Qt::CaseInsensitive) == 0) {
      categories.addRow();
      const int r = categories.lastIndex();
      categories.setRowPicture(r, FolderIcon(special));
      categories.setCellTag(r, 0, rs.idxField(3));
      categories.setCellTag(r, 1, Dataflow::TableName(rs.idxField(0).toLongLong()));
      categories.setCell(r, 1, rs.idxField(1).toString());
    }
  }
  return true;
}

void FillRecords(RowStore& bookmarks, const QString& table, bool pictureWhenDrawn,
                 const std::function<bool(std::size_t joining)>& between) {
  bookmarks.deleteAllRows();
  const quint64 fill = bookmarks.fills();
  // A row keeps what it shows; its favicon is read from the record when the row is drawn.
  // Rows join the list together, and every join costs its views a layout of all their rows:
  // the first slice joins at once, so that the list shows it, and later rows once they are as
  // many as the list holds, so that a long fill lays the list out a few times, not per slice.
  std::vector<ListRow> rows;
  // Room is made once where the number of rows is known beforehand: the first rows, which the
  // empty list takes where they are, come in room for every record, and each later join's
  // rows in room for as many as the list holds, or as are left.
  std::size_t left = 0;
  const auto makeRoom = [&] {
    rows.reserve(std::min(left, bookmarks.rowCount() == 0 ? left : std::size_t(bookmarks.rowCount())));
  };
  const auto due = [&](bool last) {
    return !rows.empty() && (last || rows.size() >= static_cast<std::size_t>(bookmarks.rowCount()));
  };
  const auto join = [&](bool last) {
    if (bookmarks.fills() != fill) return false;  // a newer refill has shown the list meanwhile
    if (due(last)) {
      left -= std::min(left, rows.size());
      bookmarks.appendRows(std::move(rows));
      rows = std::vector<ListRow>();
      makeRoom();
    }
    return true;
  };
  // A join into a list that shows rows is announced first, so that the window can give it a
  // turn of its own; false: the fill ends.
  const auto announce = [&](bool last) {
    return bookmarks.fills() != fill || bookmarks.rowCount() == 0 || !due(last) || between(rows.size());
  };
  Dataflow::ListedRecords(
      table,
      [&](Dataflow::ListedRecord&& record) {
        QStringList cells{std::move(record.title), std::move(record.hostname)};
        QVariantList tags{std::move(record.handle)};
        ListRow row = pictureWhenDrawn ? bookmarks.makeRow(RowStore::PictureWhenDrawn{}, cells, tags)
                                       : bookmarks.makeRow(QImage(), cells, tags);
        row.key = record.row;
        rows.push_back(std::move(row));
      },
      [&] {
        if (!announce(false) || !join(false)) {
          join(true);  // what was read stays listed
          return false;
        }
        if (between(0)) return true;
        join(true);
        return false;
      },
      [&](qint64 most) {
        left = static_cast<std::size_t>(std::max<qint64>(most, 0));
        makeRoom();
      });
  announce(true);
  join(true);
}

QString SelectedTable(const RowStore& categories) {
  const int r = categories.listIndex();
  return r < 0 ? QString() : categories.cellTag(r, 1).toString();
}

}  // namespace RowView

namespace {
HeadlessView*& instance() {
  static HeadlessView* view = nullptr;
  return view;
}
}  // namespace

void HeadlessView::Use() {
  MainView::Register(
      {+[]() -> MainView& { return HeadlessView::get(); }, &HeadlessView::exists, &HeadlessView::destroy});
}

HeadlessView& HeadlessView::get() {
  if (!instance()) {
    instance() = new HeadlessView();
    // As the window opens: the stored switch and view, the categories, the first one's records.
    Objects::Initialize();
    Preferences::Read();
    instance()->Auto = !Preferences::Boolean("QVManualBookmarkEntry");
    Tabs::SetActive(Preferences::Value("QVLastSelectedTab").toString());
    instance()->DisplayTables(0);
    instance()->DebriefList();
  }
  return *instance();
}

bool HeadlessView::exists() { return instance() != nullptr; }

void HeadlessView::destroy() { delete std::exchange(instance(), nullptr); }

HeadlessView::HeadlessView() {
  Categories = new RowStore(2, this);
  Bookmarks = new RowStore(2, this);
  connect(Categories, &RowStore::selectionChange, this, &HeadlessView::categoryChanged);
}


void HeadlessView::DisplayTables(int row) {
  if (!RowView::FillCategories(*Categories)) return;
  Categories->setListIndex(row);
  const int selected = Categories->listIndex();
  if (selected >= 0) Tabs::SetActive(Categories->cellTag(selected, 0).toString());
}

void HeadlessView::categoryChanged() {
  const int r = Categories->listIndex();
  if (r == -1 || r == Nowcatz) return;
  Nowcatz = r;
  DebriefList();
}

void HeadlessView::DebriefList() {
  const int current = Bookmarks->listIndex();
  if (Categories->rowCount() > 0 && Dataflow::HasDatabases()) {
    const bool showFavicons = Preferences::ShowsFavicons();
    RowView::FillRecords(*Bookmarks, Categories->cellTag(Nowcatz, 1).toString(), showFavicons, [](std::size_t) {
      if (App::get().Quitting()) return false;
      // No window waits for this list: on the main stack it is filled whole.
      Fiber::pauseInFiber();
      return true;
    });
  } else {
    Bookmarks->deleteAllRows();
  }
  if (current >= 0 && current < Bookmarks->rowCount()) Bookmarks->setListIndex(current);
}

void HeadlessView::CloseRoutine() { QCoreApplication::quit(); }

QString HeadlessView::selectedTable() const { return RowView::SelectedTable(*Categories); }

}  // namespace zol
