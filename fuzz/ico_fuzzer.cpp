#include "formats/ico/IconSet.h"
#include "fuzz/FuzzTarget.h"

#include <cstdlib>

// Favicon bytes from any web server: the reader must not crash, read outside the data, or
// keep a picture beyond its limits, and the shown picture is always 16 by 16.
ZOL_FUZZ_TARGET(ico) {
  // No copy: a read past the end lands outside the fuzzer's own buffer, where ASan sees it.
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  zol::IconSet set(bytes);
  qint64 pixels = 0;
  for (const zol::IconElement& e : set.Icons) {
    if (e.Width() < 1 || e.Width() > zol::IconSet::kMaxSide || e.Height() < 1 || e.Height() > zol::IconSet::kMaxSide)
      std::abort();
    if (e.Bitmap().format() != QImage::Format_ARGB32) std::abort();
    if (e.ColorMap.size() != (e.Depth <= 8 ? qsizetype(1) << e.Depth : 0)) std::abort();
    if (e.AlphaDepth != 1 && !(e.AlphaDepth == 8 && e.Depth == 32)) std::abort();
    pixels += qint64(e.Width()) * e.Height();
  }
  if (pixels > zol::IconSet::kMaxPixels) std::abort();
  if (set.Favicon().size() != QSize(16, 16)) std::abort();

  const int count = set.Count();
  set.ParseICO(bytes, true);
  if (set.Count() != count) std::abort();
  return 0;
}
