#pragma once

#include <QWidget>

#include <vector>

namespace zol {

// A stack of pages of which one shows at a time. Each page covers the whole panel, so a
// control on a page stands where it would stand on the panel itself; a control made a
// child of the panel directly lies on no page and shows whatever page is current.
class PagePanel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Value READ Value WRITE setValue NOTIFY change)

 public:
  explicit PagePanel(QWidget* parent = nullptr);

  // Adds pages up to that count (pages are never removed).
  void setPageCount(int count);
  int pageCount() const { return static_cast<int>(pages_.size()); }
  // The page's widget, the parent of the controls on it; nullptr outside the pages.
  QWidget* page(int index) const;

  // The current page from 0; -1 while there is none.
  int Value() const { return value_; }
  // Shows that page; a number outside the pages changes nothing.
  void setValue(int index);

 signals:
  // The current page changed.
  void change();

 protected:
  // Called for each page made; a tab panel adds its tab.
  virtual void pageAdded(int index);
  virtual void valueChanged(int index);

 private:
  std::vector<QWidget*> pages_;
  int value_ = -1;
};

}  // namespace zol
