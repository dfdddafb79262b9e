#include "ui/chrome/Tablet.h"

#include "app/Additions.h"
#include "platform/Fonts.h"
#include "ui/chrome/AccessibleControls.h"
#include "prefs/Cache.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/Reentry.h"
#include "ui/main/Tabs.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace zol {

namespace {
constexpr int kHeight = 18;
constexpr int kGlossHeight = 10;
constexpr int kIconSize = 9;

// The caption's face: bold Verdana 9.
QFont typeset() { return platform::font("Verdana", 9, true); }

// A grey picture of that size, every pixel clear.
QImage blankMask(int w, int h) {
  QImage mask(qMax(1, w), h, QImage::Format_Grayscale8);
  mask.fill(255);
  return mask;
}
}  // namespace

Tablet::Tablet(QWidget* parent) : Canvas(parent) {
  installAccessibleControls();
  // The open event's part: the room around the caption.
  Padding = 51;
}

int Tablet::index() const {
  const QVariant i = property("controlIndex");
  return i.isValid() ? i.toInt() : -1;
}

int Tablet::Lux(const QColor& colour) {
  const QColor c = colour.toRgb();
  return static_cast<int>(c.red() + 1.5 * c.green()) + c.blue();
}

void Tablet::Getlux(const QColor& colour) {
  const int lux = Lux(colour);
  if (lux > 570) Luxlevel = 1;
  if (lux > 770) Luxlevel = 2;
}

QColor Tablet::Bkgcolor() const { return Cache::GetColor(Selected ? "QVActiveTabColor" : "QVInactiveTabColor"); }

QImage Tablet::Drawicon() const {
  QImage square(kIconSize, kIconSize, QImage::Format_RGB32);
  square.fill(Ink);
  QImage mask = blankMask(kIconSize, kIconSize);
  if (!Icon.isNull()) {
    QPainter p(&mask);
    p.drawImage(0, 0, Icon.convertToFormat(QImage::Format_Grayscale8));
  }
  return Additions::WithMask(square, mask);
}

void Tablet::Assemble() {
  QImage glossShape = Pictures::tab_gloss();
  const QColor c = Bkgcolor();
  Getlux(c);
  if (Luxlevel == 2) glossShape = Pictures::tab_glossx2();
  const QFont font = typeset();
  Tabwidth = static_cast<int>(QFontMetricsF(font).horizontalAdvance(Text)) + Padding;
  resize(Tabwidth, height());

  // The gloss: white, its opacity from top to bottom that of the gloss picture's first column.
  QImage glossMask = blankMask(Tabwidth, kGlossHeight);
  if (!glossShape.isNull()) {
    QPainter p(&glossMask);
    p.drawImage(QRect(0, 0, Tabwidth, kGlossHeight), glossShape.convertToFormat(QImage::Format_Grayscale8),
                QRect(0, 0, 1, kGlossHeight));
  }
  QImage white(qMax(1, Tabwidth), kGlossHeight, QImage::Format_RGB32);
  white.fill(Qt::white);
  Gloss = Additions::WithMask(white, glossMask);

  QImage colour(qMax(1, Tabwidth), kHeight, QImage::Format_RGB32);
  colour.fill(Qt::white);
  QImage mask = blankMask(Tabwidth, kHeight);
  {
    QPainter p(&mask);
    for (const auto& [picture, x] : {std::pair{Pictures::depth(), 0}, {Pictures::leftedge(), 1},
                                     {Pictures::rightedge(), Tabwidth - 27}}) {
      if (!picture.isNull()) p.drawImage(x, 0, picture.convertToFormat(QImage::Format_Grayscale8));
    }
  }
  if (Luxlevel == 0) Ink = QColor(0xFF, 0xFF, 0xFF);
  {
    QPainter p(&colour);
    p.fillRect(1, 0, Tabwidth, kHeight, c);
    p.fillRect(0, 0, 1, kHeight, Qt::black);  // the left border
    p.drawImage(1, 0, Gloss);
    p.setFont(font);
    p.setPen(Ink);
    p.drawText(20, 13, Text);
    p.drawImage(7, 6, Drawicon());
  }
  Tabix = Additions::WithMask(colour, mask);
  if (index() != 0) setBackdrop(Tabix);
  if (accessibleName().isEmpty() || accessibleName() == property("zolSpoken").toString()) {
    // Read out as the view's name, not spelled as capitals.
    const QString spoken = Text.left(1).toUpper() + Text.mid(1).toLower();
    setProperty("zolSpoken", spoken);
    setAccessibleName(spoken);
  }
}

void Tablet::press() {
  if (Selected || index() == 0) return;
  // The switch rebuilds the whole strip and yields as it goes: a press on any tab of it meanwhile
  // does not start another.
  const Reentry once(parentWidget(), "Swap");
  if (!once) return;
  Tabs::Swap(Text);
}

void Tablet::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() == Qt::LeftButton) press();
}

}  // namespace zol
