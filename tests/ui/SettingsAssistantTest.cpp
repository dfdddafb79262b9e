// The preferences window's initial-setup assistant: its pages and drawn step buttons, the
// entry mode, and the connection speed test with the real curl against a local server.

#include "app/Additions.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Modal.h"
#include "tests/support/Spin.h"
#include "tests/support/Spoken.h"
#include "tests/ui/SettingsControls.h"
#include "ui/chrome/PagePanel.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Switchex.h"
#include "ui/main/Main.h"
#include "ui/prefs/Settings.h"
#include "ui/prefs/SpeedTest.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

using namespace zol;
using test::ctrl;
using test::S;

namespace {

// A press or release of the button at a point of the control, through its window.
void mouse(QWidget* w, QEvent::Type type, QPoint at) {
  if (type == QEvent::MouseButtonRelease) {
    test::input::release(w, at);
  } else {
    test::input::press(w, at);
  }
}

void click(QWidget* w, QPoint releaseAt = {5, 5}) {
  mouse(w, QEvent::MouseButtonPress, {5, 5});
  mouse(w, QEvent::MouseButtonRelease, releaseAt);
}

// Whether a process of that id still exists (reaped or not).
bool alive(qint64 pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }

// Sets an environment variable for the life of the object.
class Env {
 public:
  Env(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~Env() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

class Assistant : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(test::loaderDone());
    Settings::destroy();
    test::showInFront();
    ASSERT_TRUE(test::spinUntil([] { return !S().Releasing; }));
    test::showSection("ToolInitial");
  }
  void TearDown() override {
    Settings::destroy();
    EXPECT_EQ(answers_.count(), seen_) << answers_.texts().mid(seen_).join(" | ").toStdString();
  }
  QString stored(const QString& key) { return test::valueIn(test::readPairs(test::prefsPath()), key); }
  // The messages answered since the last call.
  QStringList takeAnswers() {
    const QStringList texts = answers_.texts().mid(seen_);
    seen_ = answers_.count();
    return texts;
  }
  int seen_ = 0;

