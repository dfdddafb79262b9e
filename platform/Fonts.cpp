#include "platform/Fonts.h"

namespace zol::platform {

namespace {

struct Face {
  const char* name;
  const char* family;
  QFont::StyleHint hint;
};

// Liberation Sans (fonts-liberation2) is as narrow as the face the windows were drawn for,
// so their texts fit their boxes; DejaVu (fonts-dejavu-core) for the rest, the mono face
// where a fixed-width face is meant.
constexpr Face kFaces[] = {
    {"System", "Liberation Sans", QFont::SansSerif},
    {"Lucida Grande", "Liberation Sans", QFont::SansSerif},
    {"Verdana", "DejaVu Sans", QFont::SansSerif},
    {"Geneva", "DejaVu Sans", QFont::SansSerif},
    {"Helvetica", "DejaVu Sans", QFont::SansSerif},
    {"Monaco", "DejaVu Sans Mono", QFont::Monospace},
    {"Courier", "DejaVu Sans Mono", QFont::Monospace},
    {"Times", "DejaVu Serif", QFont::Serif},
};

const Face* faceOf(const QString& name) {
  const QString wanted = name.trimmed().isEmpty() ? QStringLiteral("System") : name.trimmed();
  for (const Face& face : kFaces) {
    if (wanted.compare(QLatin1String(face.name), Qt::CaseInsensitive) == 0) return &face;
  }
  return nullptr;
}

}  // namespace

QString fontFamily(const QString& name) {
  const Face* face = faceOf(name);
  return face ? QString::fromLatin1(face->family) : name.trimmed();
}

QFont font(const QString& name, int size, bool bold) {
  QFont f(fontFamily(name));
  if (const Face* face = faceOf(name)) f.setStyleHint(face->hint);
  f.setPixelSize(size > 0 ? size : kDefaultTextSize);
  f.setBold(bold);
  return f;
}

}  // namespace zol::platform
