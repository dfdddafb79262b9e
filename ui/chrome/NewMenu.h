#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace zol {

struct MenuData;
// A menu; shared by every NewMenu object that wraps it.
using MenuRef = std::shared_ptr<MenuData>;

// One item of a menu.
struct MenuItemData {
  QString text;
  bool enabled = true;
  bool checked = false;
  unsigned style = 0;  // NewMenu::kBold | kItalic | kUnderline
  int indent = 0;
  QString icon;        // the four-letter code of a system icon; empty for none
  MenuRef submenu;
};

// A menu: its number, its font and its items.
struct MenuData {
  int id = 0;
  QString font;  // empty: the platform's menu font
  int size = 0;  // 0: the platform's menu size
  std::vector<MenuItemData> items;
};

// A pop-up menu that lies in its window without a shape of its own: Show pops it up at a
// point of the window and reports the choice as Action with the menu in which the item was
// chosen (the control's own menu or one of its submenus) and the item's number. Items count
// from 1. Every menu made by the plain constructor is number 37; a menu attached as a
// submenu gets the number one above the last one this object gave, so the submenus of one
// parent are 1, 2, 3, ... The choice is found by that number, depth first, which is how the
// handlers tell a submenu's items from the menu's own. An operation that names no item of the menu
// raises MacOSError with the operation's and the menu manager function's names.
class NewMenu : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMenuID = 37;
  static constexpr unsigned kBold = 1, kItalic = 2, kUnderline = 4;
  // The status that an operation on a missing item reports, and that of a refused submenu.
  static constexpr int kItemNotFound = -5622;
  static constexpr int kParamError = -50;

  // A new, empty menu.
  explicit NewMenu(QWidget* parent = nullptr);
  // Another object on the same menu; nothing when the reference is empty.
  explicit NewMenu(MenuRef menu, QWidget* parent = nullptr);
  // A copy of the other's menu (its submenus stay shared); nothing when it has none.
  NewMenu(const NewMenu* other, QWidget* parent);

  // The menu this object wraps; empty for none.
  MenuRef Ref() const { return ref_; }
  int LastMenuIDAssigned() const { return lastMenuId_; }
  int MenuID() const;

  QString Text(int item);
  void setText(int item, const QString& text);
  int Count() const;
  void Append(const QString& text);
  void Insert(int item, const QString& text);
  void Remove(int item);
  QString TextFont() const;
  void setTextFont(const QString& name);
  int TextSize();
  // Only 0 (the platform's size) and 9 to 24 are taken; any other size is ignored.
  void setTextSize(int size);
  // The submenu of the item as a new object on it; null when it has none.
  std::unique_ptr<NewMenu> Submenu(int item);
  void setSubmenu(int item, NewMenu* menu);
  bool Checked(int item) const;
  void setChecked(int item, bool value);
  bool Enabled(int item);
  using QWidget::setEnabled;
  void setEnabled(int item, bool value);
  void setIcon(int item, const QString& code);
  bool Bold(int item) const { return hasStyle(item, kBold); }
  void setBold(int item, bool value) { setStyle(item, kBold, value); }
  bool Italic(int item) const { return hasStyle(item, kItalic); }
  void setItalic(int item, bool value) { setStyle(item, kItalic, value); }
  bool Underline(int item) const { return hasStyle(item, kUnderline); }
  void setUnderline(int item, bool value) { setStyle(item, kUnderline, value); }
  int Indent(int item);
  void setIndent(int item, int level);

  // Pops the menu up with item 1 at the point (x, y) of the control's window content and
  // waits for the choice; raises Action when an item was chosen, nothing when dismissed.
  void Show(int x, int y);

  // The first menu numbered id, the root first, then each item's submenu depth first.
  static MenuRef FindMenu(const MenuRef& root, int id);

  // The platform's pop-up: shows the menu with `first` at the screen point and answers the
  // chosen action, null when dismissed. Tests replace it.
  using PopUp = std::function<QAction*(QMenu& menu, const QPoint& at, QAction* first)>;
  static PopUp& popUp();

  // The control never shows: it has no shape.
  void setVisible(bool) override;

 signals:
  void Action(NewMenu* menu, int item);
  void MacOSError(const QString& operation, const QString& function, int status);

 private:
  MenuItemData* itemAt(int item) const;
  bool hasStyle(int item, unsigned face) const;
  void setStyle(int item, unsigned face, bool value);
  void fill(QMenu& menu, const MenuRef& data, std::vector<std::pair<QAction*, std::pair<MenuData*, int>>>& made);

  MenuRef ref_;
  int lastMenuId_ = 0;
  std::unique_ptr<NewMenu> found_;  // the wrapper that the last Action named
};

}  // namespace zol