  test::PrefsProgram program_;
  test::ModalAnswerer answers_;
};

// --- Pages -------------------------------------------------------------------------------

TEST_F(Assistant, NextAndPreviousStepThroughThePagesAndKeepTheCounterAndButtonsInStep) {
  struct Step {
    const char* button;  // "Next", "Previous", or nullptr for the new window
    int page;
    const char* counter;
    bool previous, next;  // enabled
  };
  const Step steps[] = {
      {nullptr, 0, "1 of 3", false, true},    {"Next", 1, "2 of 3", true, true},
      {"Next", 2, "3 of 3", true, false},     {"Next", 2, "3 of 3", true, false},  // dimmed: nothing
      {"Previous", 1, "2 of 3", true, true},  {"Previous", 0, "1 of 3", false, true},
      {"Previous", 0, "1 of 3", false, true},
  };
  for (const Step& s : steps) {
    if (s.button) click(ctrl(QLatin1String(s.button) == "Next" ? "Canvas20" : "Canvas19"));
    SCOPED_TRACE(std::string(s.button ? s.button : "new") + " -> " + s.counter);
    EXPECT_EQ(ctrl<PagePanel>("InitialPanel")->Value(), s.page);
    EXPECT_EQ(ctrl<QLabel>("Oneof")->text(), s.counter);
    EXPECT_EQ(test::spokenName(ctrl("Oneof")), s.counter) << "read as shown";
    EXPECT_EQ(ctrl("Canvas19")->isEnabled(), s.previous);
    EXPECT_EQ(ctrl("Canvas20")->isEnabled(), s.next);
    EXPECT_FALSE(S().Prevdown || S().Nextdown);
  }
}

// The names of the Tab stops from where the focus is, once round the window's chain.
QStringList tabRound() {
  QStringList stops;
  for (int step = 0; step < 60; ++step) {
    test::input::key(&S(), Qt::Key_Tab);
    QWidget* now = S().focusWidget();
    if (!now || stops.contains(now->objectName())) break;
    stops << now->objectName();
  }
  return stops;
}

// Tabs until the control of that name has the keyboard; false when a round never reaches it.
bool tabTo(const char* name) {
  for (int step = 0; step < 60; ++step) {
    if (S().focusWidget() && S().focusWidget()->objectName() == QLatin1String(name)) return true;
    test::input::key(&S(), Qt::Key_Tab);
  }
  return false;
}

TEST_F(Assistant, TabAndSpaceAloneGoThroughTheAssistant) {
  // The page reads top down: the step buttons above the page (a dimmed Previous takes no Tab),
  // the entry mode (one stop for the group), the link and the help button right of it in its
  // row, then the window's own buttons.
  QStringList round = tabRound();
  const qsizetype at = round.indexOf("Canvas20");
  ASSERT_GE(at, 0) << round.join(", ").toStdString();
  round = round.mid(at) + round.mid(0, at);
  EXPECT_EQ(round, QStringList({"Canvas20", "Automatic", "BackButton1", "Canvas23", "PushButton9", "PushButton6",
                                "PushButton1", "ToolInitial"}));

  // Next has the keyboard: it shows the focus frame over its look.
  ASSERT_TRUE(tabTo("Canvas20"));
  const QImage focused = ctrl("Canvas20")->grab().toImage();
  ASSERT_TRUE(tabTo("Automatic"));
  EXPECT_NE(ctrl("Canvas20")->grab().toImage(), focused) << "no focus frame";

  // Next by Space to the last page, where Next dims and the keyboard moves on.
  const char* counters[] = {"2 of 3", "3 of 3"};
  for (const char* counter : counters) {
    ASSERT_TRUE(tabTo("Canvas20")) << counter;
    test::input::key(&S(), Qt::Key_Space);
    EXPECT_EQ(ctrl<QLabel>("Oneof")->text(), counter);
    EXPECT_FALSE(S().Nextdown);
  }
  EXPECT_EQ(ctrl<PagePanel>("InitialPanel")->Value(), 2);
  EXPECT_FALSE(ctrl("Canvas20")->isEnabled());
  EXPECT_FALSE(S().focusWidget() && S().focusWidget()->objectName() == "Canvas20");
  // Previous by Space goes back.
  ASSERT_TRUE(tabTo("Canvas19"));
  test::input::key(&S(), Qt::Key_Space);
  EXPECT_EQ(ctrl<QLabel>("Oneof")->text(), "2 of 3");
  EXPECT_FALSE(S().Prevdown);
}

TEST_F(Assistant, AReleaseOutsideTheButtonStillStepsAndTheWindowKeepsItsPage) {
  QWidget* next = ctrl("Canvas20");
  mouse(next, QEvent::MouseButtonPress, {10, 8});
  EXPECT_TRUE(S().Nextdown);
  EXPECT_EQ(ctrl<PagePanel>("InitialPanel")->Value(), 0);
  mouse(next, QEvent::MouseButtonRelease, {-200, 300});
  EXPECT_FALSE(S().Nextdown);
  EXPECT_EQ(ctrl<PagePanel>("InitialPanel")->Value(), 1);
  // Other sections, hiding and showing leave the assistant where it was.
  test::showSection("ToolNetwork");
  S().hide();
  test::showSection("ToolInitial");
  EXPECT_EQ(ctrl<PagePanel>("InitialPanel")->Value(), 1);
  EXPECT_EQ(ctrl<QLabel>("Oneof")->text(), "2 of 3");
}

// The arrow's colour where it is opaque, and the darkest pixel of the caption, as drawn.
struct Look {
  QColor arrow;
  int captionDarkest = 255;
};

Look lookOf(QWidget* button, const QImage& strip, QPoint* opaque = nullptr) {
  const QImage face = Additions::DrawMe(strip.copy(0, 0, 32, 16)).convertToFormat(QImage::Format_ARGB32);
  QPoint at(-1, -1);
  for (int y = 0; y < 16 && at.x() < 0; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (qAlpha(face.pixel(x, y)) == 255) {
        at = {x, y};
        break;
      }
    }
  }
  EXPECT_GE(at.x(), 0) << "the arrow has no opaque pixel";
  if (opaque) *opaque = at;
  const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  Look look;
  look.arrow = shot.pixelColor(at);
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 18; x < shot.width(); ++x) {
      // The canvas has no background of its own: only pixels the caption covers wholly.
      if (qAlpha(shot.pixel(x, y)) == 255) look.captionDarkest = std::min(look.captionDarkest, qGray(shot.pixel(x, y)));
    }
  }
  return look;
}

