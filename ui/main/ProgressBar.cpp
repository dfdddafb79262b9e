/*
 * Draws a download's progress bar from two embedded pictures, a track and its blue filling, with a
 * line of text on top. Draw picks the path by the room given: a full-width bar goes through
 * Picture onto its own transparent image, a narrower one is painted straight onto the caller's
 * painter. Both end in Paint, which does the fitting and clipping.
 */
#include "ui/main/ProgressBar.h"

#include "platform/Fonts.h"
#include "resources/EmbeddedArt.h"

#include <QHash>
#include <QPainter>

#include <algorithm>

namespace zol::ProgressBar {

namespace {

constexpr int kBarHeight = 15;

const QImage& embedded(const char* name) {
  static QHash<QString, QImage> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.insert(name, QImage(embeddedPicturePath(name)));
  return *it;
}

}  // namespace

QString Text(const Progress::Shown& shown) {
  return shown.Received + " of " + shown.Total + " (" + shown.Speed + "/sec) " + QChar(0x2014) + " " + shown.Remaining;
}

void Paint(QPainter& p, int barWidth, int filled, const QString& text) {
  if (barWidth <= 0) return;
  const QImage& track = embedded("bar_white");
  const QImage& blue = embedded("bar_blue");
  // The pictures' rounded ends keep their shape; the straight middle stretches or shrinks.
  const auto sized = [barWidth](const QImage& picture) {
    if (barWidth == picture.width()) return picture;
    QImage out(barWidth, picture.height(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter o(&out);
    // Each end is 4 pixels, or half the bar when it is under 8 wide: a width of 5 gives ends of 2
    // and a middle of 1.
    const int end = std::min(4, barWidth / 2);
    const int middle = picture.width() - 2 * end;
    o.drawImage(QRect(0, 0, end, picture.height()), picture, QRect(0, 0, end, picture.height()));
    o.drawImage(QRect(end, 0, barWidth - 2 * end, picture.height()), picture, QRect(end, 0, middle, picture.height()));
    o.drawImage(QRect(barWidth - end, 0, end, picture.height()), picture,
                QRect(picture.width() - end, 0, end, picture.height()));
    return out;
  };
  const int height = track.height();
  p.save();
  // Intersecting keeps the caller's own clip in force while cutting long text at the bar's end.
  p.setClipRect(QRect(0, 0, barWidth, height), Qt::IntersectClip);
  p.drawImage(0, 0, sized(track));
  // Scales the filling to a narrower bar: 100 of 245 on a bar 98 wide gives 40. The product is
  // taken in 64 bits so it cannot overflow.
  const int shown = barWidth == Progress::kBarWidth
                        ? filled
                        : static_cast<int>(static_cast<qint64>(filled) * barWidth / Progress::kBarWidth);
  // The filling is cropped, not squeezed, so its rounded right end appears only once the bar is
  // full.
  if (shown > 0) p.drawImage(QPoint(0, 0), sized(blue), QRect(0, 0, std::min(shown, barWidth), height));
  p.setFont(platform::font("Verdana", 9));
  p.setPen(QColor(0x44, 0x44, 0x44));
  p.drawText(QPointF(4, 11), text);
  p.restore();
}

QImage Picture(const Progress::Shown& shown) {
  QImage bar(Progress::kBarWidth, kBarHeight, QImage::Format_ARGB32_Premultiplied);
  bar.fill(Qt::transparent);
  QPainter p(&bar);
  Paint(p, bar.width(), shown.Filled, Text(shown));
  p.end();
  return bar;
}

void Draw(QPainter& g, const Progress::Shown& shown, int room) {
  if (room <= 0) return;
  if (room >= Progress::kBarWidth) {
    // Painted on its own picture first, as the whole bar always was: its text's edges blend
    // with the bar, not with the row.
    g.drawImage(4, 1, Picture(shown));
    return;
  }
  g.save();
  g.translate(4, 1);
  Paint(g, room, shown.Filled, Text(shown));
  g.restore();
}

}  // namespace zol::ProgressBar
