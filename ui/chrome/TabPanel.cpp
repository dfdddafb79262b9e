/*
 * Keeps a tab bar and the pages of the base panel in step. A click travels from the bar's
 * currentChanged to setValue, and valueChanged sets the bar's index in return. The exchange ends
 * there, because QTabBar emits nothing when it is given the index it already has.
 */
#include "ui/chrome/TabPanel.h"

#include <QEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

namespace zol {

TabPanel::TabPanel(QWidget* parent) : PagePanel(parent), bar_(new QTabBar(this)) {
  bar_->setDrawBase(false);
  bar_->setExpanding(false);
  bar_->setFocusPolicy(Qt::TabFocus);
  connect(bar_, &QTabBar::currentChanged, this, [this](int index) { setValue(index); });
}

void TabPanel::setTabs(const QStringList& captions) {
  setPageCount(static_cast<int>(captions.size()));
  // setTabText ignores an index without a tab, so the tabs that pageAdded makes must exist before
  // this loop.
  for (int i = 0; i < captions.size(); ++i) bar_->setTabText(i, captions[i]);
  placeBar();
}

QStringList TabPanel::tabs() const {
  QStringList captions;
  for (int i = 0; i < bar_->count(); ++i) captions << bar_->tabText(i);
  return captions;
}

void TabPanel::pageAdded(int index) {
  while (bar_->count() <= index) bar_->addTab(QString());
  bar_->raise();
  placeBar();
}

void TabPanel::valueChanged(int index) { bar_->setCurrentIndex(index); }

void TabPanel::placeBar() {
  const QSize hint = bar_->sizeHint();
  // A panel 300 wide with a hint of 200 puts the bar at x = 50.
  bar_->setGeometry((width() - hint.width()) / 2, 0, hint.width(), hint.height());
}

void TabPanel::resizeEvent(QResizeEvent* e) {
  PagePanel::resizeEvent(e);
  placeBar();
}

void TabPanel::changeEvent(QEvent* e) {
  PagePanel::changeEvent(e);
  if (e->type() == QEvent::FontChange) placeBar();
}

void TabPanel::paintEvent(QPaintEvent*) {
  // The box starts half-way down the tabs, which straddle its top edge.
  QStylePainter p(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  // With a bar 24 high, the box starts at y = 12.
  frame.rect = rect().adjusted(0, bar_->height() / 2, 0, 0);
  frame.shape = QTabBar::RoundedNorth;
  frame.tabBarSize = bar_->size();
  p.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

}  // namespace zol
