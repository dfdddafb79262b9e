// Writes a picture of each window of the program, as it shows with a few bookmarks and
// downloads, into the folder named on the command line: one PNG per window.
//
//   window_pictures OUTPUT-FOLDER

#include "tests/support/Program.h"
#include "tests/support/WindowTour.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <cstdio>
#include <cstdlib>

using namespace zol;

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "cannot make %s\n", argv[1]);
    return 1;
  }

  int failed = 0;
  {
    test::Program program(QCoreApplication::applicationDirPath() + "/Resources");
    if (!program.start() || !test::loaderDone() || !test::addWindowFixture()) {
      std::fprintf(stderr, "the program did not start with its fixture\n");
      return 1;
    }
    for (const test::WindowStop& window : test::windowStops()) {
      const QString path = QDir(folder).filePath(QString::fromLatin1(window.file) + ".png");
      const QImage picture = window.picture();
      if (picture.isNull() || !picture.save(path)) {
        std::fprintf(stderr, "no picture of %s\n", window.file);
        ++failed;
      } else {
        std::printf("%s %dx%d\n", qPrintable(path), picture.width(), picture.height());
      }
    }
  }
  return failed == 0 ? 0 : 1;
}
