// The catalog and the preferences file, through the real start-up in
// a temporary home.

#include "app/Objects.h"
#include "platform/Fiber.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/support/Modal.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Undertab.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/CacheBinding.h"
#include "ui/prefs/Settings.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

using namespace zol;
using test::Pairs;

namespace {

// Drives the preferences catalog and its file through start, save, restart and damage. A typical
// test puts bytes at test::prefsPath() before program.start(), then compares the values from
// Cache::Getprefs, the document in memory and the pairs on disk, which need not agree until a
// save. The ModalAnswerer counts message boxes, so a count of 0 means that the file was accepted
// silently. A restart needs stop, resetStore and start in that order, so that what is seen
// afterwards comes from the file.
const char* const kCorruptText = "Zol Tarnquill's preferences file seems to be corrupt and will be deleted.";

// Gives the window's place in the form stored under QVMainWindowPosition: left, top, width and
// height, as in "10 20 500 400". It uses geometry(), so the title bar and borders are not counted.
QString frameText() {
  const QRect g = Main::get().geometry();
  return QStringLiteral("%1 %2 %3 %4").arg(g.left()).arg(g.top()).arg(g.width()).arg(g.height());
}

// The attribute's value comes without a closing zero, so the text is cut by the returned length. A
// missing attribute, or a value longer than the 64 bytes, makes getxattr fail and gives a null
// string.
QString xattr(const QString& file, const char* name) {
  char buffer[64] = {};
  const ssize_t n = getxattr(QFile::encodeName(file).constData(), name, buffer, sizeof buffer);
  return n < 0 ? QString() : QString::fromLatin1(buffer, int(n));
}

// Not all file systems take user attributes, so one is tried on a throwaway file in the same
// folder. The probe is removed again to leave the folder as it was.
bool xattrsSupported(const QString& folder) {
  const QString probe = folder + "/xattr-probe";
  test::writeBytes(probe, "x");
  const bool ok = setxattr(QFile::encodeName(probe).constData(), "user.probe", "1", 1, 0) == 0;
  QFile::remove(probe);
  return ok;
}

// Pairs with every default except the named changes.
Pairs defaultsWith(const QHash<QString, QString>& changes) {
  // Only values are replaced, so the order and the number of pairs stay those of the defaults. A
  // change for a key that is not among the defaults has no effect.
  Pairs pairs = test::defaultPairs();
  for (auto& [k, v] : pairs) {
    if (changes.contains(k)) v = changes.value(k);
  }
  return pairs;
}

// The pairs of the in-memory document, by position.
Pairs documentPairs() {
  Pairs pairs;
  const QDomElement dict = Cache::Propertylist().documentElement().firstChildElement();
  // Keys and values are siblings that alternate, so each step moves on by two elements. Going by
  // position keeps duplicates and the order visible, which a lookup by key would hide.
  for (QDomElement k = dict.firstChildElement(); !k.isNull(); k = k.nextSiblingElement().nextSiblingElement()) {
    pairs.emplace_back(k.text(), k.nextSiblingElement().text());
  }
  return pairs;
}

}  // namespace