TEST_F(Assistant, StepButtonsAreDrawnNormalPressedAndDimmed) {
  QPoint at;
  const QImage backStrip = Pictures::GoBacksmall();
  const QImage nextStrip = Pictures::GoForwardsmall();
  // Previous on the first page: the arrow under a white layer of 155/255, a grey caption.
  const Look dimmed = lookOf(ctrl("Canvas19"), backStrip, &at);
  const QColor back = Additions::DrawMe(backStrip.copy(0, 0, 32, 16)).pixelColor(at);
  const auto paled = [](int c) { return (c * 100 + 255 * 155) / 255; };
  EXPECT_NEAR(dimmed.arrow.red(), paled(back.red()), 2);
  EXPECT_NEAR(dimmed.arrow.green(), paled(back.green()), 2);
  EXPECT_NEAR(dimmed.arrow.blue(), paled(back.blue()), 2);
  EXPECT_NEAR(dimmed.captionDarkest, 128, 8);

  // Next in its normal look: the arrow as it is, a black caption.
  QPoint nextAt;
  const Look normal = lookOf(ctrl("Canvas20"), nextStrip, &nextAt);
  const QColor arrow = Additions::DrawMe(nextStrip.copy(0, 0, 32, 16)).pixelColor(nextAt);
  EXPECT_NEAR(normal.arrow.red(), arrow.red(), 2);
  EXPECT_NEAR(normal.arrow.green(), arrow.green(), 2);
  EXPECT_LT(normal.captionDarkest, 40);

  // Held down: the arrow darkened by a third; the caption stays black.
  mouse(ctrl("Canvas20"), QEvent::MouseButtonPress, {5, 5});
  const Look pressed = lookOf(ctrl("Canvas20"), nextStrip);
  EXPECT_NEAR(pressed.arrow.red(), arrow.red() * 170 / 255, 2);
  EXPECT_NEAR(pressed.arrow.green(), arrow.green() * 170 / 255, 2);
  EXPECT_LT(pressed.captionDarkest, 40);
  mouse(ctrl("Canvas20"), QEvent::MouseButtonRelease, {5, 5});
  // Previous, now enabled, is drawn normal again.
  const Look previous = lookOf(ctrl("Canvas19"), backStrip);
  EXPECT_NEAR(previous.arrow.red(), back.red(), 2);
  EXPECT_LT(previous.captionDarkest, 40);
}

// --- Entry mode --------------------------------------------------------------------------

TEST_F(Assistant, EntryRadiosSetTheMainWindowsSwitchOnlyWhenItDiffers) {
  struct Case {
    bool switchBefore;
    const char* radio;
    bool switchAfter;
    int switched;  // changes the switch went through
  };
  const Case cases[] = {
      {true, "Manual", false, 1},
      {false, "Manual", false, 0},
      {false, "Automatic", true, 1},
      {true, "Automatic", true, 0},
  };
  Switchex* dry = Main::get().Dryswitch;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.radio) + (c.switchBefore ? " while on" : " while off"));
    dry->setValue(c.switchBefore);
    QSignalSpy switched(dry, &Switchex::Switched);
    test::reveal(c.radio);
    test::clickOn(c.radio);
    EXPECT_EQ(dry->Value(), c.switchAfter);
    EXPECT_EQ(switched.count(), c.switched);
    EXPECT_TRUE(ctrl<QRadioButton>(c.radio)->isChecked());
  }
}

