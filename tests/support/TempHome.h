#pragma once

#include "tests/support/Printers.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>

namespace zol::test {

// A fresh home folder with its own XDG folders for the life of the object.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  QString path() const { return dir_.path(); }
  QString supportFolder() const;  // where the program keeps its data
  QString configFolder() const;

 private:
  QTemporaryDir dir_;
  std::map<QByteArray, QByteArray> saved_;
};

// A resources folder of the test's own: "Images" with a default bookmark picture, and
// "The Others"; each can be left out.
struct ResourcesLayout {
  bool images = true;
  bool defaultBookmark = true;
  bool others = true;
};
QString makeResources(const QString& parent, const ResourcesLayout& layout = {});

}  // namespace zol::test
