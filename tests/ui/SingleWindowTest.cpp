#include "ui/chrome/SingleWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zol;

namespace {

int opened = 0;

class Lone : public SingleWindow<Lone, QWidget> {
  friend SingleWindow;

 public:
  void Event_Open() {
    ++opened;
    get().setWindowTitle("opened");  // asking again while opening gives the same window
  }

 private:
  Lone() = default;
};

class Plain : public SingleWindow<Plain, QWidget> {
  friend SingleWindow;
  Plain() = default;
};

}  // namespace

TEST(SingleWindow, MadeOnceOpenedOnceAndMadeAgainAfterItWent) {
  opened = 0;
  EXPECT_FALSE(Lone::exists());
  Lone& first = Lone::get();
  EXPECT_TRUE(Lone::exists());
  EXPECT_EQ(&Lone::get(), &first);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(first.windowTitle(), "opened");

  Lone::destroy();
  EXPECT_FALSE(Lone::exists());
  Lone::destroy();  // twice is harmless

  // A window deleted when closed is not used after: the next get makes a new one.
  Lone& second = Lone::get();
  second.setAttribute(Qt::WA_DeleteOnClose);
  second.show();
  second.close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(Lone::exists());
  Lone::get();
  EXPECT_EQ(opened, 3);
  Lone::destroy();

  EXPECT_FALSE(Plain::exists());
  Plain::get();
  EXPECT_TRUE(Plain::exists());
  Plain::destroy();
}
