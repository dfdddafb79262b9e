#include "ui/chrome/SingleWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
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

  // Closing ends the window: the next get makes a new one, even before the closed one is
  // deleted, which then goes by itself.
  Lone& second = Lone::get();
  second.show();
  QPointer<QWidget> closed = &second;
  second.close();
  EXPECT_FALSE(Lone::exists());
  Lone& third = Lone::get();
  EXPECT_NE(&third, closed.data());
  EXPECT_EQ(opened, 3);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closed.isNull());
  EXPECT_EQ(&Lone::get(), &third);
  Lone::destroy();

  EXPECT_FALSE(Plain::exists());
  Plain::get();
  EXPECT_TRUE(Plain::exists());
  Plain::destroy();
}

namespace {

// A base whose Event_Open has its own time (as a sheet's body has).
class Based : public QWidget {
 public:
  void Event_Open() { ++opened; }
};

class Kept : public SingleWindow<Kept, Based, Closing::Keeps> {
  friend SingleWindow;
  Kept() = default;
};

}  // namespace

TEST(SingleWindow, AKeptWindowOutlivesItsCloseAndABaseEventOpenIsNotRun) {
  opened = 0;
  Kept& kept = Kept::get();
  EXPECT_FALSE(kept.testAttribute(Qt::WA_DeleteOnClose));
  kept.show();
  kept.close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Kept::exists());
  EXPECT_EQ(&Kept::get(), &kept);
  EXPECT_EQ(opened, 0);
  Kept::destroy();
  EXPECT_FALSE(Kept::exists());
}
