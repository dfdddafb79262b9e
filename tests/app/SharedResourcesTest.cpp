/*
 * Each test starts the program afresh on a resources folder and preferences that it fills
 * beforehand, then checks the pictures, sound and request headers that Objects hands out. Files go
 * in before start(), because the expected values depend on what start-up finds there. A start-up
 * thread keeps running after start(), so tests wait on loaderDone() before they judge the final
 * volume, the enabled tab control or the number of answered dialogs. That number must stay zero
 * where a missing or unusable resource is to be met silently.
 */
#include "app/Additions.h"
#include "app/App.h"
#include "app/Objects.h"
#include "platform/Fiber.h"
#include "platform/Paths.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSoundEffect>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace zol;
using test::loaderDone;

namespace {

// The assertion returns from this helper only, so a failed open marks the test as failed but lets
// its body go on. The file closes when f leaves scope, so the bytes are on disk by the time the
// caller starts the program.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

// A short silent mono wave file.
QByteArray silentWave() {
  // A tenth of a second at 22050 samples a second. Each sample takes two bytes, so the data is
  // 4410 zero bytes.
  const int samples = 2205;
  QByteArray data(samples * 2, '\0');
  QByteArray out;
  // Wave files hold numbers low byte first, so both writers fix the order instead of copying the
  // machine's own.
  auto u32 = [&out](quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
  };
  auto u16 = [&out](quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
  };
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36, and with 4410 bytes of samples the field holds 4446.
  u32(36 + data.size());
  out += "WAVEfmt ";
  // The 16 bytes of the format chunk follow: PCM, one channel, the sample rate, 44100 bytes a
  // second (22050 times 2), 2 bytes a frame and 16 bits a sample. A change to one of the last four
  // has to be carried into the others.
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  out += "data";
  u32(data.size());
  return out + data;
}

// One colour throughout lets a test recognise the picture from a single pixel.
QImage solid(QColor colour) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// The pairs go into the XML as they are, so callers must escape their text. One case below relies
// on this to pass character references through.
void writePreferences(const QString& configFolder, const QString& pairs) {
  writeBytes(configFolder + "/com.zolvane.tarnquill04.plist",
             ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + pairs +
              "</dict>\n</plist>\n")
                 .toUtf8());
}

}  // namespace

TEST(SharedResources, LoadsPicturesSoundAndAboutFileOnce) {
  test::ModalAnswerer answers;
  test::Program program;
  const QString images = program.resources() + "/Images";
  const QString others = program.resources() + "/The Others";
  ASSERT_TRUE(solid(QColor(200, 30, 30)).save(images + "/File.png"));
  writeBytes(others + "/Swish.wav", silentWave());
  writeBytes(others + "/About.rtf", "{\\rtf1 About}");
  ASSERT_TRUE(program.start());

  const QImage shipped = Additions::OpenPNG(images + "/Default Bookmark.png");
  EXPECT_EQ(Objects::Default(), shipped);
  EXPECT_EQ(Objects::Icon4Links(), Additions::OpenPNG(program.home().supportFolder() + "/Bookmark Icon.png"));
  EXPECT_EQ(Objects::Icon4Links(), shipped) << "the first start copies the default icon";
  // The colour exists only in the File.png saved above, so a match rules out a placeholder.
  EXPECT_EQ(Objects::Icon4Files().pixelColor(5, 5), QColor(200, 30, 30));
  EXPECT_EQ(Objects::Aboutrtf(), others + "/About.rtf");
  ASSERT_NE(Objects::Swish(), nullptr);
  EXPECT_TRUE(Objects::Swish()->source().toLocalFile().endsWith("The Others/Swish.wav"));

  // The silent play at start-up ends with the sound at full volume.
  ASSERT_TRUE(loaderDone());
  EXPECT_EQ(Objects::Swish()->volume(), 1.0);
  EXPECT_TRUE(Main::get().TabLink->isEnabled());
  EXPECT_EQ(answers.count(), 0) << answers.texts().join(" | ").toStdString();
}

TEST(SharedResources, WithoutAnAudioDeviceStartUpDoesNotWaitForTheSound) {
  if (Objects::CanPlaySound()) GTEST_SKIP() << "this machine has an audio device";
  test::ModalAnswerer answers;
  test::Program program;
  writeBytes(program.resources() + "/The Others/Swish.wav", silentWave());
  // Stopping at Opened leaves the start-up thread unfinished, which gives the test time to connect
  // its counter before the silent play could begin.
  ASSERT_TRUE(program.start(test::Program::Until::Opened));
  ASSERT_NE(Objects::Swish(), nullptr);
  // The start-up thread runs from here. The silent play, which would have it wait out its
  // bound without a device, starts by turning the sound down.
  ASSERT_TRUE(Main::get().Loader->isRunning());
  int volumeChanges = 0;
  // The volume at the end cannot show whether the silent play ran, since that play finishes at
  // full volume too. Counting the changes on the way can.
  QObject::connect(Objects::Swish(), &QSoundEffect::volumeChanged, [&] { ++volumeChanges; });
  ASSERT_TRUE(loaderDone());
  EXPECT_EQ(volumeChanges, 0) << "the silent play was started";
  EXPECT_TRUE(Main::get().TabLink->isEnabled());
  EXPECT_EQ(Objects::Swish()->volume(), 1.0);
}

