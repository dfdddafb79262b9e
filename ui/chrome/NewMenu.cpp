/*
 * Keeps a menu as a tree of shared MenuData and pops it up on demand. The accessors reach an item
 * by its number through itemAt, and edits are seen by every object that wraps the same menu. Show
 * has fill build a temporary QMenu tree from the data, waits for the choice, and translates the
 * chosen action back into a menu number and an item number. FindMenu then turns the menu number
 * into the menu that Action reports.
 */
#include "ui/chrome/NewMenu.h"

#include "platform/Fonts.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QStyleHints>

#include <set>
#include <utility>

namespace zol {

namespace {

// Tells whether wanted is menu itself or lies anywhere below it. A submenu may hang under several
// items, so seen keeps a shared one from being searched twice.
bool contains(const MenuRef& menu, const MenuData* wanted, std::set<const MenuData*>& seen) {
  if (!menu) return false;
  if (menu.get() == wanted) return true;
  if (!seen.insert(menu.get()).second) return false;
  for (const MenuItemData& item : menu->items) {
    if (contains(item.submenu, wanted, seen)) return true;
  }
  return false;
}

// The menu opens with an item under the pointer. The second click of a quick double click lands
// on it: it chooses nothing (and its release nothing either). Only a press of the button that
// opened the menu, on that item, within the double-click time, is taken for one.
class SecondClick : public QObject {
 public:
  SecondClick(QMenu* menu, QAction* underPointer)
      : QObject(menu), menu_(menu), under_(underPointer), opener_(QGuiApplication::mouseButtons()) {
    opened_.start();
    menu->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool soon = opened_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
        const bool there = menu_->actionAt(mouse->position().toPoint()) == under_;
        // Once set, this holds until the release, so the press and its release are swallowed as a
        // pair.
        swallowing_ = swallowing_ || (soon && there && (opener_ & mouse->button()));
        return swallowing_;
      }
      case QEvent::MouseButtonRelease:
        // Clears the flag as it answers, so only one release is swallowed and the next click
        // chooses normally.
        return std::exchange(swallowing_, false);
      default:
        return false;
    }
  }

 private:
  QMenu* menu_;
  QAction* under_;
  Qt::MouseButtons opener_;
  QElapsedTimer opened_;
  bool swallowing_ = false;
};

}  // namespace

NewMenu::NewMenu(QWidget* parent) : NewMenu(std::make_shared<MenuData>(), parent) { ref_->id = kMenuID; }

// Hiding it explicitly keeps Qt from showing it along with its parent.
NewMenu::NewMenu(MenuRef menu, QWidget* parent) : QWidget(parent), ref_(std::move(menu)) { QWidget::setVisible(false); }

NewMenu::NewMenu(const NewMenu* other, QWidget* parent)
    : NewMenu(other && other->ref_ ? std::make_shared<MenuData>(*other->ref_) : MenuRef(), parent) {}

void NewMenu::setVisible(bool) { QWidget::setVisible(false); }

// Returns a reference to the one function that all menus share, so assigning to it replaces the
// pop-up for every NewMenu.
NewMenu::PopUp& NewMenu::popUp() {
  static PopUp platform = [](QMenu& menu, const QPoint& at, QAction* first) { return menu.exec(at, first); };
  return platform;
}

int NewMenu::MenuID() const { return ref_ ? ref_->id : 0; }

// With three items, 1 to 3 are valid and 0 or 4 gives null. The pointer leads into the vector, so
// it must not be kept across Append, Insert or Remove.
MenuItemData* NewMenu::itemAt(int item) const {
  if (!ref_ || item < 1 || item > static_cast<int>(ref_->items.size())) return nullptr;
  return &ref_->items[static_cast<size_t>(item - 1)];
}

QString NewMenu::Text(int item) {
  if (!ref_) return {};
  // An object without a menu answers quietly; only a missing item in an existing menu raises the
  // error.
  const MenuItemData* i = itemAt(item);
  if (!i) {
    emit MacOSError("GetText", "CopyMenuItemTextAsCFString", kItemNotFound);
    return {};
  }
  return i->text;
}

void NewMenu::setText(int item, const QString& text) {
  if (!ref_) return;
  if (MenuItemData* i = itemAt(item)) {
    i->text = text;
  } else {
    emit MacOSError("SetText", "SetMenuItemTextWithCFString", kItemNotFound);
  }
}

int NewMenu::Count() const { return ref_ ? static_cast<int>(ref_->items.size()) : 0; }