// Checks the catalog in three parts: the order of its keys, the controls bound to them, and the
// live object that each value is delivered to. It needs a started program because several targets
// are the main window and its controls.
TEST(PrefsCatalog, ThirtyNineKeysWithTheirBindings) {
  test::PrefsProgram program;
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(Cache::Masterprefs());
  EXPECT_EQ(Cache::Masterprefs()->Count(), 39);
  // In catalog order; QVSpeedTestSpeedBracket is entered twice and kept at its first place.
  QStringList keys;
  for (int i = 0; i < Cache::Masterprefs()->Count(); ++i) keys << Cache::Masterprefs()->Key(i);
  EXPECT_EQ(keys, test::catalogKeys());
  EXPECT_EQ(keys.indexOf("QVSpeedTestSpeedBracket"), 31);
  EXPECT_EQ(keys.indexOf("QVTransperancyValue"), 35);

  EXPECT_EQ(*Cache::Controls()->Find("BConnections"), "QVMaxBookmarkConnections");
  QStringList bound;
  // Turns the map round: its keys are control names and its values are preference keys, so the
  // list ends up holding the preferences that have a control.
  for (int i = 0; i < Cache::Controls()->Count(); ++i) bound << *Cache::Controls()->Find(Cache::Controls()->Key(i));
  for (const char* key : {"QVMaxDownloadConnections", "QVMainWindowPosition", "QVLastSelectedTab", "QVTransperancyValue"}) {
    EXPECT_FALSE(bound.contains(key)) << key;
  }
  EXPECT_EQ(*Cache::Controls()->Find("Dryrunvalue"), "QVManualBookmarkEntry");

  // Right after reading a file of defaults the values are the stored texts.
  EXPECT_EQ(Cache::Getprefs("QVMaximumRedirects"), QVariant(QString("10")));
  // The comparison is with a QString on purpose: a freshly read number is still text, and callers
  // that need a number go through the converting getters.
  EXPECT_EQ(Cache::Getprefs("QVMaximumDownloadSpeed"), QVariant(QString("28")));
  EXPECT_FALSE(Cache::Getprefs("QVNoSuchKey").isValid());

  // Targets: the main window, its controls, the holders.
  Main& main = Main::get();
  const auto objectOf = [](const char* key) { return Cache::LiveTarget(**Cache::Masterprefs()->Find(key)); };
  EXPECT_EQ(objectOf("QVMainListTextSize"), main.BookmarkList);
  EXPECT_EQ(objectOf("QVMainWindowTitle"), &main);
  EXPECT_EQ(objectOf("QVActiveTabColor"), main.RoundBKG);
  EXPECT_EQ(objectOf("QVShowTabLink"), main.TabLink);
  // Objekt is a variant. A holder is one of its alternatives, and std::monostate marks an entry
  // that has no target at all, as for QVInactiveTabColor below.
  const auto* usegen = std::get_if<Holder>(&(*Cache::Masterprefs()->Find("QVUseGenericFavicons"))->Objekt);
  ASSERT_NE(usegen, nullptr);
  EXPECT_EQ(*usegen, Cache::Usegen());
  EXPECT_TRUE(std::holds_alternative<std::monostate>((*Cache::Masterprefs()->Find("QVInactiveTabColor"))->Objekt));
  EXPECT_EQ(Cache::OddColor, QColor(0xF1, 0xF5, 0xFA));

  // Every Setup makes new holders.
  const Holder before = Cache::Usegen();
  Cache::Setup();
  EXPECT_NE(Cache::Usegen(), before);
  // The catalog entry has to follow to the new holder. If it kept the old one, values read later
  // would land where Cache::Usegen() no longer looks.
  EXPECT_EQ(*std::get_if<Holder>(&(*Cache::Masterprefs()->Find("QVUseGenericFavicons"))->Objekt), Cache::Usegen());
  ASSERT_TRUE(test::loaderDone());
}

// Pins the text forms that the file depends on. Colours are "&h00" followed by red, green and blue
// as capital hex digits, so (0x55, 0x5F, 0x70) becomes "&h00555F70"; a whole float loses its
// decimals, and an invalid value becomes empty text.
TEST(PrefsTextForms, WriteAndReadBack) {
  EXPECT_EQ(Cache::Text(true), "True");
  EXPECT_EQ(Cache::Text(false), "False");
  EXPECT_EQ(Cache::Text(QVariant::fromValue(QColor(0x55, 0x5F, 0x70))), "&h00555F70");
  EXPECT_EQ(Cache::Text(QVariant::fromValue(QColor(0xab, 0xcd, 0xef))), "&h00ABCDEF");
  EXPECT_EQ(Cache::Text(1.0f), "1");
  EXPECT_EQ(Cache::Text(0.85f), "0.85");
  EXPECT_EQ(Cache::Text(42), "42");
  EXPECT_EQ(Cache::Text(QVariant()), "");
  EXPECT_EQ(Cache::ToColor(QString("&h00ABCDEF")), QColor(0xAB, 0xCD, 0xEF));
  EXPECT_EQ(Cache::ToSingle(QString("0.85")), 0.85f);
  EXPECT_TRUE(Cache::ToBoolean(QString("True")));
  // The second argument is the fallback for text that can't be read. "False" can be read, so the
  // fallback true must not win here.
  EXPECT_FALSE(Cache::ToBoolean(QString("False"), true));
  bool ok = true;
  // Unreadable text gives the fallback and clears ok, which is how a caller tells a stored 11 from
  // a substituted one.
  EXPECT_EQ(Cache::ToInteger(QString("abc"), 11, &ok), 11);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Cache::ToColor(QString("purple"), QColor(1, 2, 3), &ok), QColor(1, 2, 3));
  EXPECT_FALSE(ok);
  // Exact equality is meant: the text must carry enough digits to give back the same float. Six
  // digits would not do for the last value, since 0.333333 reads back as a different number.
  for (float f : {0.5f, 0.85f, 0.8509804f, 1.0f, 0.333333343f}) {
    EXPECT_EQ(Cache::ToSingle(Cache::Text(f)), f) << f;
  }
}

