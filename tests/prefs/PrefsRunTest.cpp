// The preference store's run: everything the store holds lies in one object that the run's
// reset ends, so a new run starts with nothing of the last one and nothing outlives the run.

#include "prefs/Cache.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/support/Modal.h"

#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zol;

namespace {

// Whether an object lies inside the store's run object.
bool insideRun(const void* held) {
  const auto* run = reinterpret_cast<const char*>(&Cache::PrefsRun::get());
  const auto* at = static_cast<const char*>(held);
  return at >= run && at < run + sizeof(Cache::PrefsRun);
}

QImage filled(Qt::GlobalColor colour) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// What a run leaves behind when it is used: a read catalog, a previewed value in a holder, a
// chosen icon, a new file, the main window's hooks and a window following the announcements.
struct UsedRun {
  std::weak_ptr<Catalog> catalog;
  std::weak_ptr<Objective> holder;
  QPointer<Cache::Store> store;
  int announced = 0;
};

void use(UsedRun& used) {
  Cache::Setup();
  (*Cache::Masterprefs()->Find("QVMaximumRedirects"))->Value = QString("7");
  Cache::Background()->Value = QString("&h00ABCDEF");
  Cache::Maxbookmarks()->Value = 9;
  Cache::ChosenIcon() = {filled(Qt::red), filled(Qt::black)};
  Cache::Newbie() = true;
  Cache::MainHook().Frame = [] { return QRect(1, 2, 3, 4); };
  Cache::Propertylist().setContent(QByteArray("<plist><dict/></plist>"));
  QObject::connect(&Cache::Store::get(), &Cache::Store::changed, [&used] { ++used.announced; });
  used.catalog = Cache::Masterprefs();
  used.holder = Cache::Background();
  used.store = &Cache::Store::get();
}

void expectNothingOfTheLastRun(const UsedRun& used) {
  EXPECT_FALSE(Cache::PrefsRun::exists());
  EXPECT_TRUE(used.catalog.expired());
  EXPECT_TRUE(used.holder.expired());
  EXPECT_TRUE(used.store.isNull());
}

}  // namespace

TEST(PrefsRun, EverythingTheStoreHoldsLivesInsideItsRun) {
  Cache::Reset();
  Cache::Setup();
  const struct {
    const char* name;
    const void* held;
  } holdings[] = {
      {"Masterprefs", &Cache::Masterprefs()},
      {"Controls", &Cache::Controls()},
      {"Previews", &Cache::Previews()},
      {"Propertylist", &Cache::Propertylist()},
      {"Background", &Cache::Background()},
      {"Alternate", &Cache::Alternate()},
      {"ListTextColor", &Cache::ListTextColor()},
      {"CategoriesBKG", &Cache::CategoriesBKG()},
      {"Showfavicons", &Cache::Showfavicons()},
      {"Showlinks", &Cache::Showlinks()},
      {"Usegen", &Cache::Usegen()},
      {"Maxbookmarks", &Cache::Maxbookmarks()},
      {"ChosenIcon", &Cache::ChosenIcon()},
      {"Newbie", &Cache::Newbie()},
      {"MainHook", &Cache::MainHook()},
      {"Store", &Cache::Store::get()},
  };
  for (const auto& h : holdings) EXPECT_TRUE(insideRun(h.held)) << h.name;
  Cache::Reset();
  EXPECT_FALSE(Cache::PrefsRun::exists());
}

TEST(PrefsRun, ANewRunStartsWithNothingOfTheLastOne) {
  Cache::Reset();
  UsedRun used;
  use(used);
  Cache::Reset();
  expectNothingOfTheLastRun(used);

  Cache::Setup();
  EXPECT_EQ(Cache::Getprefs("QVMaximumRedirects"), QVariant());
  EXPECT_FALSE(Cache::Background()->Value.isValid());
  EXPECT_FALSE(Cache::Maxbookmarks()->Value.isValid());
  EXPECT_TRUE(Cache::ChosenIcon()[0].isNull());
  EXPECT_TRUE(Cache::ChosenIcon()[1].isNull());
  EXPECT_FALSE(Cache::Newbie());
  EXPECT_FALSE(Cache::MainHook().Frame);
  EXPECT_TRUE(Cache::Propertylist().isNull());
  // Whoever followed the last run's store hears nothing of this one.
  emit Cache::Store::get().changed("QVMainWindowTitle");
  EXPECT_EQ(used.announced, 0);
  Cache::Reset();
}

// The program's end of a run ends the store's with it; the next run reads the file afresh and
// keeps nothing that only lived in the last run.
TEST(PrefsRun, TheProgramsResetEndsItAndTheNextRunReadsTheFileAgain) {
  test::ModalAnswerer answers;
  test::PrefsProgram program;
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  EXPECT_TRUE(Cache::Newbie());  // the first start made the file
  UsedRun used;
  used.catalog = Cache::Masterprefs();
  used.holder = Cache::Background();
  used.store = &Cache::Store::get();
  Cache::Background()->Value = QString("&h00ABCDEF");  // previewed, never saved
  Cache::ChosenIcon() = {filled(Qt::red), filled(Qt::black)};

  program.stop();
  expectNothingOfTheLastRun(used);

  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  EXPECT_FALSE(Cache::Newbie());
  EXPECT_TRUE(Cache::ChosenIcon()[0].isNull());
  EXPECT_EQ(Cache::ToColor(Cache::Background()->Value), QColor(Qt::white));
  program.stop();
  EXPECT_FALSE(Cache::PrefsRun::exists());
}
