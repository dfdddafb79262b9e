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
                 const std::function<bool()>& between) {
  bookmarks.deleteAllRows();
  const quint64 fill = bookmarks.fills();
  // A row keeps what it shows; its favicon is read from the record when the row is drawn.
  // Each slice's rows join the list as soon as they are read: a join costs the list's views
  // only the rows that join. The first slice comes in room for every record, which the empty
  // list takes where it is, so that later rows join without moving the list.
  std::vector<ListRow> rows;
  const auto join = [&] {
    if (bookmarks.fills() != fill) return false;  // a newer refill has shown the list meanwhile
    bookmarks.appendRows(std::move(rows));
    rows = std::vector<ListRow>();
    return true;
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
      [&] { return join() && between(); },
      [&](qint64 most) {
        const auto all = static_cast<std::size_t>(std::max<qint64>(most, 0));
        // With a sixteenth more (a few thousand at least), so that the batches that join the
        // list later fit in its room rather than move all its rows into new room.
        constexpr std::size_t kLeast = 4096;
        rows.reserve(all + std::max(all / 16, kLeast));
        bookmarks.expectRows(all);
      });
  join();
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
    RowView::FillRecords(*Bookmarks, Categories->cellTag(Nowcatz, 1).toString(), showFavicons, [] {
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