TEST(PrefsFile, FirstStartWritesTheFileAndSetsNewbie) {
  test::ModalAnswerer answers;
  test::PrefsProgram program;
  ASSERT_FALSE(QFileInfo::exists(test::prefsPath()));
  ASSERT_TRUE(program.start());
  EXPECT_TRUE(Cache::Newbie());
  ASSERT_TRUE(QFileInfo::exists(test::prefsPath()));
  EXPECT_EQ(test::prefsPath(), program.home().configFolder() + "/com.zolvane.tarnquill04.plist");
  // On disk the empty dictionary until the first save; in memory 39 pairs of defaults.
  bool ok = false;
  // The ok flag matters because an empty list alone could also come from a file that can't be
  // parsed. Together they show a well-formed file that holds no pairs.
  EXPECT_TRUE(test::readPairs(test::prefsPath(), &ok).empty());
  EXPECT_TRUE(ok);
  EXPECT_TRUE(test::readBytes(test::prefsPath()).contains("<plist version=\"1.0\">"));
  const Pairs memory = documentPairs();
  ASSERT_EQ(memory.size(), 39u);
  EXPECT_EQ(test::valueIn(memory, "QVMaximumRedirects"), "10");
  EXPECT_EQ(test::valueIn(memory, "QVLastSelectedTab"), "Bookmarks");
  EXPECT_EQ(test::valueIn(memory, "QVMainWindowPosition"), "300 200 650 550");
  EXPECT_EQ(Cache::Getprefs("QVMainWindowTitle").toString(), "Zol Tarnquill");
  EXPECT_EQ(Main::get().windowTitle(), "Zol Tarnquill");
  // A missing file is an ordinary first start and must not bring up the message about a corrupt
  // one.
  EXPECT_EQ(answers.count(), 0);

  // The start-up thread opens the preferences window for the initial setup.
  ASSERT_TRUE(test::loaderDone());
  EXPECT_TRUE(Settings::exists());
  EXPECT_TRUE(Settings::get().isVisible());
}

