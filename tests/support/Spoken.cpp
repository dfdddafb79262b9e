/*
 * Reads the text of a widget in two ways, as accessibility reports it and as it is drawn, so the
 * two can be compared. Both give an empty string for a null widget.
 */
#include "tests/support/Spoken.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QTextDocument>

namespace zol::test {

namespace {

// A caption as drawn: "&&" shows one "&", a lone "&" marks the next letter and is not shown.
QString withoutMnemonics(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // Skips the mark and keeps what follows: "A&&B" gives "A&B" and "E&xit" gives "Exit". An "&"
    // at the very end has nothing to mark and stays.
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

}  // namespace

QString spokenName(QWidget* w) {
  QAccessibleInterface* spoken = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
  return spoken ? spoken->text(QAccessible::Name) : QString();
}

QString shownCaption(const QWidget* w) {
  if (auto* label = qobject_cast<const QLabel*>(w)) {
    if (label->textFormat() == Qt::PlainText ||
        (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()))) {
      return label->text();
    }
    // Rich text goes through a document to shed its tags.
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
  }
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return withoutMnemonics(button->text());
  if (auto* group = qobject_cast<const QGroupBox*>(w)) return withoutMnemonics(group->title());
  return {};
}

}  // namespace zol::test
