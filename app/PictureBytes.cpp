#include "app/PictureBytes.h"

#include "app/EngineRun.h"

#include <QBuffer>
#include <QtEndian>

#include <memory>

#include <zlib.h>

namespace zol::PictureBytes {

// One deflate stream for every small picture of the run: setting one up costs far more than encoding a
// 16 by 16 picture. Its window and hash fit such pictures, so a reset costs little too.
class Deflater {
 public:
  Deflater() {
    stream_ = std::make_unique<z_stream>();
    ok_ = deflateInit2(stream_.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 2, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Deflater() {
    if (ok_) deflateEnd(stream_.get());
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // The zlib stream of data; empty when it cannot be made.
  QByteArray compress(const QByteArray& data) {
    if (!ok_ || deflateReset(stream_.get()) != Z_OK) return {};
    QByteArray out(qsizetype(deflateBound(stream_.get(), uLong(data.size()))), Qt::Uninitialized);
    stream_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream_->avail_in = uInt(data.size());
    stream_->next_out = reinterpret_cast<Bytef*>(out.data());
    stream_->avail_out = uInt(out.size());
    if (deflate(stream_.get(), Z_FINISH) != Z_STREAM_END) return {};
    out.truncate(qsizetype(stream_->total_out));
    return out;
  }

 private:
  std::unique_ptr<z_stream> stream_;
  bool ok_ = false;
};

void EndDeflater::operator()(Deflater* deflater) const { delete deflater; }

namespace {

// Pictures up to this many pixels (favicons, icons) are written by the small encoder below;
// larger ones by Qt's.
constexpr qint64 kSmallPixels = 256 * 256;

// The run's stream; with no run, one for this picture alone, which makes no run.
QByteArray compress(const QByteArray& data) {
  if (!EngineRun::exists()) return Deflater().compress(data);
  EngineRun& run = EngineRun::get();
  if (!run.Deflater) run.Deflater.reset(new Deflater);
  return run.Deflater->compress(data);
}

void appendChunk(QByteArray& png, const char* type, const QByteArray& data) {
  char length[4];
  qToBigEndian(quint32(data.size()), length);
  png.append(length, 4);
  const qsizetype from = png.size();
  png.append(type, 4);
  png.append(data);
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + from), uInt(png.size() - from));
  char check[4];
  qToBigEndian(quint32(crc), check);
  png.append(check, 4);
}

// An 8-bit RGB or RGBA PNG of the picture, as Qt reads it back; empty when it cannot be made.
QByteArray smallPng(const QImage& picture) {
  const bool alpha = picture.hasAlphaChannel();
  const QImage image = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const int width = image.width();
  const int height = image.height();
  const int channels = alpha ? 4 : 3;
  QByteArray raw;
  raw.reserve(qsizetype(height) * (1 + qsizetype(width) * channels));
  for (int y = 0; y < height; ++y) {
    raw.append('\0');  // no filter
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      raw.append(char(qRed(line[x])));
      raw.append(char(qGreen(line[x])));
      raw.append(char(qBlue(line[x])));
      if (alpha) raw.append(char(qAlpha(line[x])));
    }
  }
  const QByteArray compressed = compress(raw);
  if (compressed.isEmpty()) return {};
  QByteArray header(13, '\0');
  qToBigEndian(quint32(width), header.data());
  qToBigEndian(quint32(height), header.data() + 4);
  header[8] = 8;                    // bits per channel
  header[9] = char(alpha ? 6 : 2);  // colour with or without alpha
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", compressed);
  appendChunk(png, "IEND", {});
  return png;
}

}  // namespace

QByteArray ToBytes(const QImage& picture) {
  if (!picture.isNull() && qint64(picture.width()) * picture.height() <= kSmallPixels) {
    const QByteArray png = smallPng(picture);
    if (!png.isEmpty()) return png;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}

QImage FromBytes(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  return QImage::fromData(bytes, "PNG");
}

}  // namespace zol::PictureBytes
