#include "ui/chrome/OneLine.h"

#include "platform/Clipboard.h"
#include "platform/WindowSystem.h"
#include "ui/chrome/EventHook.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QValidator>

#include <algorithm>

namespace zol {

namespace {

constexpr int kNoLimit = 32767;  // a line edit's own default length limit
// A list field without a limit of its own holds a paste of many lines, twice as long as one
// address can be; a longer paste keeps its whole lines that fit. What the line edit inserts
// itself (a key, a short paste) it counts before its line ends are marks, which halves CR LF at
// most: its own limit is one past twice that, so that whatever would not fit reaches the rule and
// is refused there. It keeps a step to undo for every character it takes, which its limit bounds
// too.
constexpr int kLongestList = 128 * 1024;
// A paste this short that needs no change and fits is the line edit's own, with its step to undo.
constexpr qsizetype kShortPaste = 1024;

// The text as the field keeps it: its line breaks removed, or each line end made one mark.
QString kept(QStringView text, LineBreaks breaks) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!isLineBreak(text[i])) {
      out.append(text[i]);
    } else if (breaks == LineBreaks::Marked && !(text[i] == u'\n' && i > 0 && text[i - 1] == u'\r')) {
      out.append(kLineMark);
    }
  }
  return out;
}

// Every change of the field's text passes here, whichever way it came in; the caret keeps its
// place among the characters that stay.
class OneLine : public QValidator {
 public:
  OneLine(int longest, LineBreaks breaks, QObject* parent) : QValidator(parent), longest_(longest), breaks_(breaks) {}
  State validate(QString& input, int& pos) const override {
    if (std::any_of(input.cbegin(), input.cend(), isLineBreak)) {
      const qsizetype at = qBound(qsizetype(0), qsizetype(pos), input.size());
      // A caret between CR and LF stays after the one mark they make.
      pos = static_cast<int>(kept(QStringView(input).first(at), breaks_).size());
      input = kept(input, breaks_);
    }
    if (input.size() > longest_ && breaks_ == LineBreaks::Marked) {
      // Lines come in whole by insertLines; what else does not fit (a key) is refused, and the
      // line edit goes back to the text it had.
      platform::beep();
      return Invalid;
    }
    if (input.size() > longest_) {
      // What came in last ends at the caret: its end is cut, as the field's own limit cuts it.
      const qsizetype excess = input.size() - longest_;
      const qsizetype from = qMax(qsizetype(0), qsizetype(pos) - excess);
      input.remove(from, excess);
      pos = static_cast<int>(from);
    }
    return Acceptable;
  }

 private:
  int longest_;
  LineBreaks breaks_;
};

// Lines that come into a list field at its caret, in place of its selection: the whole lines that
// fit, each with its line end where text of the field follows, so that no line there is cut or
// changed. Set in one step: the line edit's own insertion copies the rest of the text for every
// character it takes, which costs a long paste the square of its length. False when the line
// edit's own insertion does it.
bool insertLines(QLineEdit* field, const QString& text, int longest) {
  if (field->isReadOnly() || text.isEmpty()) return false;
  QString lines = kept(text, LineBreaks::Marked);
  const QString before = field->text();
  const bool selected = field->hasSelectedText();
  const qsizetype from = selected ? field->selectionStart() : field->cursorPosition();
  const qsizetype to = from + (selected ? field->selectionLength() : 0);
  const qsizetype room = longest - (before.size() - (to - from));
  if (text.size() <= kShortPaste && lines.size() <= room && lines == text) return false;
  if (lines.size() > room) {
    const bool followed = to < before.size();
    const qsizetype end = room <= 0 ? -1 : lines.lastIndexOf(kLineMark, followed ? room - 1 : room);
    lines.truncate(end < 0 ? 0 : followed ? end + 1 : end);
    platform::beep();
    if (lines.isEmpty()) return true;
  }
  QString after;
  after.reserve(before.size() - (to - from) + lines.size());
  after.append(QStringView(before).first(from)).append(lines).append(QStringView(before).sliced(to));
  field->setText(after);
  field->setCursorPosition(static_cast<int>(from + lines.size()));
  field->setModified(true);
  return true;
}

