/*
 * Starts Qt and runs the program on the documents its arguments name.
 */
#include "app/RunProgram.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QStringList documents;
  // Made absolute here, so a later change of working directory cannot misdirect them.
  for (const QString& arg : QApplication::arguments().mid(1)) documents << QFileInfo(arg).absoluteFilePath();
  return zol::RunProgram(qapp, documents);
}