TEST_F(Assistant, ManualEntryIsSavedAndTheRadioKeepsTheUsersChoice) {
  test::reveal("Manual");
  test::clickOn("Manual");
  EXPECT_FALSE(Main::get().Dryswitch->Value());
  // The user turns the switch on again in the main window: the radio stays as chosen.
  Main::get().Dryswitch->setValue(true);
  S().hide();
  S().show();
  EXPECT_TRUE(ctrl<QRadioButton>("Manual")->isChecked());
  test::reveal("Manual");
  test::clickOn("Manual");
  test::clickOn("PushButton1");
  EXPECT_EQ(stored("QVManualBookmarkEntry"), "True");
}

// --- Speed: the curve, the slider and the rate --------------------------------------------

TEST_F(Assistant, CurveGivesTheSpeedAndLabelOfEveryPosition) {
  struct Case {
    int position;
    int speed;
    const char* label;
  };
  const Case cases[] = {
      {28, 28, "28 Kbps"},      {200, 188, "188 Kbps"},   {367, 1016, "1016 Kbps"}, {368, 1024, "1 Mbps"},
      {400, 1308, "1.27 Mbps"}, {600, 4348, "4.24 Mbps"}, {628, 4981, "4.86 Mbps"}, {629, 5005, "4.88 Mbps"},
      {728, 7744, "7.56 Mbps"}, {1179, 32805, "32.0 Mbps"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S().Curve(c.position), c.label) << c.position;
    EXPECT_EQ(S().Gauge, c.speed) << c.position;
  }
  // The label keeps its layout text until the slider first moves, then follows it.
  EXPECT_EQ(ctrl<QLabel>("Speed")->text(), "28 Kbit/s");
  ctrl<QSlider>("Slider1")->setValue(200);
  EXPECT_EQ(ctrl<QLabel>("Speed")->text(), "188 Kbps");
  EXPECT_EQ(test::spokenName(ctrl("Speed")), "188 Kbps") << "read as shown";
}