void NewMenu::Append(const QString& text) {
  if (!ref_) return;
  MenuItemData added;
  added.text = text;
  ref_->items.push_back(added);
}

void NewMenu::Insert(int item, const QString& text) {
  if (!ref_) return;
  // One past the end is allowed and appends: with three items, 4 is taken and 5 is refused.
  if (item < 1 || item > Count() + 1) {
    emit MacOSError("Insert", "InsertMenuItemTextWithCFString", kItemNotFound);
    return;
  }
  MenuItemData added;
  added.text = text;
  ref_->items.insert(ref_->items.begin() + (item - 1), added);
}

void NewMenu::Remove(int item) {
  // itemAt also covers an object without a menu, so a bad number is ignored without an error.
  if (itemAt(item)) ref_->items.erase(ref_->items.begin() + (item - 1));
}

QString NewMenu::TextFont() const {
  if (!ref_) return {};
  return ref_->font.isEmpty() ? QStringLiteral("System") : ref_->font;
}

void NewMenu::setTextFont(const QString& name) {
  if (ref_) ref_->font = name;
}

int NewMenu::TextSize() { return ref_ ? ref_->size : 0; }

void NewMenu::setTextSize(int size) {
  if (!ref_) return;
  if (size != 0 && (size < 9 || size > 24)) return;
  ref_->size = size;
}

std::unique_ptr<NewMenu> NewMenu::Submenu(int item) {
  if (!ref_) return nullptr;
  const MenuItemData* i = itemAt(item);
  if (!i) {
    emit MacOSError("GetSubmenu", "GetMenuItemHierarchicalMenu", kItemNotFound);
    return nullptr;
  }
  return i->submenu ? std::make_unique<NewMenu>(i->submenu) : nullptr;
}

void NewMenu::setSubmenu(int item, NewMenu* menu) {
  if (!menu || !menu->ref_ || !ref_) return;
  MenuItemData* i = itemAt(item);
  // A menu that would hold itself would make every search and every pop-up endless.
  std::set<const MenuData*> seen;
  // The search starts at the menu being attached, so it refuses both this menu itself and any menu
  // that already holds it further down.
  if (!i || contains(menu->ref_, ref_.get(), seen)) {
    emit MacOSError("SetSubmenu", "SetMenuItemHierarchicalMenu", i ? kParamError : kItemNotFound);
    return;
  }
  i->submenu = menu->ref_;
  // The number is stored in the shared data, replacing the 37 of a plainly constructed menu. The
  // first submenu attached through this object gets 1, the next 2.
  menu->ref_->id = ++lastMenuId_;
}

bool NewMenu::Checked(int item) const {
  const MenuItemData* i = itemAt(item);
  return i && i->checked;
}

void NewMenu::setChecked(int item, bool value) {
  if (MenuItemData* i = itemAt(item)) i->checked = value;
}

bool NewMenu::Enabled(int item) {
  if (!ref_) return false;
  const MenuItemData* i = itemAt(item);
  if (!i) {
    emit MacOSError("GetEnabled", "GetMenuItemAttributes", kItemNotFound);
    return false;
  }
  return i->enabled;
}

void NewMenu::setEnabled(int item, bool value) {
  if (!ref_) return;
  if (MenuItemData* i = itemAt(item)) {
    i->enabled = value;
  } else {
    emit MacOSError("SetEnabled", "ChangeMenuItemAttributes", kItemNotFound);
  }
}

void NewMenu::setIcon(int item, const QString& code) {
  if (!ref_) return;
  if (MenuItemData* i = itemAt(item)) {
    i->icon = code;
  } else {
    emit MacOSError("SetIcon", "SetMenuItemIconHandle", kItemNotFound);
  }
}

bool NewMenu::hasStyle(int item, unsigned face) const {
  const MenuItemData* i = itemAt(item);
  return i && (i->style & face);
}

void NewMenu::setStyle(int item, unsigned face, bool value) {
  // The whole style is replaced: one face, or plain.
  if (MenuItemData* i = itemAt(item)) i->style = value ? face : 0;
}

int NewMenu::Indent(int item) {
  if (!ref_) return 0;
  const MenuItemData* i = itemAt(item);
  if (!i) {
    emit MacOSError("GetIndent", "GetMenuItemIndent", kItemNotFound);
    return 0;
  }
  return i->indent;
}

