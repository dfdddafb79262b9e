/*
 * Lays out and works the round OK and Cancel pair that the dark sheets share. A sheet adds the
 * rows from roundButtonRows to its builder, then calls takeRoundButtons on that builder, and only
 * after that may pass keys to answerKey, which needs the Cancel face found there.
 */
#include "ui/dialogs/RoundButtons.h"

#include "app/Additions.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/Rectangle.h"

#include <QLabel>

namespace zol {

std::vector<Row> roundButtonRows(QPoint ok, const QString& okCaption, QPoint cancel) {
  const auto face = [](QWidget* w) {
    auto* body = static_cast<Rectangle*>(w);
    body->setBorderWidth(2);
    body->setBorderColor(QColor(0xE5E5E5));
    body->setOvalWidth(20);
    body->setOvalHeight(20);
  };
  const QColor white(0xFFFFFF);
  std::vector<Row> rows;
  for (const auto& [round, caption, at, text] :
       {std::tuple{"OKRound", "OKCaption", ok, okCaption}, {"CanRound", "CanCaption", cancel, QString("Cancel")}}) {
    // The face comes before the caption that names it as parent. With ok at (300, 200) the face is
    // 22 high from y 200 and the caption 20 high from y 201, which leaves one pixel above and
    // below.
    rows.push_back({.name = round, .kind = "RoundRectangle", .place = {at.x(), at.y(), 77, 22},
                    .fill = QColor(0x3F3F3F), .setup = face});
    rows.push_back({.name = caption, .kind = "StaticText", .parent = round, .place = {at.x(), at.y() + 1, 77, 20},
                    .text = text, .align = Qt::AlignCenter, .color = white});
  }
  return rows;
}

void RoundButtons::takeRoundButtons(const WindowBuilder& build) {
  OKRound = build.control<Rectangle>("OKRound");
  OKCaption = build.control<QLabel>("OKCaption");
  CanRound = build.control<Rectangle>("CanRound");
  CanCaption = build.control<QLabel>("CanCaption");
  // Both captions take Tab and Space as buttons; Tab goes left to right, Cancel first.
  pressByKeyboard(CanCaption);
  pressByKeyboard(OKCaption);
  QWidget::setTabOrder(CanCaption, OKCaption);
}

void RoundButtons::answerKey(QWidget* sheet, const QString& key, const std::function<void()>& submit) {
  if (key == QLatin1String("\x1b")) {
    CanRound->setFillColor(Additions::Gray(128));
    // Painted at once, because close() follows directly and a queued update would come too late to
    // be seen.
    CanRound->repaint();
    sheet->close();
  } else if (key == QLatin1String("\r") || key == QLatin1String("\x03")) {
    submit();
  }
}

}  // namespace zol
