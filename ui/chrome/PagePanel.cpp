/*
 * Stacks child widgets that each fill the panel and shows the one at value_; setPageCount makes
 * them, setValue switches between them.
 */
#include "ui/chrome/PagePanel.h"

#include "ui/chrome/Locks.h"

namespace zol {

PagePanel::PagePanel(QWidget* parent) : QWidget(parent) {}

void PagePanel::setPageCount(int count) {
  while (pageCount() < count) {
    auto* page = new QWidget(this);
    page->setGeometry(rect());
    setLocks(page, LockLeft | LockTop | LockRight | LockBottom);
    page->setVisible(pages_.empty());
    pages_.push_back(page);
    // Every page lies under the controls that lie on no page, made before it or not.
    page->lower();
    // For the first page this runs while value_ is still -1; that page then becomes current
    // without valueChanged or change.
    pageAdded(pageCount() - 1);
    if (value_ < 0) value_ = 0;
  }
}

QWidget* PagePanel::page(int index) const {
  return index >= 0 && index < pageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

void PagePanel::setValue(int index) {
  if (index < 0 || index >= pageCount() || index == value_) return;
  value_ = index;
  for (int i = 0; i < pageCount(); ++i) pages_[static_cast<size_t>(i)]->setVisible(i == index);
  // The hook runs before the signal, both after value_ and visibility are updated.
  valueChanged(index);
  emit change();
}

void PagePanel::pageAdded(int) {}

void PagePanel::valueChanged(int) {}

}  // namespace zol
