/*
 * Encodes pictures as PNG and packs them into one icon family: file header, table of contents,
 * then the entries, with picture and type paired by index alone.
 */
#include "Icns.h"

#include <QBuffer>
#include <QtEndian>

namespace zol::art {

// Sizes must ascend: the renderer stops at the first one above the requested width, so a smaller
// entry after it would be lost.
const QList<IcnsEntry>& icnsEntryTypes() {
  // PNG-carrying types only; older bitmap types are not needed by any reader we support.
  static const QList<IcnsEntry> types = {
      {"icp4", 16}, {"icp5", 32}, {"ic07", 128}, {"ic08", 256}, {"ic09", 512},
  };
  return types;
}

namespace {

void appendU32(QByteArray& out, quint32 value) {
  char bytes[4];
  qToBigEndian(value, bytes);
  out.append(bytes, 4);
}

QByteArray pngBytes(const QImage& picture) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return data;
}

}  // namespace

QByteArray buildIcns(const QList<QImage>& pictures) {
  const auto& types = icnsEntryTypes();
  QList<QByteArray> payloads;
  for (const QImage& picture : pictures) payloads.append(pngBytes(picture));

  QByteArray toc;
  QByteArray body;
  // More pictures than entry types would index past the end of types.
  for (qsizetype i = 0; i < payloads.size(); ++i) {
    const quint32 length = quint32(payloads[i].size() + 8);
    toc.append(types[i].type);
    appendU32(toc, length);
    body.append(types[i].type);
    appendU32(body, length);
    body.append(payloads[i]);
  }

  QByteArray file("icns");
  // The two 8s are the file's and the table's headers: payloads of 100 and 200 bytes give 16 + 16
  // + (108 + 208) = 348.
  appendU32(file, quint32(8 + 8 + toc.size() + body.size()));
  file.append("TOC ");
  appendU32(file, quint32(8 + toc.size()));
  file.append(toc);
  file.append(body);
  return file;
}

}  // namespace zol::art
