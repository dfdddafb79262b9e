// The action bar under the main list: one text button per row of the action-bar table, in the
// active view's labels, short ones in narrow mode.
#include "ui/main/Main.h"

#include "app/Additions.h"
#include "app/Dataflow.h"
#include "platform/Fonts.h"
#include "platform/WindowSystem.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/Pressable.h"
#include "ui/dialogs/Bookmark.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>

namespace zol {

namespace {

constexpr int kHeight = 16;

// The button's picture: dark grey throughout, shaped by its mask, into which the label and the
// icon are drawn in black, so that only they show.
QImage buttonPicture(int width, const QString& label, const QImage& icon, const QFont& font) {
  QImage image(width, kHeight, QImage::Format_RGB32);
  image.fill(Additions::Gray(50));
  QImage mask(width, kHeight, QImage::Format_RGB32);
  mask.fill(Additions::White);
  {
    QPainter p(&mask);
    p.setFont(font);
    p.setPen(Additions::Black);
    p.drawText(QPointF(14, 14), label);
    if (!icon.isNull()) p.drawImage(0, 4, icon);
  }
  return Additions::WithMask(image, mask.convertToFormat(QImage::Format_Grayscale8));
}

}  // namespace

Canvas* Main::Abaritem(int index) const {
  for (Canvas* item : Canvas19->findChildren<Canvas*>(QStringLiteral("Abaritem"), Qt::FindDirectChildrenOnly)) {
    if (item->property("controlIndex").toInt() == index) return item;
  }
  return nullptr;
}

void Main::DestroyActionbar() {
  // A press on a button may be what rebuilds the bar: the button leaves the array at once and
  // is deleted later.
  while (Canvas* item = Abaritem(1)) {
    item->hide();
    item->setObjectName(QString());
    item->setProperty("controlIndex", QVariant());
    item->deleteLater();
    // The others move up one place, as the array closes the gap.
    for (Canvas* other : Canvas19->findChildren<Canvas*>(QStringLiteral("Abaritem"), Qt::FindDirectChildrenOnly)) {
      const int index = other->property("controlIndex").toInt();
      if (index > 1) other->setProperty("controlIndex", index - 1);
    }
  }
}

void Main::Actionbar() {
  const QFont font = platform::font(QStringLiteral("System"), 11);
  const QFontMetricsF metrics(font);
  const std::size_t column = Minimized ? 1 : 0;
  DestroyActionbar();
  int used = 0;
  for (std::size_t i = 0; i < Abarprops.size(); ++i) {
    const QString label = Abarprops[i][column].toString();
    const int index = static_cast<int>(i) + 1;
    auto* item = new Canvas(Canvas19);
    item->setObjectName(QStringLiteral("Abaritem"));
    item->setProperty("controlIndex", index);
    item->setGeometry(Abaritem0->geometry());
    item->hide();
    // Screen readers say what the button shows.
    item->setAccessibleName(label);
    handlePress(
        item, [this, item] { Abaritem_MouseDown(item); }, [this, item] { Abaritem_MouseUp(item); });
    const int width = static_cast<int>(metrics.horizontalAdvance(label)) + 19;
    // Window coordinates: 4 pixels into the strip, 12 between neighbours; the strip's own here.
    item->setGeometry(4 + 12 * static_cast<int>(i) + used, 0, width, kHeight);
    used += width;
    item->setBackdrop(buttonPicture(width, label, Abarprops[i][2].value<QImage>(), font));
    item->show();
  }
}

void Main::CreateBars() {
  CreateFavourites();
  CreateInterbar();
  CreateSplitter();
}

bool Main::Abaritem_MouseDown(Canvas*) { return true; }

void Main::Abaritem_MouseUp(Canvas* item) {
  // The release runs the action wherever it happens.
  const QVariant index = item->property("controlIndex");
  if (index.isValid()) ToolRelay(index.toInt());
}

void Main::ToolRelay(int index) {
  if (index < 1 || static_cast<std::size_t>(index) > Abarprops.size()) return;
  // Always the long label, in narrow mode too.
  const QString label = Abarprops[static_cast<std::size_t>(index) - 1][0].toString();
  if (label == "Add Bookmark" || label == "Add Download" || label == "Add") {
    Bookmark& sheet = Bookmark::get();
    sheet.ShowWithin(this);
    sheet.EditField1->selectAll();
  } else if (label == "Delete") {
    if (BookmarkList->listIndex() == -1) platform::beep();
    Dataflow::DeleteMark(-1);
  } else if (label == "Properties") {
    const int row = BookmarkList->listIndex();
    if (row == -1) {
      platform::beep();
      return;
    }
    Editmark(BookmarkList->cellTag(row, 0).toString());
  }
}

}  // namespace zol
