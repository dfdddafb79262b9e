#include "ui/chrome/Accepted.h"

namespace zol::Accepted {

QList<FileType> Types;

void _Initialize() {
  Types.clear();
  Types.append(FileType{"Web Location qv", "webloc", QString(), QString()});
}

const FileType& WebLocation() {
  if (Types.isEmpty()) _Initialize();
  return Types.first();
}

}  // namespace zol::Accepted
