#include "ui/chrome/Locks.h"

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

namespace zol {

namespace {

// Kept by a parent: its locked controls and the size they were last placed for.
class LockKeeper : public QObject {
  Q_OBJECT

 public:
  explicit LockKeeper(QWidget* parent) : QObject(parent), parent_(parent), size_(parent->size()) {
    setObjectName(QStringLiteral("qt_zol_locks"));
    parent->installEventFilter(this);
  }

  static LockKeeper* of(const QWidget* parent) {
    return parent ? parent->findChild<LockKeeper*>(QStringLiteral("qt_zol_locks"), Qt::FindDirectChildrenOnly)
                  : nullptr;
  }

  void set(QWidget* control, unsigned locks) {
    apply();  // the others catch up with a resize whose event is still pending
    for (Entry& e : entries_) {
      if (e.control == control) {
        e.locks = locks;
        e.wanted = e.placed = control->geometry();
        return;
      }
    }
    entries_.push_back({control, locks, control->geometry(), control->geometry()});
  }

  unsigned locks(const QWidget* control) const {
    for (const Entry& e : entries_) {
      if (e.control == control) return e.locks;
    }
    return 0;
  }

  void apply() {
    const QSize now = parent_->size();
    if (now == size_) return;
    const int dw = now.width() - size_.width();
    const int dh = now.height() - size_.height();
    size_ = now;
    std::erase_if(entries_, [](const Entry& e) { return e.control.isNull(); });
    for (Entry& e : entries_) {
      // Moved by code since: its new place counts, as it stood at the old size.
      if (e.control->geometry() != e.placed) e.wanted = e.control->geometry();
      e.wanted = follow(e.wanted, e.locks, dw, dh);
      // The wanted rectangle may be narrower than nothing; the widget cannot.
      e.control->setGeometry(
          QRect(e.wanted.topLeft(), QSize(qMax(0, e.wanted.width()), qMax(0, e.wanted.height()))));
      e.placed = e.control->geometry();
      // A hidden control gets its resize event only when shown: its own controls follow now.
      if (LockKeeper* inner = of(e.control)) inner->apply();
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent_ && event->type() == QEvent::Resize) apply();
    return false;
  }

 private:
  struct Entry {
    QPointer<QWidget> control;
    unsigned locks;
    QRect wanted;  // may be narrower or lower than nothing after a shrink
    QRect placed;  // what the widget got
  };

  static QRect follow(QRect r, unsigned locks, int dw, int dh) {
    if ((locks & LockLeft) && (locks & LockRight)) {
      r.setWidth(r.width() + dw);
    } else if (locks & LockRight) {
      r.translate(dw, 0);
    }
    if ((locks & LockTop) && (locks & LockBottom)) {
      r.setHeight(r.height() + dh);
    } else if (locks & LockBottom) {
      r.translate(0, dh);
    }
    return r;
  }

  QWidget* parent_;
  QSize size_;
  std::vector<Entry> entries_;
};

}  // namespace

void setLocks(QWidget* control, unsigned locks) {
  QWidget* parent = control ? control->parentWidget() : nullptr;
  if (!parent) return;
  LockKeeper* keeper = LockKeeper::of(parent);
  if (!keeper) keeper = new LockKeeper(parent);
  keeper->set(control, locks);
}

unsigned locksOf(const QWidget* control) {
  const LockKeeper* keeper = control ? LockKeeper::of(control->parentWidget()) : nullptr;
  return keeper ? keeper->locks(control) : 0;
}

void applyLocks(QWidget* parent) {
  if (LockKeeper* keeper = LockKeeper::of(parent)) keeper->apply();
}

}  // namespace zol

#include "Locks.moc"
