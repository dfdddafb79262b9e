#include "app/Additions.h"

#include "platform/System.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace zol::Additions {

void Alert(const QVariant& value) {
  platform::beep();
  QString text = value.toString();
  if (value.typeId() == QMetaType::fromType<QFileInfo>().id()) text = value.value<QFileInfo>().absoluteFilePath();
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
  box.setObjectName("Alert");
  box.exec();
}

}  // namespace zol::Additions

#include "app/App.h"
#include "platform/Paths.h"

#include <QPainter>

namespace zol::Additions {

QImage Placeholder() {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
  p.setBrush(QColor(0xF4, 0xF4, 0xF4));
  p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  QFont f = p.font();
  f.setPixelSize(12);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "?");
  return image;
}

QImage DrawPNG(const QString& name) {
  const QString images = platform::childIgnoringCase(App::get().Resources, "Images");
  QImage image(platform::childIgnoringCase(images, name));
  return image.isNull() ? Placeholder() : image;
}

}  // namespace zol::Additions
