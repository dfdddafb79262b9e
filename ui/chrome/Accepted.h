#pragma once

#include <QList>
#include <QString>

namespace zol {

// The document types the program opens.
struct FileType {
  QString Name;
  QString Extensions;
  QString MacType;
  QString MacCreator;
};

namespace Accepted {
extern QList<FileType> Types;
// Sets up the one type, web-location files.
void _Initialize();
}  // namespace Accepted

}  // namespace zol