TEST_F(Assistant, APressNearEitherEndOfTheSliderSnapsToThatEnd) {
  auto* slider = ctrl<QSlider>("Slider1");
  test::reveal(slider);
  struct Case {
    int start;
    int x;
    int value;  // -1: anything but a snap
    const char* label;
  };
  const Case cases[] = {
      {500, 5, 28, "28 Kbps"},
      {500, 430 - 5, 1179, "32.0 Mbps"},
      {500, 10, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    slider->setValue(c.start);
    mouse(slider, QEvent::MouseButtonPress, {c.x, 8});
    mouse(slider, QEvent::MouseButtonRelease, {c.x, 8});
    if (c.value < 0) {
      EXPECT_NE(slider->value(), slider->minimum());
      continue;
    }
    EXPECT_EQ(slider->value(), c.value);
    EXPECT_EQ(ctrl<QLabel>("Speed")->text(), c.label);
  }
}

TEST(SpeedTestRate, TheNumberAtTheStartOfTheLastFieldIsTheRate) {
  struct Case {
    QByteArray output;
    qint64 rate;
  };
  const Case cases[] = {
      {"120000", 120000},
      {"120000.875", 120000},
      {"  100  195k  100  195k\r1000000.000", 1000000},
      {"first\r\n34", 34},
      {"first\n34\n", 34},
      {"34 bytes a second", 34},
      {"1.5e5", 150000},
      {"", 0},
      {"garbage", 0},
      {"120000\rgarbage", 0},
      {"-5000", 0},
      {"nan", 0},
      {"1e999", 0},
      {"999999999999999999999999", 1000000000000000},
  };
  for (const Case& c : cases) EXPECT_EQ(SpeedTest::Rate(c.output), c.rate) << c.output.toStdString();
}

// --- Speed: the walk -----------------------------------------------------------------------

TEST_F(Assistant, TheCompletionWalksTheSliderToTheMeasuredSpeed) {
  struct Case {
    int start;
    QByteArray output;
    bool failed;
    int end;
    const char* label;
    int firstSet;  // the first value the walk gives the slider
    bool wrongSpeed;
  };
  const Case cases[] = {
      {28, "120000", false, 356, "930 Kbps", 32, false},
      {28, "1000000", false, 728, "7.56 Mbps", 600, false},  // across 5000: from 600 on
      {1179, "120000", false, 356, "930 Kbps", 600, false},
      {28, "99999999999", false, 1179, "32.0 Mbps", 600, false},
      {28, "640000", false, 628, "4.86 Mbps", 32, false},     // exactly 5000 Kbit/s: no jump
      {28, "127", false, 28, nullptr, -1, true},              // under 1 Kbit/s
      {1179, "garbage", false, 1179, nullptr, -1, true},      // no jump, the slider stays
      {400, "120000", true, 400, nullptr, -1, true},          // a failed transfer measured nothing
  };
  auto* slider = ctrl<QSlider>("Slider1");
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output.toStdString() + " from " + std::to_string(c.start));
    slider->setValue(c.start == 28 ? 29 : 28);
    slider->setValue(c.start);
    const QString file = dir.filePath("picture");
    test::writeBytes(file, "part of a picture");
    QList<int> set;
    auto watch = QObject::connect(slider, &QSlider::valueChanged, [&](int v) { set << v; });
    ctrl<PrefsLink>("PrefsLink2")->setText("Abort");
    ctrl("Testing")->show();
    S().SpeedTest->Output = c.output;
    S().SpeedTest->Failed = c.failed;
    S().SpeedTest->File = file;
    S().SpeedTest_Completed();
    ASSERT_TRUE(test::spinUntil([] { return !S().SliderWalking(); }));
    QObject::disconnect(watch);
    EXPECT_EQ(slider->value(), c.end);
    if (c.label) {
      EXPECT_EQ(ctrl<QLabel>("Speed")->text(), c.label);
    }
    if (c.firstSet > 0) {
      ASSERT_FALSE(set.isEmpty());
      EXPECT_EQ(set.first(), c.firstSet);
    } else {
      EXPECT_TRUE(set.isEmpty());
    }
    EXPECT_EQ(ctrl<PrefsLink>("PrefsLink2")->text(), "Test Speed");
    EXPECT_TRUE(ctrl("Testing")->isHidden());
    EXPECT_FALSE(QFile::exists(file));
    const QStringList answered = takeAnswers();
    EXPECT_EQ(answered.size(), c.wrongSpeed ? 1 : 0);
    if (c.wrongSpeed && !answered.isEmpty()) {
      EXPECT_TRUE(answered[0].startsWith("Speed Could Not Be Determined."));
    }
  }
  // Save stores the position, not the speed.
  slider->setValue(356);
  test::clickOn("PushButton1");
  EXPECT_EQ(stored("QVMaximumDownloadSpeed"), "356");
}

// Cancel while the slider still walks to a measured speed: the slider shows the stored speed
// again, and the walk does not carry it off afterwards.
TEST_F(Assistant, CancelDuringTheWalkLeavesTheStoredSpeed) {
  auto* slider = ctrl<QSlider>("Slider1");
  const int before = slider->value();
  ASSERT_LT(before, 600);
  QTemporaryDir dir;
  const QString file = dir.filePath("picture");
  test::writeBytes(file, "part of a picture");
  S().SpeedTest->Output = "1000000";  // a walk from 600 up to 728
  S().SpeedTest->Failed = false;
  S().SpeedTest->File = file;
  S().SpeedTest_Completed();
  ASSERT_TRUE(S().SliderWalking());
  test::clickOn("PushButton6");  // Cancel
  ASSERT_TRUE(test::spinUntil([] { return !S().isVisible(); }));
  QObject guard;
  bool settled = false;
  QTimer::singleShot(100, &guard, [&] { settled = true; });
  test::spinUntil([&] { return settled; });
  EXPECT_FALSE(S().SliderWalking());
  EXPECT_EQ(slider->value(), before);
}

