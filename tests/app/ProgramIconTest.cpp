// The program as the desktop knows it: every window shows the program's own icon, and the
// program names its desktop entry, which docks match the windows by.
#include "app/App.h"
#include "resources/EmbeddedArt.h"
#include "tests/support/Program.h"
#include "tests/support/WindowTour.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <set>

using namespace zol;

namespace {

QImage picture(const QIcon& icon, int size) {
  return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage drawn(const char* name) {
  return QImage(embeddedPicturePath(QString::fromLatin1(name))).convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

TEST(ProgramIcon, EveryWindowSheetAndDialogShowsTheProgramsOwnIcon) {
  test::Program program(QCoreApplication::applicationDirPath() + "/Resources");
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  ASSERT_TRUE(test::addWindowFixture());
  App::Identify();
  EXPECT_EQ(QGuiApplication::desktopFileName() + ".desktop", QFileInfo(QStringLiteral(ZOL_DESKTOP_ENTRY)).fileName());

  const QImage small = drawn("AppIcon16");
  const QImage large = drawn("AppIcon256");
  ASSERT_FALSE(small.isNull());
  ASSERT_FALSE(large.isNull());
  std::set<QString> seen;
  std::set<QString> wrong;
  QString stop;
  test::setWindowVisit([&](QWidget& window) {
    seen.insert(stop);
    // What the frame and the task bar ask for, from the widget and from its window.
    const QIcon icon = window.windowIcon();
    const QIcon frame = window.windowHandle() ? window.windowHandle()->icon() : QIcon();
    if (picture(icon, 16) != small || picture(icon, 256) != large || picture(frame, 16) != small) wrong.insert(stop);
  });
  for (const test::WindowStop& s : test::windowStops()) {
    stop = QString::fromLatin1(s.file);
    s.picture();
  }
  test::setWindowVisit(nullptr);
  EXPECT_GE(seen.size(), 10u);
  for (const QString& name : wrong) ADD_FAILURE() << name.toStdString() << " shows another icon";
}
