#include "ui/chrome/Pictures.h"

#include "resources/EmbeddedArt.h"

#include <QHash>

#include <map>

namespace zol::Pictures {

namespace {

const QHash<QString, Kind>& kinds() {
  static const QHash<QString, Kind> table = [] {
    QHash<QString, Kind> t;
#define ZOL_PICTURE_KIND(name, kind) t.insert(QStringLiteral(#name).toLower(), Kind::kind);
    ZOL_EMBEDDED_PICTURES(ZOL_PICTURE_KIND)
#undef ZOL_PICTURE_KIND
    return t;
  }();
  return table;
}

// Node-based, so the references handed out stay valid as the cache grows.
std::map<QString, QImage>& cache() {
  static std::map<QString, QImage> cached;
  return cached;
}

// The mask's greys become the picture's opacity: black opaque, white clear.
QImage withMask(const QImage& picture, const QImage& mask) {
  if (mask.size() != picture.size()) return picture;
  QImage alpha = mask.convertToFormat(QImage::Format_Grayscale8);
  alpha.invertPixels();
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  out.setAlphaChannel(alpha);
  return out;
}

QImage whiteClear(const QImage& picture) {
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      if ((line[x] & 0xffffffu) == 0xffffffu) line[x] = qRgba(255, 255, 255, 0);
    }
  }
  return out;
}

}  // namespace

const QImage& picture(const QString& name) {
  static const QImage none;
  const QString key = name.toLower();
  const auto kind = kinds().constFind(key);
  if (kind == kinds().constEnd()) return none;
  std::map<QString, QImage>& cached = cache();
  if (const auto it = cached.find(key); it != cached.end()) return it->second;

  QImage loaded(embeddedPicturePath(name));
  if (loaded.isNull()) return none;  // the next call tries again
  if (*kind == Kind::Masked) {
    // The companion is a picture of its own, cached in its own slot.
    const QImage& mask = picture(name + "_m");
    if (!mask.isNull()) loaded = withMask(loaded, mask);
  } else if (*kind == Kind::WhiteClear) {
    loaded = whiteClear(loaded);
  }
  return cached.emplace(key, loaded).first->second;
}

bool isLoaded(const QString& name) { return cache().contains(name.toLower()); }

}  // namespace zol::Pictures
