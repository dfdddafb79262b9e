#include "ui/chrome/MarkAndText.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>

namespace zol {

namespace {

// Keeps the button's mask on its click area, the mark with its text as the style lays them out,
// less the runs of blanks in its text, with the controls that lie on it.
class MarkAndText : public QObject {
 public:
  explicit MarkAndText(QAbstractButton* button) : QObject(button), button_(button) { button->installEventFilter(this); }

  void update() {
    text_ = button_->text();
    QStyleOptionButton option;
    option.initFrom(button_);
    option.text = button_->text();
    option.icon = button_->icon();
    option.iconSize = button_->iconSize();
    const bool radio = qobject_cast<QRadioButton*>(button_) != nullptr;
    const QStyle* style = button_->style();
    const QRect area =
        style->subElementRect(radio ? QStyle::SE_RadioButtonClickRect : QStyle::SE_CheckBoxClickRect, &option, button_);
    QRegion mask(area.intersected(button_->rect()));
    // A run of blanks in the text leaves room for the fields laid into it; they take the presses there.
    const QRect text =
        style->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button_);
    const QFontMetrics metrics = button_->fontMetrics();
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    for (auto run = blanks.globalMatch(option.text); run.hasNext();) {
      const QRegularExpressionMatch m = run.next();
      const int from = metrics.horizontalAdvance(option.text.left(m.capturedStart()));
      const int to = metrics.horizontalAdvance(option.text.left(m.capturedEnd()));
      mask -= QRect(text.x() + from, 0, to - from, button_->height());
    }
    // Controls laid on the button show and take their presses wherever they lie.
    for (QWidget* child : button_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!child->isWindow()) mask += child->geometry();
    }
    // An empty mask would show the whole button again.
    if (!mask.isEmpty() && mask != button_->mask()) button_->setMask(mask);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Resize:
      case QEvent::FontChange:
      case QEvent::StyleChange:
      case QEvent::Polish:
      case QEvent::ChildAdded:
      case QEvent::ChildRemoved:
        update();
        break;
      case QEvent::Paint:
        // setText sends no event of its own: a paint shows whether the text changed since.
        if (button_->text() != text_) update();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QAbstractButton* button_;
  QString text_;  // the text the mask was made for
};

}  // namespace

void pressOnlyOnMarkAndText(QAbstractButton* button) { (new MarkAndText(button))->update(); }

}  // namespace zol
