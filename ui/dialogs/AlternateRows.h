#pragma once

#include "prefs/Cache.h"
#include "ui/chrome/ListBox.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace zol {

// The rows of the collection picker's and the cookie sheet's lists: 18 pixels high, the even
// rows that are not selected on the alternate-row colour.
class AlternateRows : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.row() % 2 == 0 && !(option.state & QStyle::State_Selected)) p->fillRect(option.rect, Cache::OddColor);
    QStyledItemDelegate::paint(p, ListBox::withoutFocusMark(option), index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), 18};
  }

  // Makes a one-column list such a list: no heading, a vertical scroll bar only when needed.
  static void Apply(ListBox* list) {
    list->setHeaderHidden(true);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setDefaultRowHeight(18);
    list->setItemDelegate(new AlternateRows(list));
  }
};

}  // namespace zol
