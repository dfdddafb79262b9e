/*
 * Loads a frame picture once, when the window is constructed, and paints it as a band across the
 * window's top on each paint event. SlicePlan turns the current width into clipped draws of that
 * one picture, which paintEvent carries out in order. Separately, event lets QMainWindow handle
 * layout and show events first, then fitBand adjusts the menu bar and the toolbar to the band's
 * height.
 */
#include "ui/chrome/UnifiedWindow.h"

#include "app/App.h"
#include "platform/Paths.h"
#include "ui/chrome/InputGate.h"

#include <QImageReader>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>

namespace zol {

namespace {
constexpr int kColumn = 8;
constexpr int kOpaqueRegion = 35;
constexpr int kEventNotHandled = -9874;
}  // namespace

UnifiedWindow::UnifiedWindow(QWidget* parent) : QMainWindow(parent) {
  // One input at a time per window, from the first window on.
  InputGate::install();
  const QString images = platform::childIgnoringCase(App::get().Resources, "Images");
  Imagefile = platform::childIgnoringCase(images, "Windowframe.tif");
  LoadUnifiedImage();
}

void UnifiedWindow::LoadUnifiedImage() {
  QImageReader reader(Imagefile);
  const QImage picture = reader.read();
  // Whatever its size, the picture is read as 24 by 78.
  unifiedImage_ = picture.isNull() ? QImage()
                                   : picture.scaled(3 * kColumn, kBandHeight, Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation);
}

std::vector<UnifiedWindow::Slice> UnifiedWindow::SlicePlan(int width) {
  std::vector<Slice> plan;
  plan.push_back({0, 0, false});
  // Drawing 8 left of the clip exposes picture columns 8 to 15. For width 20 the tiles start at 8
  // and 16, and the cap below is {12, -4}, exposing columns 16 to 23 over part of both.
  for (int x = kColumn; x <= width; x += kColumn) plan.push_back({x, x - kColumn, false});
  plan.push_back({width - kColumn, width - 3 * kColumn, true});
  return plan;
}

int UnifiedWindow::RegionAnswer(int regionCode) { return regionCode == kOpaqueRegion ? 0 : kEventNotHandled; }

void UnifiedWindow::paintEvent(QPaintEvent* e) {
  QMainWindow::paintEvent(e);
  QPainter p(this);
  const int w = width();
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(0, 0, w, kBandHeight, palette().window());
  // Without a picture the band stays in the plain window colour.
  if (unifiedImage_.isNull()) return;
  for (const Slice& s : SlicePlan(w)) {
    const QRect clip(s.clipX, 0, kColumn, kBandHeight);
    p.setClipRect(clip);
    if (s.clear) p.fillRect(clip, palette().window());
    p.drawImage(s.drawX, 0, unifiedImage_);
  }
}

bool UnifiedWindow::event(QEvent* e) {
  const bool done = QMainWindow::event(e);
  if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show || e->type() == QEvent::ChildPolished) fitBand();
  return done;
}

void UnifiedWindow::fitBand() {
  // The menu bar lies on the band, which shows through it, so that the window's top reads as
  // one surface; the toolbar under it takes the rest of the band's height.
  int used = 0;
  if (QWidget* bar = menuWidget(); bar && !bar->isHidden()) {
    // The property marks a bar already made transparent, so its palette is set only once.
    if (!bar->property("zolBand").toBool()) {
      bar->setProperty("zolBand", true);
      bar->setAutoFillBackground(false);
      QPalette clear = bar->palette();
      clear.setBrush(QPalette::Window, Qt::transparent);
      bar->setPalette(clear);
    }
    used = bar->height();
  }
  for (QToolBar* tools : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
    if (toolBarArea(tools) != Qt::TopToolBarArea || tools->isHidden()) continue;
    // Under a menu bar 22 high the toolbar gets at least 56; a larger size hint wins.
    const int height = qMax(tools->sizeHint().height(), kBandHeight - used);
    // Setting a fixed height can request another layout, which leads back here; the comparison
    // ends that cycle.
    if (tools->minimumHeight() != height || tools->maximumHeight() != height) tools->setFixedHeight(height);
    break;
  }
}

}  // namespace zol