// --- Speed: the test with the real curl -------------------------------------------------------

// The speed of a slider position, as the scale gives it.
int speedAt(int position) { return static_cast<int>(double(position) * position * position / 50000.0 + 28.0); }

// Where a walk from 28 ends for a measured speed: in steps of 4 (from 28, or from 600 across
// the 5000 mark, both multiples of 4) the last position at or below the speed, or an end of the
// scale; just under the top the walk comes back from 1179 to 1175.
int endOfWalk(qint64 kbit) {
  if (kbit >= speedAt(1179)) return 1179;
  if (kbit >= speedAt(1176)) return 1175;
  int p = 28;
  while (speedAt(p + 4) <= kbit) p += 4;
  return p;
}

class SpeedTesting : public Assistant {
 protected:
  void SetUp() override {
    Assistant::SetUp();
    if (HasFatalFailure()) return;
    server_ = std::make_unique<test::HttpServer>();
    QByteArray base = server_->url("");
    if (base.endsWith('/')) base.chop(1);
    server_env_ = std::make_unique<Env>("ZOL_SPEEDTEST_SERVER", base);
    ctrl<PagePanel>("InitialPanel")->setValue(1);  // the speed page
  }
  void TearDown() override {
    Assistant::TearDown();
    server_env_.reset();
  }
  // Chooses a speed class and a city by their rows and clicks "Test Speed".
  void choose(int speed, int city) {
    ctrl<QComboBox>("PopupMenu32")->setCurrentIndex(speed);
    ctrl<QComboBox>("PopupMenu29")->setCurrentIndex(city);
  }
  void testSpeed() {
    test::reveal("PrefsLink2");
    test::clickOn("PrefsLink2");
  }
  QString caption() { return ctrl<PrefsLink>("PrefsLink2")->text(); }
  bool wheelShown() { return ctrl("Testing")->isVisibleTo(&S()); }
  // The test over, and the slider at the end of its walk.
  bool ended() { return caption() == "Test Speed" && !wheelShown() && !S().SliderWalking(); }

  std::unique_ptr<test::HttpServer> server_;
  std::unique_ptr<Env> server_env_;
};

