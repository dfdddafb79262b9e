/*
 * Builds the section toolbar from one table and reports clicks on it. Each table row becomes a
 * QAction that is kept both in its named member and in items_, so callers can reach it by name or
 * by position. The preferences window receives Action, reads the item's name with nameOf and
 * decides which buttons stay pushed, since the toolbar does not release the others.
 */
#include "ui/prefs/Dontrename.h"

#include "platform/Fonts.h"
#include "ui/chrome/AccessibleControls.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/Pressable.h"

#include <QAction>
#include <QPixmap>

namespace zol {

Dontrename::Dontrename(QWidget* parent) : QToolBar(parent) {
  installAccessibleControls();
  setObjectName("MyToolbar");
  setAccessibleName("Sections");
  setMovable(false);
  setFloatable(false);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setIconSize(QSize(32, 32));
  setFont(platform::font("System", 11));

  struct Item {
    QAction* Dontrename::*slot;
    const char* name;
    Style style;
    const char* caption;
    const QImage* icon;
  };
  // The order here fixes the positions that Item returns, and the preferences window's section
  // table relies on them. The separator counts too: it takes 5, so "Initial Setup" is 6 and
  // "About" is 7.
  const Item items[] = {
      {&Dontrename::ToolGeneral, "ToolGeneral", ToggleButton, "General", &Pictures::setting_generalprefs()},
      {&Dontrename::ToolNetwork, "ToolNetwork", ToggleButton, "Network", &Pictures::settings_network()},
      {&Dontrename::ToolSections, "ToolSections", ToggleButton, "Sections  ", &Pictures::toolbar_sections()},
      {&Dontrename::ToolInterface, "ToolInterface", ToggleButton, "Appearance", &Pictures::settings_interface()},
      {&Dontrename::ToolAdvanced, "ToolAdvanced", ToggleButton, "Advanced", &Pictures::settings_advanced()},
      {&Dontrename::ToolItem1, "ToolItem1", Separator, "Untitled", nullptr},
      {&Dontrename::ToolInitial, "ToolInitial", ToggleButton, "Initial Setup", &Pictures::settings_initial()},
      {&Dontrename::ToolAbout, "ToolAbout", ToggleButton, "About  ", &Pictures::toolbar_about()},
  };
  for (const Item& i : items) {
    QAction* a = nullptr;
    if (i.style == Separator) {
      a = addSeparator();
    } else {
      a = addAction(QString::fromLatin1(i.caption));
      a->setCheckable(true);
      a->setChecked(i.slot == &Dontrename::ToolGeneral);
      if (i.icon && !i.icon->isNull()) a->setIcon(QIcon(QPixmap::fromImage(*i.icon)));
      if (QWidget* button = widgetForAction(a)) {
        button->setObjectName(QString::fromLatin1(i.name));
        // Screen readers get the caption without its padding, "About" for "About  "; the Caption
        // property keeps the spaces.
        button->setAccessibleName(QString::fromLatin1(i.caption).trimmed());
      }
      // triggered comes from a user's click but not from setChecked, so the window can push and
      // release buttons without raising Action again.
      connect(a, &QAction::triggered, this, [this, a] { emit Action(a); });
    }
    // nameOf returns this name, and the preferences window matches it against its section names,
    // so a renamed item would no longer open its section.
    a->setObjectName(QString::fromLatin1(i.name));
    a->setProperty("Style", int(i.style));
    a->setProperty("Caption", QString::fromLatin1(i.caption));
    a->setToolTip(QString());
    a->setEnabled(true);
    this->*i.slot = a;
    items_.push_back(a);
  }
  // To the keyboard the sections are tabs: one Tab stop, the arrow keys go between them.
  toolbarByKeyboard(this, true);
}

QAction* Dontrename::Item(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

QString Dontrename::nameOf(const QAction* item) { return item ? item->objectName() : QString(); }

QString Dontrename::captionOf(const QAction* item) { return item ? item->property("Caption").toString() : QString(); }

// False for null and for the separator, which is not checkable.
bool Dontrename::pushed(const QAction* item) { return item && item->isChecked(); }

}  // namespace zol
