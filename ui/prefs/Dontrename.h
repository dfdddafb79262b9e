#pragma once

#include <QToolBar>

#include <vector>

class QAction;

namespace zol {

// The preferences window's toolbar: a toggle button for each section, named by the section
// (General, Network, Sections, Appearance, Advanced, a separator, Initial Setup, About), with
// only the General button pushed at first. A click flips the button, then raises Action.
class Dontrename : public QToolBar {
  Q_OBJECT

 public:
  enum Style { ToggleButton = 2, Separator = 1 };

  explicit Dontrename(QWidget* parent = nullptr);

  QAction* ToolGeneral = nullptr;
  QAction* ToolNetwork = nullptr;
  QAction* ToolSections = nullptr;
  QAction* ToolInterface = nullptr;
  QAction* ToolAdvanced = nullptr;
  QAction* ToolItem1 = nullptr;
  QAction* ToolInitial = nullptr;
  QAction* ToolAbout = nullptr;

  // The items in order, from 0; null outside them.
  QAction* Item(int index) const;
  int count() const { return static_cast<int>(items_.size()); }
  // An item's name, caption and whether it is pushed.
  static QString nameOf(const QAction* item);
  static QString captionOf(const QAction* item);
  static bool pushed(const QAction* item);

 signals:
  void Action(QAction* item);

 private:
  std::vector<QAction*> items_;
};

}  // namespace zol