TEST_F(SpeedTesting, UnchosenSpeedOrCityAsksForItAndRunsNothing) {
  struct Case {
    int speed, city;
    const char* message;
  };
  const Case cases[] = {
      {0, 0, "Please Choose Nearest Speed."},
      {0, 3, "Please Choose Nearest Speed."},
      {2, 0, "Please Choose Closest City."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    choose(c.speed, c.city);
    testSpeed();
    const QStringList answered = takeAnswers();
    ASSERT_EQ(answered.size(), 1);
    EXPECT_TRUE(answered[0].startsWith(c.message));
    EXPECT_EQ(caption(), "Test Speed");
    EXPECT_FALSE(wheelShown());
    EXPECT_FALSE(S().SpeedTest->IsRunning());
    EXPECT_TRUE(S().TempFile.isEmpty());
  }
  EXPECT_EQ(server_->requests().size(), 0);
}

TEST_F(SpeedTesting, RealCurlFetchesTheClassesPictureAndTheSliderGoesToItsRate) {
  // Each speed class asks for its own picture.
  const QByteArray picture(200 * 1024, 'x');
  struct Case {
    int speed;
    QByteArray target;
  };
  const Case cases[] = {
      {1, "/speedtest/random500x500.jpg"},
      {2, "/speedtest/random1000x1000.jpg"},
      {5, "/speedtest/random2000x2000.jpg"},
  };
  for (const Case& c : cases) {
    server_->route(c.target, test::HttpReply::Text(200, picture, "image/jpeg"));
  }
  int asked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.toStdString());
    ctrl<QSlider>("Slider1")->setValue(28);
    choose(c.speed, 6);  // "San Fransisco"
    testSpeed();
    EXPECT_EQ(caption(), "Abort");
    EXPECT_EQ(test::spokenName(ctrl("PrefsLink2")), "Abort") << "read as shown";
    EXPECT_TRUE(wheelShown());
    const QString file = S().TempFile;
    EXPECT_TRUE(QFile::exists(file));
    ASSERT_TRUE(test::spinUntil([&] { return ended(); }));
    ASSERT_EQ(server_->requests().size(), ++asked);
    EXPECT_EQ(server_->requests().back().target, c.target);
    const qint64 kbit = zol::SpeedTest::Rate(S().SpeedTest->Output) * 8 / 1024;
    EXPECT_GT(kbit, 0);
    EXPECT_EQ(ctrl<QSlider>("Slider1")->value(), endOfWalk(kbit));
    EXPECT_FALSE(QFile::exists(file));
  }
}

TEST_F(SpeedTesting, AThrottledServerEndsWhereTheMeasuredRateLies) {
  // About 100 KB a second: somewhere in the lower half of the scale.
  test::HttpReply slow = test::HttpReply::Text(200, QByteArray(120 * 1024, 'x'), "image/jpeg");
  slow.chunkSize = 8 * 1024;
  slow.chunkDelayMs = 80;
  server_->route("/speedtest/random500x500.jpg", slow);
  choose(1, 1);
  testSpeed();
  ASSERT_TRUE(test::spinUntil([&] { return ended(); }, 30000));
  const qint64 kbit = zol::SpeedTest::Rate(S().SpeedTest->Output) * 8 / 1024;
  ASSERT_GT(kbit, 100);
  ASSERT_LT(kbit, 5000);
  const int position = ctrl<QSlider>("Slider1")->value();
  EXPECT_EQ(position, endOfWalk(kbit));
  EXPECT_EQ(S().Gauge, speedAt(position));
  // Save stores that position.
  test::clickOn("PushButton1");
  EXPECT_EQ(stored("QVMaximumDownloadSpeed"), QString::number(position));
}

