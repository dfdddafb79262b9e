#pragma once

#include "ui/chrome/PagePanel.h"

#include <QStringList>

class QTabBar;

namespace zol {

// A page panel with a row of tabs centred on its top edge, one per page, over a framed
// box; clicking a tab shows its page.
class TabPanel : public PagePanel {
  Q_OBJECT

 public:
  explicit TabPanel(QWidget* parent = nullptr);

  // One page per caption, the captions in order.
  void setTabs(const QStringList& captions);
  QStringList tabs() const;
  QTabBar* tabBar() const { return bar_; }

 protected:
  void pageAdded(int index) override;
  void valueChanged(int index) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void placeBar();

  QTabBar* bar_;
};

}  // namespace zol