// The clipboard's text pasted into a list field, read as the main list reads it: in whichever
// usual form its owner offers (UTF-16 too), which the line edit's own paste does not know.
void pasteLines(QLineEdit* field, int longest) {
  platform::readClipboardText(field, [field, longest](const platform::ClipboardText& read) {
    if (read.outOfMemory) {
      platform::beep();
      return;
    }
    // A short plain paste stays the line edit's own, with its step to undo.
    if (!read.text.isEmpty() && !insertLines(field, read.text, longest)) field->insert(read.text);
  });
}

// Every way a paste or a drop reaches a list field, taken to insertLines, and a key that does not
// fit it.
bool takeLines(QLineEdit* field, QEvent* event, int longest) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->matches(QKeySequence::Paste)) {
        if (field->isReadOnly()) return false;
        pasteLines(field, longest);
        return true;
      }
      // A key that does not fit is refused before the line edit lays the longer text out only to
      // take it back (the rule refuses what else comes in that way).
      const QString typed = key->text();
      const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
      if (typed.isEmpty() || !typed.front().isPrint() || mods == Qt::ControlModifier || field->isReadOnly()) {
        return false;
      }
      if (field->text().size() - field->selectionLength() + typed.size() <= longest) return false;
      platform::beep();
      return true;
    }
    case QEvent::MouseButtonRelease: {
      // The X11 selection, pasted with the middle button.
      if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton ||
          !QGuiApplication::clipboard()->supportsSelection() || field->isReadOnly()) {
        return false;
      }
      field->deselect();
      const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
      return insertLines(field, text, longest);
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // A move of the field's own text leaves its length as it was.
      if (drop->source() == field || field->isReadOnly() || drop->mimeData()->text().isEmpty()) return false;
      field->setCursorPosition(field->cursorPositionAt(drop->position().toPoint()));
      if (!insertLines(field, drop->mimeData()->text(), longest)) return false;
      drop->acceptProposedAction();
      // The drop caret goes, as when the drag leaves.
      QDragLeaveEvent leave;
      QCoreApplication::sendEvent(field, &leave);
      return true;
    }
    case QEvent::ContextMenu: {
      if (field->contextMenuPolicy() != Qt::DefaultContextMenu) return false;
      // The line edit's own menu, with its Paste through insertLines.
      QMenu* menu = field->createStandardContextMenu();
      if (!menu) return false;
      for (QAction* action : menu->actions()) {
        // Its Paste is the item connected to the field's paste, by name or by member as the
        // version of Qt has it.
        const bool byName = QObject::disconnect(action, SIGNAL(triggered()), field, SLOT(paste()));
        if (!QObject::disconnect(action, &QAction::triggered, field, &QLineEdit::paste) && !byName) continue;
        QObject::connect(action, &QAction::triggered, field, [field, longest] { pasteLines(field, longest); });
      }
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool isLineBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar::LineSeparator ||
         c == QChar::ParagraphSeparator;
}

QString withoutLineBreaks(QString text) {
  text.removeIf(isLineBreak);
  return text;
}

QString linesOf(QString text) { return text.replace(kLineMark, u'\n'); }

void keepOneLine(QLineEdit* field, LineBreaks breaks) {
  if (!field || field->validator()) return;
  // The field's own limit would cut a paste before its line breaks are gone, counting them: the
  // limit moves into the same rule and applies to what stays.
  const bool list = breaks == LineBreaks::Marked;
  const int longest = list && field->maxLength() == kNoLimit ? kLongestList : field->maxLength();
  field->setMaxLength(list ? 2 * longest + 1 : kNoLimit);
  field->setValidator(new OneLine(longest, breaks, field));
  if (list) hookEvents(field, [field, longest](QEvent* event) { return takeLines(field, event, longest); });
  // What the field was given before it kept to one line.
  const QString text = field->text();
  if (std::any_of(text.cbegin(), text.cend(), isLineBreak)) field->setText(kept(text, breaks));
}

}  // namespace zol