void NewMenu::setIndent(int item, int level) {
  if (!ref_) return;
  if (MenuItemData* i = itemAt(item)) {
    i->indent = level;
  } else {
    emit MacOSError("SetIndent", "SetMenuItemIndent", kItemNotFound);
  }
}

// The recursion has no guard of its own and relies on setSubmenu refusing cycles.
MenuRef NewMenu::FindMenu(const MenuRef& root, int id) {
  if (!root) return nullptr;
  if (root->id == id) return root;
  for (const MenuItemData& item : root->items) {
    if (MenuRef found = FindMenu(item.submenu, id)) return found;
  }
  return nullptr;
}

// Copies the data into Qt menus, calling itself for submenus, and notes in made which menu and
// item number each action stands for.
void NewMenu::fill(QMenu& menu, const MenuRef& data,
                   std::vector<std::pair<QAction*, std::pair<MenuData*, int>>>& made) {
  if (data->size > 0 || !data->font.isEmpty()) menu.setFont(platform::font(data->font, data->size));
  for (size_t n = 0; n < data->items.size(); ++n) {
    const MenuItemData& item = data->items[n];
    QAction* action = nullptr;
    // A separator skips the text, state and style but is still recorded, so it takes up a number:
    // in A, -, B the last item is 3.
    if (item.text == "-") {
      action = menu.addSeparator();
    } else {
      // An "&" is shown as it is: item texts are names and titles, never mnemonics.
      QString text = item.text;
      // Qt shows a doubled ampersand as one, so "R&D" is passed as "R&&D".
      text.replace('&', QLatin1String("&&"));
      // Four blanks for each level: indent 2 gives eight, and a negative indent gives none.
      text.prepend(QString(qMax(0, item.indent) * 4, ' '));
      if (item.submenu) {
        QMenu* sub = menu.addMenu(text);
        fill(*sub, item.submenu, made);
        // The submenu's own action stands for the item, so the enabled state, check mark and style
        // below apply to it as well.
        action = sub->menuAction();
      } else {
        action = menu.addAction(text);
      }
      action->setEnabled(item.enabled);
      if (item.checked) {
        action->setCheckable(true);
        action->setChecked(true);
      }
      if (item.style) {
        // Starts from the menu's font so that a styled item keeps its family and size.
        QFont font = menu.font();
        font.setBold(item.style & kBold);
        font.setItalic(item.style & kItalic);
        font.setUnderline(item.style & kUnderline);
        action->setFont(font);
      }
    }
    made.push_back({action, {data.get(), static_cast<int>(n) + 1}});
  }
}

void NewMenu::Show(int x, int y) {
  if (!ref_ || ref_->items.empty()) return;
  // The menu's loop lets the window that holds this menu be closed and deleted meanwhile, and
  // the menu with it as its child: it is held, not owned, by this call.
  const QPointer<NewMenu> self = this;
  const QPointer<QMenu> menu = new QMenu(this);
  // Runs on every way out. If the parent's deletion already took the menu, the pointer is null and
  // the delete does nothing.
  const auto drop = qScopeGuard([&menu] { delete menu.data(); });
  menu->setAccessibleName(accessibleName().isEmpty() ? objectName() : accessibleName());
  std::vector<std::pair<QAction*, std::pair<MenuData*, int>>> made;
  fill(*menu, ref_, made);
  QAction* first = made.front().first;
  // The point is relative to the parent widget; without a parent it is taken as a screen position.
  const QPoint at = parentWidget() ? parentWidget()->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
  new SecondClick(menu, first);
  QAction* chosen = popUp()(*menu, at, first);
  // Must come before any use of members, since this object may have been deleted while the menu
  // was open.
  if (!self || !menu || !chosen) return;
  int id = 0;
  int item = 0;
  for (const auto& [action, where] : made) {
    if (action == chosen) {
      id = where.first->id;
      item = where.second;
    }
  }
  // The choice comes back as a menu number and an item; the menu is looked up by number.
  const MenuRef found = FindMenu(ref_, id);
  if (!found || item == 0) return;
  // Compares the menus themselves, not their numbers: a choice in the control's own menu is
  // reported with this object, one in a submenu with a new wrapper.
  if (found == ref_) {
    emit Action(this, item);
    return;
  }
  // Held in a member so that the pointer handed to the handlers outlives the signal, until the
  // next submenu choice replaces it.
  found_ = std::make_unique<NewMenu>(found);
  emit Action(found_.get(), item);
}

}  // namespace zol