TEST(SharedResources, ActiveRowIconFollowsTheView) {
  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_TRUE(solid(QColor(10, 200, 10)).save(program.resources() + "/Images/File.png"));
  ASSERT_TRUE(program.start());
  ASSERT_FALSE(Objects::Icon4Links().isNull());
  // With equal icons, the checks after each swap would pass even if the active icon never changed.
  ASSERT_NE(Objects::Icon4Links(), Objects::Icon4Files());
  Tabs::Swap("Downloads");
  EXPECT_EQ(Objects::Icon4Now(), Objects::Icon4Files());
  Tabs::Swap("Bookmarks");
  EXPECT_EQ(Objects::Icon4Now(), Objects::Icon4Links());
  ASSERT_TRUE(loaderDone());
}

TEST(SharedResources, StartUpGoesOnWithoutAUsableSound) {
  const struct {
    const char* name;
    QByteArray bytes;  // empty: no file at all
  } cases[] = {
      {"no Swish.wav", {}},
      {"Swish.wav not a sound", "this is not a wave file at all"},
      {"Swish.wav cut short", silentWave().left(10)},
  };
  // The program is built and torn down on each pass, so no sound from one case reaches the next.
  // The cut file keeps just "RIFF", the size and "WA", so it begins like a wave file but has no
  // format or samples.
  for (const auto& c : cases) {
    test::ModalAnswerer answers;
    test::Program program;
    if (!c.bytes.isEmpty()) writeBytes(program.resources() + "/The Others/Swish.wav", c.bytes);
    ASSERT_TRUE(program.start()) << c.name;
    EXPECT_EQ(Objects::Swish(), nullptr) << c.name;
    ASSERT_TRUE(loaderDone()) << c.name;
    EXPECT_TRUE(Main::get().TabLink->isEnabled()) << c.name;
    EXPECT_EQ(answers.count(), 0) << c.name;
  }
}

TEST(SharedResources, MissingRowIconGivesThePlaceholderSilently) {
  test::ModalAnswerer answers;
  test::Program program;  // its Images folder has no "File.png"
  ASSERT_TRUE(program.start());
  // The placeholder stands in both for the file icon itself and, after the swap, for the active
  // row icon.
  EXPECT_EQ(Objects::Icon4Files(), Additions::Question());
  Tabs::Swap("Downloads");
  EXPECT_EQ(Objects::Icon4Now(), Additions::Question());
  ASSERT_TRUE(loaderDone());
  EXPECT_EQ(answers.count(), 0) << answers.texts().join(" | ").toStdString();
}

TEST(SharedResources, RequestHeadersFollowTheUserAgentPreferences) {
  const struct {
    const char* pairs;
    // "False" drops the whole User-Agent line even though a text is set, and no preferences at all
    // give the built-in text. In the last case the references decode to a carriage return and a
    // line feed, and a plain newline ends the string. With all three removed, the rest joins into
    // one header value instead of starting a second line.
    QByteArray headers;
  } cases[] = {
      {"<key>QVSendUserAgentString</key><string>False</string>\n"
       "<key>QVUserAgentString</key><string>Probe/1.0</string>\n",
       "Accept: */*\r\nAccept-Language: en\r\n"},
      {"<key>QVSendUserAgentString</key><string>True</string>\n"
       "<key>QVUserAgentString</key><string>Probe/1.0 (X11)</string>\n",
       "Accept: */*\r\nAccept-Language: en\r\nUser-Agent: Probe/1.0 (X11)\r\n"},
      {"", "Accept: */*\r\nAccept-Language: en\r\nUser-Agent: Zol Tarnquill/0.4 (Macintosh; N; Mac OS X)\r\n"},
      // Line breaks kept in the file by an older version stay out of the request.
      {"<key>QVSendUserAgentString</key><string>True</string>\n"
       "<key>QVUserAgentString</key><string>Probe/1.0&#13;&#10;X-Injected: yes\n</string>\n",
       "Accept: */*\r\nAccept-Language: en\r\nUser-Agent: Probe/1.0X-Injected: yes\r\n"},
  };
  for (const auto& c : cases) {
    test::ModalAnswerer answers;
    test::Program program;
    writePreferences(program.home().configFolder(), c.pairs);
    ASSERT_TRUE(program.start());
    Objects::BuildTexts();
    EXPECT_EQ(Objects::CRLF(), QByteArray("\r\n"));
    EXPECT_EQ(Objects::CRLF2(), QByteArray("\r\n\r\n"));
    // The expected headers end in a single line break, without the blank line that would close the
    // request's header block.
    EXPECT_EQ(Objects::BasicHeaders(), c.headers) << c.pairs;
    // Rebuilt from scratch: a second socket does not add the line twice.
    Objects::BuildTexts();
    EXPECT_EQ(Objects::BasicHeaders(), c.headers) << c.pairs;
    ASSERT_TRUE(loaderDone());
    EXPECT_EQ(answers.count(), 0) << answers.texts().join(" | ").toStdString();
  }
}