TEST_F(SpeedTesting, AFailingOrGarbledCurlEndsInWrongSpeedAndLeavesTheSliderAndNoFile) {
  QTemporaryDir bin;
  // A curl that writes no rate at all, only words.
  const QString fake = bin.filePath("curl");
  test::writeBytes(fake, "#!/bin/sh\nprintf 'curl: (6) Could not resolve host\\rno rate here'\nexit 0\n");
  QFile::setPermissions(fake, QFile::permissions(fake) | QFileDevice::ExeOwner);
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QByteArray refused = "http://127.0.0.1:" + QByteArray::number(closed.serverPort());
  closed.close();
  server_->route("/speedtest/random1000x1000.jpg", test::HttpReply::Text(404, "<html>Not here</html>"));
  server_->route("/speedtest/random500x500.jpg", test::HttpReply::Raw("HTTP/1.0 200 OK\r\nContent-Length: 90000\r\n\r\n"
                                                                       "only the start"));
  struct Case {
    const char* what;
    int speed;
    QByteArray server;  // empty: the local server
    QByteArray path;    // empty: as it is
  };
  const Case cases[] = {
      {"an HTTP error", 2, {}, {}},
      {"a cut-off answer", 1, {}, {}},
      {"a refused connection", 1, refused, {}},
      {"a curl that prints garbage", 1, {}, bin.path().toUtf8() + ":" + qgetenv("PATH")},
      {"no curl at all", 1, {}, "/nonexistent-folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Env> server = c.server.isEmpty() ? nullptr : std::make_unique<Env>("ZOL_SPEEDTEST_SERVER", c.server);
    std::unique_ptr<Env> path = c.path.isEmpty() ? nullptr : std::make_unique<Env>("PATH", c.path);
    ctrl<QSlider>("Slider1")->setValue(500);
    choose(c.speed, 2);
    testSpeed();
    const QString file = S().TempFile;
    ASSERT_TRUE(test::spinUntil([&] { return ended(); }));
    const QStringList answered = takeAnswers();
    ASSERT_EQ(answered.size(), 1);
    EXPECT_TRUE(answered[0].startsWith("Speed Could Not Be Determined."));
    EXPECT_EQ(ctrl<QSlider>("Slider1")->value(), 500);
    EXPECT_FALSE(QFile::exists(file));
  }
}

TEST_F(SpeedTesting, AbortStopsATransferThatNeverEnds) {
  test::HttpReply never;
  never.stall = true;
  server_->route("/speedtest/random2000x2000.jpg", never);
  ctrl<QSlider>("Slider1")->setValue(300);
  choose(3, 8);
  testSpeed();
  ASSERT_TRUE(server_->waitForRequests(1));
  const qint64 pid = S().SpeedTest->processId();
  const QString file = S().TempFile;
  ASSERT_TRUE(alive(pid));
  // "Abort": the caption turns back at once; the wheel turns on until curl has ended (on a slow
  // machine curl may have ended by the time the click returns).
  testSpeed();
  EXPECT_EQ(caption(), "Test Speed");
  EXPECT_TRUE(wheelShown() || !alive(pid));
  ASSERT_TRUE(test::spinUntil([&] { return !wheelShown(); }));
  EXPECT_FALSE(alive(pid));
  const QStringList answered = takeAnswers();
  ASSERT_EQ(answered.size(), 1);
  EXPECT_TRUE(answered[0].startsWith("Speed Could Not Be Determined."));
  EXPECT_EQ(ctrl<QSlider>("Slider1")->value(), 300);
  EXPECT_FALSE(QFile::exists(file));
}

TEST_F(SpeedTesting, ANewTestReplacesOneBeingAbortedAndTheWindowsEndStopsIt) {
  test::HttpReply never;
  never.stall = true;
  server_->route("/speedtest/random2000x2000.jpg", never);
  choose(4, 5);
  testSpeed();
  ASSERT_TRUE(server_->waitForRequests(1));
  const qint64 first = S().SpeedTest->processId();
  const QString firstFile = S().TempFile;
  testSpeed();  // Abort
  testSpeed();  // and at once a new test, before the first has ended
  EXPECT_EQ(caption(), "Abort");
  ASSERT_TRUE(server_->waitForRequests(2));
  const qint64 second = S().SpeedTest->processId();
  const QString secondFile = S().TempFile;
  EXPECT_NE(first, second);
  ASSERT_TRUE(test::spinUntil([&] { return !alive(first) && !QFile::exists(firstFile); }));
  // The second one still runs. The first test's end is reported only when it came before the
  // second click (a slow machine lets it in between), and then once, as the failure it is.
  EXPECT_EQ(caption(), "Abort");
  EXPECT_TRUE(wheelShown());
  const QStringList early = takeAnswers();
  ASSERT_LE(early.size(), 1);
  if (!early.isEmpty()) {
    EXPECT_TRUE(early[0].startsWith("Speed Could Not Be Determined."));
  }
  ASSERT_TRUE(alive(second));
  // The window goes (as at the program's end): its test goes with it, unreported.
  Settings::destroy();
  EXPECT_FALSE(alive(second));
  EXPECT_FALSE(QFile::exists(secondFile));
  EXPECT_TRUE(takeAnswers().isEmpty());
}

}  // namespace
