/*
 * Fills a global list that stays empty until _Initialize runs.
 */
#include "ui/chrome/Accepted.h"

namespace zol::Accepted {

QList<FileType> Types;

void _Initialize() {
  Types.clear();
  Types.append(FileType{"Web Location qv", "webloc", QString(), QString()});
}

}  // namespace zol::Accepted
