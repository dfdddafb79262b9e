/*
 * Builds the toolbar from one table whose row order is the order on screen. Each row becomes an
 * action, kept both in its named member and in items_, with its style and caption stored as
 * dynamic properties that styleOf and captionOf read back. Clicks arrive through actionTriggered
 * and leave as Action, for push buttons only. The event filter set on the buttons and the empty
 * paintEvent suppress help tags and the background.
 */
#include "ui/chrome/MainTB.h"

#include "platform/Fonts.h"
#include "ui/chrome/AccessibleControls.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/Pressable.h"

#include <QAction>
#include <QEvent>
#include <QPixmap>
#include <QProxyStyle>

namespace zol {

namespace {
// The items touch the toolbar's edges, so that the toolbar and the menu bar above it fit the
// window's 78-pixel frame band.
class TightToolbar : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_ToolBarFrameWidth || metric == PM_ToolBarItemMargin) return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};
}  // namespace

MainTB::MainTB(QWidget* parent) : QToolBar(parent) {
  installAccessibleControls();
  setObjectName("MainTB1");
  setAccessibleName("Toolbar");
  setMovable(false);
  setFloatable(false);
  setContextMenuPolicy(Qt::PreventContextMenu);
  auto* tight = new TightToolbar;
  // setStyle takes no ownership, so the toolbar is made the style's parent and deletes it.
  tight->setParent(this);
  setStyle(tight);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setIconSize(QSize(32, 32));
  setFont(platform::font("System", 11));

  struct Item {
    // A pointer to member, so that the loop can fill the named member that belongs to the row.
    QAction* MainTB::*slot;
    const char* name;
    Style style;
    bool enabled;
    const char* caption;
    const QImage* icon;
  };
  const Item items[] = {
      {&MainTB::TBSettings, "TBSettings", PushButton, false, "Settings", &Pictures::setting_generalprefs()},
      {&MainTB::TBStatz, "TBStatz", PushButton, true, "Status", &Pictures::TB_stats2()},
      {&MainTB::ToolItem2, "ToolItem2", Separator, true, "Untitled", nullptr},
      {&MainTB::TBPause, "TBPause", PushButton, true, "Pause All", &Pictures::TB_pause()},
      {&MainTB::TBCleanup, "TBCleanup", PushButton, true, "Cleanup", &Pictures::TB_cleanup()},
      {&MainTB::ToolItem1, "ToolItem1", FlexibleSpace, true, "Untitled", nullptr},
      {&MainTB::ToolItem4, "ToolItem4", PushButton, false, "Search", &Pictures::TBsearch()},
      {&MainTB::ToolItem6, "ToolItem6", PushButton, false, "Customize", &Pictures::TB_setup()},
      {&MainTB::ToolItem5, "ToolItem5", Separator, true, "Untitled", nullptr},
      {&MainTB::TBSidebar, "TBSidebar", PushButton, true, "Sidebar", &Pictures::TB_sidebar()},
  };
  for (const Item& i : items) {
    QAction* a = nullptr;
    if (i.style == Separator) {
      a = addSeparator();
    } else if (i.style == FlexibleSpace) {
      auto* gap = new QWidget(this);
      // The expanding gap takes the spare width and pushes Search and the items after it to the
      // right end.
      gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
      a = addWidget(gap);
    } else {
      a = addAction(QString::fromLatin1(i.caption));
      if (i.icon && !i.icon->isNull()) a->setIcon(QIcon(QPixmap::fromImage(*i.icon)));
      if (QWidget* button = widgetForAction(a)) {
        button->setObjectName(QString::fromLatin1(i.name));
        button->setAccessibleName(QString::fromLatin1(i.caption));
        // Without the filter a tool button would show its action's text as a help tag.
        button->installEventFilter(this);
      }
    }
    a->setObjectName(QString::fromLatin1(i.name));
    a->setProperty("Style", int(i.style));
    a->setProperty("Caption", QString::fromLatin1(i.caption));
    a->setEnabled(i.enabled);
    this->*i.slot = a;
    items_.push_back(a);
  }
  connect(this, &QToolBar::actionTriggered, this, [this](QAction* a) {
    if (styleOf(a) == PushButton) emit Action(a);
  });
  toolbarByKeyboard(this);
}

QAction* MainTB::item(int index) const {
  // The range is tested before the cast, which would turn -1 into a huge index. With ten items, 9
  // gives TBSidebar and 10 gives null.
  return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

// Null gives -1 because 0 already means PushButton.
int MainTB::styleOf(const QAction* item) { return item ? item->property("Style").toInt() : -1; }

QString MainTB::captionOf(const QAction* item) { return item ? item->property("Caption").toString() : QString(); }

// The buttons are child widgets and still paint themselves.
void MainTB::paintEvent(QPaintEvent*) {}

bool MainTB::eventFilter(QObject* watched, QEvent* event) {
  // The items have no help tag.
  if (event->type() == QEvent::ToolTip) return true;
  return QToolBar::eventFilter(watched, event);
}

}  // namespace zol
