// The initial-setup assistant of the preferences window: stepping its three pages with the
// drawn Previous and Next buttons, the bookmark entry mode, and the connection speed test
// that walks the download-speed slider to the measured rate.

#include "app/Additions.h"
#include "platform/Fonts.h"
#include "ui/chrome/AccessibleControls.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/PagePanel.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/ProgressWheel.h"
#include "ui/chrome/Switchex.h"
#include "ui/dialogs/Messenger.h"
#include "ui/main/Main.h"
#include "ui/prefs/Settings.h"
#include "ui/prefs/SettingsPanes.h"
#include "ui/prefs/SpeedTest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryFile>
#include <QTimer>

#include <cmath>

namespace zol {

namespace {

// The speed in Kbit/s that a position of the speed slider stands for, and its label.
int speedAt(int position) {
  const double v = position;
  return static_cast<int>(std::trunc(v * v * v / 50000.0 + 28.0));
}
QString speedLabel(int position) {
  const int kbit = speedAt(position);
  if (kbit < 1024) return QString::number(kbit) + QStringLiteral(" Kbps");
  return QString::number(kbit / 1024.0).left(4) + QStringLiteral(" Mbps");
}

// The test picture of each speed class.
struct Bracket {
  const char* row;
  const char* file;
};
constexpr Bracket kBrackets[] = {
    {"Dialup (56kbps)", "random500x500.jpg"},   {"DSL (256kbps)", "random1000x1000.jpg"},
    {"FIOS (5mbps)", "random2000x2000.jpg"},    {"Cable (10mbps)", "random2000x2000.jpg"},
    {"T3 (10mbps+)", "random2000x2000.jpg"},
};

// The speed-test server of each city: scheme and host, without a trailing slash.
struct City {
  const char* row;
  const char* base;
};
constexpr City kCities[] = {
    {"Atlanta", "http://speedtest-atlanta.zolvane.com"},
    {"Chicago", "http://speedtest-chicago.zolvane.com"},
    {"Dallas", "http://speedtest-dallas.zolvane.com"},
    {"Los Angeles", "http://speedtest-losangeles.zolvane.com"},
    {"NYC", "http://speedtest-newyork.zolvane.com"},
    {"San Fransisco", "http://speedtest-sanfrancisco.zolvane.com"},
    {"Seattle", "http://speedtest-seattle.zolvane.com"},
    {"Wash. D.C.", "http://speedtest-washington.zolvane.com"},
};

// Lays colour over the picture where it is opaque, as much as the opacity says; the
// picture's own mask stays.
void layOver(QImage& picture, const QColor& colour, int opacity) {
  QPainter p(&picture);
  p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  QColor layer = colour;
  layer.setAlpha(opacity);
  p.fillRect(picture.rect(), layer);
}

// One step button: the arrow, darkened while held down, paled with a grey caption while
// disabled; the caption right of it.
void drawStepButton(QPainter& g, const QImage& arrows, bool down, bool enabled, const QString& caption) {
  // The arrow's square, and beside it the square that is its mask.
  QImage face = Additions::DrawMe(arrows.copy(0, 0, 32, 16));
  QColor captionColour(0, 0, 0);
  g.setFont(platform::font(QStringLiteral("System"), 11));
  if (!face.isNull()) {
    face = face.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (down && enabled) layOver(face, Qt::black, 255 - 170);
  }
  if (!enabled) {
    if (!face.isNull()) layOver(face, Qt::white, 255 - 100);
    captionColour = QColor(128, 128, 128);
  }
  g.drawImage(0, 0, face);
  g.setPen(captionColour);
  g.drawText(18, 11 + 1, caption);
}

}  // namespace

// Draws a step button (Previous or Next) and hands its presses and releases to the window's
// handlers; answers whether the event is taken.
bool Settings::stepButtonEvent(Settings* window, QWidget* canvas, bool previous, QEvent* event) {
  // A dimmed button takes no presses.
  const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick ||
                     event->type() == QEvent::MouseButtonRelease;
  if (mouse && !canvas->isEnabled()) return true;
  switch (event->type()) {
    case QEvent::Paint: {
      QPainter g(canvas);
      previous ? window->Canvas19_Paint(g) : window->Canvas20_Paint(g);
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {  // a quick second click is one more press
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() != Qt::LeftButton) return false;
      const QPoint at = press->position().toPoint();
      return previous ? window->Canvas19_MouseDown(at.x(), at.y()) : window->Canvas20_MouseDown(at.x(), at.y());
    }
    case QEvent::MouseButtonRelease: {
      auto* release = static_cast<QMouseEvent*>(event);
      if (release->button() != Qt::LeftButton || !(previous ? window->Prevdown : window->Nextdown)) return false;
      const QPoint at = release->position().toPoint();
      previous ? window->Canvas19_MouseUp(at.x(), at.y()) : window->Canvas20_MouseUp(at.x(), at.y());
      return true;
    }
    default:
      return false;
  }
}

void Settings::AssistantOpen() {
  InitialPanel_Open();
  Oneof_Open();
  for (const bool previous : {true, false}) {
    QWidget* canvas = previous ? Canvas19 : Canvas20;
    panes::hook(canvas, [this, canvas, previous](QEvent* e) { return stepButtonEvent(this, canvas, previous, e); });
    // A screen reader's press is a press and release in the button's middle.
    handleScreenReaderPress(canvas, [this, canvas, previous] {
      const QPoint at = canvas->rect().center();
      if (previous ? Canvas19_MouseDown(at.x(), at.y()) : Canvas20_MouseDown(at.x(), at.y())) {
        previous ? Canvas19_MouseUp(at.x(), at.y()) : Canvas20_MouseUp(at.x(), at.y());
      }
    });
  }
  panes::hook(Slider1, [this](QEvent* e) {
    if (e->type() != QEvent::MouseButtonPress) return false;
    const QPointF at = static_cast<QMouseEvent*>(e)->position();
    return Slider1_MouseDown(static_cast<int>(at.x()), static_cast<int>(at.y()));
  });
  connect(Automatic, &QRadioButton::clicked, this, &Settings::Automatic_Action);
  connect(Manual, &QRadioButton::clicked, this, &Settings::Manual_Action);
  connect(Slider1, &QSlider::valueChanged, this, &Settings::Slider1_ValueChanged);
  // Read as the speed it stands for, not as its position.
  readSliderAs(Slider1, speedAt, speedLabel);
  connect(PrefsLink2, &PrefsLink::Clicked, this, &Settings::PrefsLink2_Clicked);
  SpeedTest = new zol::SpeedTest(this);
  connect(SpeedTest, &zol::SpeedTest::Completed, this, &Settings::SpeedTest_Completed);
  walk_ = new QTimer(this);
  walk_->setInterval(0);
  connect(walk_, &QTimer::timeout, this, &Settings::walkStep);
  // A test still running when the program ends ends with it.
  connect(qApp, &QCoreApplication::aboutToQuit, SpeedTest, &zol::SpeedTest::Stop);
}

void Settings::InitialPanel_Open() {
  InitialPanel->setValue(0);
}

void Settings::Oneof_Open() { Oneof->setText(QStringLiteral("1 of ") + QString::number(InitialPanel->pageCount())); }

// Pages.

bool Settings::Canvas19_MouseDown(int, int) {
  Prevdown = true;
  Canvas19->repaint();
  Canvas20->repaint();
  return true;
}

bool Settings::Canvas20_MouseDown(int, int) {
  Nextdown = true;
  Canvas19->repaint();
  Canvas20->repaint();
  return true;
}

// The release steps the page wherever the pointer is; the page's change keeps the counter and
// the two buttons' enabled states in step.
void Settings::Canvas19_MouseUp(int, int) {
  Prevdown = false;
  Canvas19->repaint();
  Canvas20->repaint();
  InitialPanel->setValue(InitialPanel->Value() - 1);
}

void Settings::Canvas20_MouseUp(int, int) {
  Nextdown = false;
  Canvas19->repaint();
  Canvas20->repaint();
  InitialPanel->setValue(InitialPanel->Value() + 1);
}

void Settings::Canvas19_Paint(QPainter& g) {
  const QWidget* button = Canvas19;
  drawStepButton(g, Pictures::GoBacksmall(), Prevdown, button && button->isEnabled(), QStringLiteral("Previous"));
}

void Settings::Canvas20_Paint(QPainter& g) {
  const QWidget* button = Canvas20;
  drawStepButton(g, Pictures::GoForwardsmall(), Nextdown, button && button->isEnabled(), QStringLiteral("Next"));
}

// Entry mode: the main window's "Auto retrieval" switch is the mode itself.

void Settings::Automatic_Action() {
  if (Main::exists() && !Main::get().Dryswitch->Value()) Main::get().Dryswitch->setValue(true);
}

void Settings::Manual_Action() {
  if (Main::exists() && Main::get().Dryswitch->Value()) Main::get().Dryswitch->setValue(false);
}

// Speed.

QString Settings::Curve(int position) {
  Gauge = speedAt(position);
  return speedLabel(position);
}

QString Settings::CheckSpeed(const QString& row) {
  for (const Bracket& b : kBrackets) {
    if (row == QLatin1String(b.row)) return QString::fromLatin1(b.file);
  }
  Messenger::Display(QStringLiteral("Choose Speed"));
  return {};
}

QString Settings::CheckCity(const QString& row) {
  for (const City& c : kCities) {
    if (row == QLatin1String(c.row)) return QString::fromLatin1(c.base);
  }
  Messenger::Display(QStringLiteral("Choose City"));
  return {};
}

// A press near either end puts the slider on that end; the slider then takes the press as
// usual.
bool Settings::Slider1_MouseDown(int x, int) {
  panes::snapToEnds(Slider1, x);
  return false;
}

void Settings::Slider1_ValueChanged() { Speed->setText(Curve(Slider1->value())); }

void Settings::PrefsLink2_Clicked() {
  auto* link = PrefsLink2;
  auto* speeds = PopupMenu32;
  auto* cities = PopupMenu29;
  if (link->text() == QLatin1String("Abort")) {
    link->setText(QStringLiteral("Test Speed"));
    SpeedTest->Interrupt();
    return;
  }
  const QString file = CheckSpeed(speeds->currentText());
  if (file.isEmpty()) return;
  const QString base = CheckCity(cities->currentText());
  if (base.isEmpty()) return;
  // A file of the test's own, made here so that nobody else's file of that name is written.
  QTemporaryFile made(QDir::temp().filePath(QStringLiteral("Zol Tarnquill speed test XXXXXX")));
  made.setAutoRemove(false);
  if (!made.open()) {
    Messenger::Affirm(QStringLiteral("Wrong Speed"));
    return;
  }
  TempFile = made.fileName();
  made.close();
  Testing->show();
  SpeedTest->Execute(zol::SpeedTest::Server(base) + QStringLiteral("/speedtest/") + file, TempFile);
  link->setText(QStringLiteral("Abort"));
}

void Settings::SpeedTest_Completed() {
  auto* link = PrefsLink2;
  auto* slider = Slider1;
  // A failed transfer (curl could not start, was stopped or ended with an error) measured
  // nothing, whatever rate it wrote.
  const QByteArray out = SpeedTest->Output;
  const qint64 bytes = SpeedTest->Failed ? 0 : zol::SpeedTest::Rate(out);
  const QString file = SpeedTest->File;  // this run's own, also when a newer run has begun
  link->setText(QStringLiteral("Test Speed"));
  const qint64 kbit = bytes * 8 / 1024;
  Testing->hide();
  QFile::remove(file);
  if (kbit < 1) {
    // Nothing measured: the slider stays where it was.
    Messenger::Affirm(QStringLiteral("Wrong Speed"));
    return;
  }
  // Across the 5000 mark the walk starts just below it.
  if ((kbit > 5000 && Gauge < 5000) || (kbit < 5000 && Gauge > 5000)) slider->setValue(600);
  // The slider walks to the rate a step each turn of the event loop, up past it, then down to
  // it; a newer rate takes the walk over.
  walkTo_ = kbit;
  walkingUp_ = true;
  walk_->start();
}

bool Settings::SliderWalking() const { return walk_->isActive(); }

void Settings::walkStep() {
  QSlider* slider = Slider1;
  if (walkingUp_) {
    if (Gauge < walkTo_ && slider->value() != slider->maximum()) {
      slider->setValue(slider->value() + 4);
      return;
    }
    walkingUp_ = false;
  }
  if (walkTo_ < Gauge && slider->value() != slider->minimum()) {
    slider->setValue(slider->value() - 4);
    return;
  }
  walk_->stop();
}

}  // namespace zol