TEST(PrefsFile, SaveWritesAllKeysInCatalogOrderAndReadsBackUnchanged) {
  test::ModalAnswerer answers;
  test::PrefsProgram program;
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  Cache::Save();

  bool ok = false;
  const Pairs saved = test::readPairs(test::prefsPath(), &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(saved.size(), 39u);
  // The saved position is that of the real window, which may differ from the default "300 200 650
  // 550" once it has been placed, so the expected pairs take it from the window itself.
  const Pairs expected = defaultsWith({{"QVMainWindowPosition", frameText()}});
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(test::valueIn(saved, "QVMainListBackground"), "&h00FFFFFF");
  EXPECT_EQ(test::valueIn(saved, "QVMainListAlternateColor"), "&h00F1F5FA");
  EXPECT_EQ(test::valueIn(saved, "QVActiveTabColor"), "&h00555F70");
  EXPECT_EQ(test::valueIn(saved, "QVDownloadAcceleration"), "True");
  EXPECT_EQ(test::valueIn(saved, "QVUseGenericFavicons"), "False");
  EXPECT_EQ(test::valueIn(saved, "QVManualBookmarkEntry"), "False");
  EXPECT_EQ(test::valueIn(saved, "QVTransperancyValue"), "1");
  EXPECT_EQ(test::valueIn(saved, "QVDownloadShellPath"), QDir::cleanPath(platform::desktopFolder()));
  EXPECT_EQ(test::valueIn(saved, "QVAccelerationTreshold%"), "70");
  EXPECT_FALSE(test::readBytes(test::prefsPath()).contains("DOCTYPE"));

  // The four values without a control are typed until the next read.
  EXPECT_EQ(Cache::Getprefs("QVManualBookmarkEntry").typeId(), QMetaType::Bool);
  // Saving leaves typed values in memory, such as bool and float, where reading leaves texts. Code
  // that uses them has to accept both forms.
  EXPECT_EQ(Cache::Getprefs("QVTransperancyValue").typeId(), QMetaType::Float);

  if (xattrsSupported(program.home().configFolder())) {
    EXPECT_EQ(xattr(test::prefsPath(), "user.mac.type"), "pled");
    EXPECT_EQ(xattr(test::prefsPath(), "user.mac.creator"), "TEXT");
  }
  // The link icon goes back to the support folder.
  const QString icon = program.home().supportFolder() + "/Bookmark Icon.png";
  ASSERT_TRUE(QFileInfo::exists(icon));
  // Both pictures are brought to one pixel format first, because QImage compares unequal when only
  // the formats differ.
  EXPECT_EQ(QImage(icon).convertToFormat(QImage::Format_ARGB32),
            Objects::Icon4Links().convertToFormat(QImage::Format_ARGB32));

  // Read back: the same texts; saved again: the same bytes.
  const QByteArray first = test::readBytes(test::prefsPath());
  Cache::Prefsread(true);
  for (const auto& [key, value] : saved) EXPECT_EQ(Cache::Getprefs(key), QVariant(value)) << key.toStdString();
  Cache::Save();
  // Saving what was just read must change nothing. Any drift in number or colour texts, in
  // escaping or in order would show up here as different bytes.
  EXPECT_EQ(test::readBytes(test::prefsPath()), first);

  // A new start finds the file: not a first run, and the values are back.
  program.stop();
  // Empties the store between the two runs. Without it the values checked below could be left over
  // from the first run instead of coming from the file.
  test::PrefsProgram::resetStore();
  ASSERT_TRUE(program.start());
  EXPECT_FALSE(Cache::Newbie());
  for (const auto& [key, value] : saved) EXPECT_EQ(Cache::Getprefs(key), QVariant(value)) << key.toStdString();
  ASSERT_TRUE(test::loaderDone());
  EXPECT_EQ(answers.count(), 0) << answers.texts().join(" | ").toStdString();
}

TEST(PrefsFile, ShutDownSavesTheLiveWindowState) {
  test::ModalAnswerer answers;
  test::PrefsProgram program;
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  Main& main = Main::get();
  // The switch and its preference are opposites: switched off it is saved as QVManualBookmarkEntry
  // "True", and after the restart below "True" turns it off again.
  main.Dryswitch->setValue(false);
  main.setWindowOpacity(0.85);
  Tabs::Swap("Downloads");
  Cache::Save();
  const Pairs saved = test::readPairs(test::prefsPath());
  EXPECT_EQ(test::valueIn(saved, "QVManualBookmarkEntry"), "True");
  EXPECT_EQ(test::valueIn(saved, "QVLastSelectedTab"), "Downloads");
  // Qt keeps a window's opacity in 8 bits, so 0.85 comes back as a neighbouring step of 1/255. The
  // tolerance of 0.01 covers that.
  EXPECT_NEAR(test::valueIn(saved, "QVTransperancyValue").toDouble(), 0.85, 0.01);
  EXPECT_EQ(test::valueIn(saved, "QVMainWindowPosition"), frameText());

  // Not remembering the position keeps the stored frame.
  (*Cache::Masterprefs()->Find("QVRememberWindowPosition"))->Value = false;
  (*Cache::Masterprefs()->Find("QVMainWindowPosition"))->Value = QString("10 20 700 500");
  // "None" asks for the position instead of setting one. With remembering turned off the answer is
  // the stored frame and not the window's present one, and the save below writes the same text.
  EXPECT_EQ(Cache::Mainposition("None"), "10 20 700 500");
  Cache::Save();
  EXPECT_EQ(test::valueIn(test::readPairs(test::prefsPath()), "QVMainWindowPosition"), "10 20 700 500");

  // The next start restores it all.
  program.stop();
  test::PrefsProgram::resetStore();
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  EXPECT_FALSE(Main::get().Dryswitch->Value());
  EXPECT_EQ(Tabs::Active(), "Downloads");
  EXPECT_NEAR(Main::get().windowOpacity(), 0.85, 0.01);
  EXPECT_EQ(answers.count(), 0);
}

TEST(PrefsFile, MissingKeysAreToppedUpWithTheirDefaults) {
  test::ModalAnswerer answers;
  test::PrefsProgram program;
  Pairs pairs = defaultsWith({{"QVMaximumRedirects", "7"}, {"QVMainWindowTitle", "Mine & Yours"}});
  // Leaves 30 of the 39 pairs, so that the file lacks the last nine keys. The reversal shows that
  // pairs are matched by key and not by their place.
  Pairs partial(pairs.begin(), pairs.begin() + 30);
  std::reverse(partial.begin(), partial.end());  // another order than the catalog's
  test::writeBytes(test::prefsPath(), test::plist(partial));
  ASSERT_TRUE(program.start());
  EXPECT_FALSE(Cache::Newbie());
  EXPECT_EQ(Cache::Getprefs("QVMaximumRedirects").toString(), "7");
  EXPECT_EQ(Cache::Getprefs("QVMainWindowTitle").toString(), "Mine & Yours");
  EXPECT_EQ(Main::get().windowTitle(), "Mine & Yours");
  // The nine missing pairs are appended after the existing ones, in catalog order.
  const Pairs memory = documentPairs();
  ASSERT_EQ(memory.size(), 39u);
  // Counted from 0, places 30 to 38 hold the pairs that were added. The 30 before them keep the
  // file's reversed order until a save puts them all into catalog order.
  EXPECT_EQ(test::keysOf(memory).mid(30), test::catalogKeys().mid(30));
  EXPECT_EQ(Cache::Getprefs("QVBoosterSegments").toString(), "6");
  ASSERT_TRUE(test::loaderDone());
  Cache::Save();
  const Pairs saved = test::readPairs(test::prefsPath());
  EXPECT_EQ(test::keysOf(saved), test::catalogKeys());
  EXPECT_EQ(test::valueIn(saved, "QVMainWindowTitle"), "Mine & Yours");
  // Looks at the raw bytes because the parsed title shows a plain ampersand either way; the file
  // itself must hold the escaped form.
  EXPECT_TRUE(test::readBytes(test::prefsPath()).contains("Mine &amp; Yours"));
  EXPECT_EQ(answers.count(), 0);
}

// A value of the wrong kind does not make the file corrupt. The stored text stays as it is, and
// each use that needs a number, colour or boolean falls back to the catalog's default, so "abc" as
// text size gives 11.
TEST(PrefsFile, ValuesOfTheWrongKindFallBackToTheDefaultWhereTheyAreUsed) {
  test::ModalAnswerer answers;
  test::PrefsProgram program;
  test::writeBytes(test::prefsPath(), test::plist(defaultsWith({{"QVMainListTextSize", "abc"},
                                                                {"QVActiveTabColor", "purple"},
                                                                {"QVShowTabLink", "maybe"},
                                                                {"QVTransperancyValue", "opaque"},
                                                                {"QVMainListDefaultRowHeight", "-"}})));
  ASSERT_TRUE(program.start());
  EXPECT_EQ(answers.count(), 0);
  EXPECT_FALSE(Cache::Newbie());
  EXPECT_EQ(Cache::Getprefs("QVMainListTextSize").toString(), "abc");  // unchanged
  EXPECT_EQ(Cache::GetInteger("QVMainListTextSize"), 11);
  EXPECT_EQ(Cache::GetSingle("QVTransperancyValue"), 1.0f);
  Main& main = Main::get();
  EXPECT_EQ(main.BookmarkList->TextSize(), 11);
  EXPECT_EQ(main.BookmarkList->DefaultRowHeight(), 18);
  EXPECT_EQ(main.RoundBKG->Kolor(), QColor(0x55, 0x5F, 0x70));
  // The default is to show the link, and "maybe" falls back to it. isHidden() asks only whether
  // the control itself was hidden, whatever the state of the windows around it.
  EXPECT_FALSE(main.TabLink->isHidden());
  ASSERT_TRUE(test::loaderDone());
}

// A stored number outside its field's range reads as the field would take it: the window
// shows what the program uses, and the next save stores it so.
TEST(PrefsFile, NumbersOutsideTheirFieldsRangeAreBroughtIntoItWhenRead) {
  test::ModalAnswerer answers;
  test::PrefsProgram program;
  test::writeBytes(test::prefsPath(), test::plist(defaultsWith({{"QVMaxBookmarkConnections", "64"},
                                                                {"QVMainListDefaultRowHeight", "500"},
                                                                {"QVBoosterSegments", "0"},
                                                                {"QVAccelerationTreshold%", "5"},
                                                                {"QVMainListTextSize", "12.5"}})));
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  // The limits work from both sides: 64 connections come down to 50 and a row height of 500 to 32,
  // while 0 segments go up to 1 and a threshold of 5 to 10. The text size of 12.5 lies within its
  // range and is left as text.
  EXPECT_EQ(Cache::HeldInteger(Cache::Maxbookmarks(), "QVMaxBookmarkConnections"), 50);
  EXPECT_EQ(Main::get().BookmarkList->DefaultRowHeight(), 32);
  EXPECT_EQ(Cache::GetInteger("QVBoosterSegments"), 1);
  EXPECT_EQ(Cache::GetInteger("QVAccelerationTreshold%"), 10);
  EXPECT_EQ(Cache::Getprefs("QVMainListTextSize").toString(), "12.5");  // within: as stored
  // The preferences window shows the same numbers.
  Settings& settings = Settings::get();
  settings.show();
  test::input::activateAsWindowManager(&settings);
  // The fields are read only after the window has cleared Releasing.
  ASSERT_TRUE(test::spinUntil([&] { return !settings.Releasing; }));
  // The name must be that of a line edit: the cast's result is used without a check, and a control
  // of another kind would give a null pointer.
  const auto shown = [&](const char* field) { return qobject_cast<QLineEdit*>(settings.control(field))->text(); };
  EXPECT_EQ(shown("BConnections"), "50");
  EXPECT_EQ(shown("editfield99"), "32");
  EXPECT_EQ(shown("textfield"), "1");
  EXPECT_EQ(shown("Percentage"), "10");
  Cache::Save();
  const Pairs saved = test::readPairs(test::prefsPath());
  EXPECT_EQ(test::valueIn(saved, "QVMaxBookmarkConnections"), "50");
  EXPECT_EQ(test::valueIn(saved, "QVMainListDefaultRowHeight"), "32");
  EXPECT_EQ(answers.count(), 0);
}

TEST(PrefsFile, DuplicatedKeyLaterPairWinsAndTheMissingKeyTakesItsDefault) {
  test::ModalAnswerer answers;
  test::PrefsProgram program;
  Pairs pairs = defaultsWith({{"QVMaximumRedirects", "3"}});
  // Replace QVBoosterSegments by a second QVMaximumRedirects.
  for (auto& [k, v] : pairs) {
    // Changing a pair instead of adding one keeps the count at 39. A test for completeness that
    // only counted pairs would therefore pass, although QVBoosterSegments is missing.
    if (k == "QVBoosterSegments") {
      k = "QVMaximumRedirects";
      v = "5";
    }
  }
  test::writeBytes(test::prefsPath(), test::plist(pairs));
  ASSERT_TRUE(program.start());
  EXPECT_EQ(answers.count(), 0);
  EXPECT_EQ(Cache::Getprefs("QVMaximumRedirects").toString(), "5");
  EXPECT_EQ(Cache::Getprefs("QVBoosterSegments").toString(), "6");
  ASSERT_TRUE(test::loaderDone());
  Cache::Save();
  const Pairs saved = test::readPairs(test::prefsPath());
  // The save brings the duplicate down to one pair and puts the missing key back at its catalog
  // place.
  EXPECT_EQ(test::keysOf(saved), test::catalogKeys());
  EXPECT_EQ(test::valueIn(saved, "QVMaximumRedirects"), "5");
  EXPECT_EQ(test::valueIn(saved, "QVBoosterSegments"), "6");
}

TEST(PrefsFile, PairsAfterTheThirtyNinthStayAndNullReadsAsEmpty) {
  test::ModalAnswerer answers;
  test::PrefsProgram program;
  // "@QVNULL" is how the file writes an empty text: it reads as "" and is written back in the same
  // form. The title of two blanks checks that white space is neither trimmed nor taken for empty.
  Pairs pairs = defaultsWith({{"QVSendCookiesOption", "@QVNULL"}, {"QVMainWindowTitle", "  "}});
  pairs.emplace_back("QVSomethingLater", "kept <as> is");
  pairs.emplace_back("QVMaximumRedirects", "99");  // past the 39th: neither read nor changed
  test::writeBytes(test::prefsPath(), test::plist(pairs));
  ASSERT_TRUE(program.start());
  EXPECT_EQ(answers.count(), 0);
  EXPECT_EQ(Cache::Getprefs("QVSendCookiesOption"), QVariant(QString("")));
  EXPECT_EQ(Cache::Getprefs("QVMainWindowTitle").toString(), "  ");
  EXPECT_EQ(Cache::Getprefs("QVMaximumRedirects").toString(), "10");
  ASSERT_TRUE(test::loaderDone());
  Cache::Save();
  // The save leaves the marker in memory too, so this value differs from the "" seen after the
  // read.
  EXPECT_EQ(Cache::Getprefs("QVSendCookiesOption").toString(), "@QVNULL");
  const Pairs saved = test::readPairs(test::prefsPath());
  ASSERT_EQ(saved.size(), 41u);
  EXPECT_EQ(test::valueIn(saved, "QVSendCookiesOption"), "@QVNULL");
  EXPECT_EQ(test::valueIn(saved, "QVMainWindowTitle"), "  ");
  EXPECT_EQ(saved[39], std::make_pair(QString("QVSomethingLater"), QString("kept <as> is")));
  EXPECT_EQ(saved[40], std::make_pair(QString("QVMaximumRedirects"), QString("99")));
  // Searches the first 39 pairs only, because the whole list holds this key twice: the catalog's
  // pair with "10" and the untouched one at the end with "99".
  EXPECT_EQ(test::valueIn(Pairs(saved.begin(), saved.begin() + 39), "QVMaximumRedirects"), "10");
}

// Each case is a file that can't be used as a whole, either because it does not parse or because
// its pairs do not fit the catalog. All must end alike: one message, the old bytes set aside, a
// new empty file and defaults in memory.
TEST(PrefsFile, UnreadableFilesAreReportedKeptAsideAndRebuilt) {
  Pairs unknown = test::defaultPairs();
  unknown[5].first = "QVNoSuchKey";
  Pairs lastWithoutValue = test::defaultPairs();
  QByteArray dangling = test::plist(Pairs(lastWithoutValue.begin(), lastWithoutValue.begin() + 10));
  // Puts a lone key after ten complete pairs, so the fault appears only at the end of the
  // dictionary.
  dangling.replace("</dict>", "\t<key>QVBoosterSegments</key>\n</dict>");
  QByteArray emptyString = test::plist(test::defaultPairs());
  emptyString.replace("<string>Zol Tarnquill</string>", "<string/>");
  static const char kBinary[] = "bplist00\xd1\x01\x02\x5f\x10\x11QVMainWindowTitle\x5dZol Tarnquill\x08\x0b";
  // The length comes from the array, less the literal's closing zero.
  QByteArray binary(kBinary, sizeof kBinary - 1);
  {
    // A real binary property list, when the converter is at hand.
    QTemporaryDir dir;
    const QString xml = dir.path() + "/in.plist";
    const QString bin = dir.path() + "/out.plist";
    test::writeBytes(xml, test::plist(test::defaultPairs()));
    QProcess p;
    p.start("plistutil", {"-i", xml, "-o", bin, "-f", "bin"});
    // The converter's output replaces the built-in bytes only when it ran and left a file. If
    // plistutil is not installed, the wait fails and the short sample above is used.
    if (p.waitForFinished(test::kHangMs) && p.exitCode() == 0 && QFileInfo::exists(bin)) binary = test::readBytes(bin);
  }
  static const char kGarbageBytes[] = "\x00\x01\xff\xfe garbage \x80\x81";
  // This sample begins with a zero byte, so its length must be passed. Built from the bare pointer
  // it would end at once and repeat the empty file case.
  const QByteArray kGarbage(kGarbageBytes, sizeof kGarbageBytes - 1);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty <string/>", emptyString},
      {"garbage bytes", kGarbage},
      {"binary plist", binary},
      {"unknown key", test::plist(unknown)},
      {"key without its string", dangling},
      {"no dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"/>"},
      {"empty file", ""},
      {"unknown entity", test::plist(test::defaultPairs()).replace("Zol Tarnquill<", "Zol &bogus; Tarnquill<")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so the message count starts at 0 and no file from the case before
    // is found.
    test::ModalAnswerer answers;
    test::PrefsProgram program;
    test::writeBytes(test::prefsPath(), c.bytes);
    ASSERT_TRUE(program.start());
    ASSERT_EQ(answers.count(), 1) << answers.texts().join(" | ").toStdString();
    EXPECT_EQ(answers.texts().first(), kCorruptText);
    // The message speaks of deleting, yet the old content must survive byte for byte under the
    // corrupt path.
    EXPECT_EQ(test::readBytes(test::corruptPath()), c.bytes);
    EXPECT_TRUE(Cache::Newbie());
    // Rebuilt: a new file with the empty dictionary; the defaults in memory.
    EXPECT_TRUE(test::readPairs(test::prefsPath()).empty());
    EXPECT_TRUE(test::readBytes(test::prefsPath()).contains("<dict"));
    EXPECT_EQ(Cache::Getprefs("QVMainWindowTitle").toString(), "Zol Tarnquill");
    EXPECT_EQ(Main::get().windowTitle(), "Zol Tarnquill");
    EXPECT_EQ(Main::get().windowOpacity(), 1.0);
    ASSERT_TRUE(test::loaderDone());
    Cache::Save();
    EXPECT_EQ(test::readPairs(test::prefsPath()).size(), 39u);
    // Still the one message from the start: saving over the rebuilt file must not report anything
    // again.
    EXPECT_EQ(answers.count(), 1);
  }
}

TEST(PrefsFile, StoredFrameIsClampedOntoTheScreen) {
  test::ModalAnswerer answers;
  test::PrefsProgram program;
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  Main& main = Main::get();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The whole window, title bar and borders included, ends on the screen.
  const auto inside = [&](const char* frame) {
    EXPECT_EQ(Cache::Mainposition(frame), "") << frame;
    EXPECT_TRUE(screen.contains(main.frameGeometry()))
        << frame << " gave " << frameText().toStdString() << " on a screen of " << screen.width() << "x"
        << screen.height();
    return main.frameGeometry();
  };
  // The thickness of the title bar and borders on each side, measured once as the difference
  // between outer frame and content. The size checks below subtract it, since width() and height()
  // leave the borders out.
  const QMargins m(main.geometry().left() - main.frameGeometry().left(),
                   main.geometry().top() - main.frameGeometry().top(),
                   main.frameGeometry().right() - main.geometry().right(),
                   main.frameGeometry().bottom() - main.geometry().bottom());
  // Negative left, too large: left 0, top 40, no larger than the window's own limits (its
  // content's, 1200 by 800, with the bars above it) or the screen.
  QRect g = inside("-20 40 1600 1900");
  EXPECT_EQ(g.left(), screen.left());
  // The smaller limit wins. On a screen 1920 wide the content stops at 1200; on one 1024 wide with
  // borders of 1 on each side it stops at 1022.
  EXPECT_EQ(main.width(), std::min(1200, screen.width() - m.left() - m.right()));
  EXPECT_EQ(main.height(), std::min(main.maximumHeight(), screen.height() - m.top() - m.bottom()));
  // Far off the screen: moved back on.
  g = inside("5000 4000 650 550");
  EXPECT_EQ(g.right(), screen.right());
  EXPECT_EQ(g.bottom(), screen.bottom());
  // 0 by 0: the window's own minimum.
  inside("100 100 0 0");
  EXPECT_EQ(main.width(), main.minimumWidth());
  EXPECT_EQ(main.height(), main.minimumHeight());
  // A frame that fits is taken as it is.
  inside("10 20 500 400");
  EXPECT_EQ(main.geometry(), QRect(10, 20, 500, 400));
  EXPECT_EQ(Cache::Mainposition("None"), "10 20 500 400");
  // Text that is no number reads as 0; missing numbers take the default frame's.
  g = inside("x y");
  // Both words read as 0, which puts the window at the screen's top left corner. Width and height
  // are missing and come from the default frame, hence the 650 below.
  EXPECT_EQ(g.topLeft(), screen.topLeft());
  EXPECT_EQ(main.width(), std::min(650, screen.width() - m.left() - m.right()));

  // A stored frame off the screen is put back on at the next start.
  Cache::Save();
  Pairs pairs = test::readPairs(test::prefsPath());
  for (auto& [k, v] : pairs) {
    if (k == "QVMainWindowPosition") v = "9000 -9000 0 0";
  }
  test::writeBytes(test::prefsPath(), test::plist(pairs));
  program.stop();
  test::PrefsProgram::resetStore();
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  EXPECT_TRUE(screen.contains(Main::get().frameGeometry())) << frameText().toStdString();
  EXPECT_EQ(answers.count(), 0);
}

// At start the whole window, title bar and borders included, comes onto the screen, whatever
// the stored frame: its place is known before the window manager has drawn the borders.
TEST(PrefsFile, EveryStoredFrameStartsWithTheWholeWindowOnTheScreen) {
  test::ModalAnswerer answers;
  test::PrefsProgram program;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    const char* frame;
    // The braces in the last case give a default QSize, which counts as empty, so the check of the
    // size is skipped for it.
    QSize size;  // empty: as large as the screen allows
  } cases[] = {
      {"100 -50 650 550", {650, 550}},   // negative top
      {"-300 100 650 550", {650, 550}},  // negative left
      {"100 0 650 550", {650, 550}},     // at the top edge
      {"9000 100 650 550", {650, 550}},  // past the right
      {"100 9000 650 550", {650, 550}},  // past the bottom
      {"-100 -100 5000 5000", {}},       // larger than the screen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
    // The save gives a complete file to start from, so the edit below changes the frame and
    // nothing else.
    Cache::Save();
    Pairs pairs = test::readPairs(test::prefsPath());
    for (auto& [k, v] : pairs) {
      if (k == "QVMainWindowPosition") v = c.frame;
    }
    test::writeBytes(test::prefsPath(), test::plist(pairs));
    program.stop();
    test::PrefsProgram::resetStore();
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
    Main& main = Main::get();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The borders come with the window's first showing; it is placed again then.
    test::spinUntil([&] { return screen.contains(main.frameGeometry()); }, 5000);
    EXPECT_TRUE(screen.contains(main.frameGeometry())) << frameText().toStdString();
    // Makes sure that a title bar was really drawn. Without one the outer frame would equal the
    // content, and the check above would prove nothing about the borders.
    EXPECT_GT(main.geometry().top(), main.frameGeometry().top()) << "the title bar is part of the frame";
    if (!c.size.isEmpty()) {
      EXPECT_EQ(main.size(), c.size);
    }
    program.stop();
    // The same program object and home serve all the cases, so each pass must end stopped and with
    // an empty store before the next start.
    test::PrefsProgram::resetStore();
  }
  EXPECT_EQ(answers.count(), 0);
}

TEST(PrefsFile, QuitOnAFullDiskLeavesTheOldFileWhole) {
  test::ModalAnswerer answers;
  test::PrefsProgram program;
  // Mounted over the configuration folder before the start, so that the preferences file is
  // created on the small disk. Where mounting is not possible the test is skipped.
  test::SmallDisk disk(program.home().configFolder(), 256 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  if (Settings::exists()) Settings::get().close();
  Main::get().Dryswitch->setValue(false);
  Cache::Save();
  const QByteArray before = test::readBytes(test::prefsPath());
  ASSERT_EQ(test::readPairs(test::prefsPath()).size(), 39u);

  // The save that quitting makes (the close routine itself would end the test's event loops).
  disk.fill();
  // Changes a saved value while the disk is full. A save that got through would turn "True" into
  // "False", so equal bytes show that the old file was really kept.
  Main::get().Dryswitch->setValue(true);
  Cache::Save();
  EXPECT_EQ(test::readBytes(test::prefsPath()), before);
  // A third entry would be a partly written file left behind by the failed save.
  EXPECT_EQ(QDir(program.home().configFolder()).entryList(QDir::Files | QDir::Hidden).size(), 2)
      << "only the file and the filler: "
      << QDir(program.home().configFolder()).entryList(QDir::Files | QDir::Hidden).join(" ").toStdString();

  // With room again the next save goes through.
  disk.makeRoom();
  Cache::Save();
  // The change made while the disk was full was not lost: it stayed in the window and is written
  // now.
  EXPECT_EQ(test::valueIn(test::readPairs(test::prefsPath()), "QVManualBookmarkEntry"), "False");
  program.stop();
}

TEST(PrefsFile, AFifoOrADeviceAtItsPathIsRefusedAsCorruptAtOnce) {
  for (const char* kind : {"fifo", "device"}) {
    SCOPED_TRACE(kind);
    test::ModalAnswerer answers;
    test::PrefsProgram program;
    // The program has not started yet, so the folder that the FIFO or link goes into has to be
    // made here.
    QDir().mkpath(program.home().configFolder());
    if (QByteArray(kind) == "fifo") {
      ASSERT_EQ(::mkfifo(QFile::encodeName(test::prefsPath()).constData(), 0600), 0);
    } else {
      // A link to an existing device stands in for a device node, since making a node of one's own
      // takes special rights.
      ASSERT_TRUE(QFile::link("/dev/zero", test::prefsPath()));
    }
    ASSERT_TRUE(program.start());
    // Read unguarded, the FIFO would wait for a writer and the device would never end.
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.texts().first(), kCorruptText);
    EXPECT_TRUE(Cache::Newbie());
    // QFileInfo follows links, so this is false for the FIFO and for the link to the device. True
    // means that an ordinary file has taken their place.
    EXPECT_TRUE(QFileInfo(test::prefsPath()).isFile());
    ASSERT_TRUE(test::loaderDone());
  }
}
