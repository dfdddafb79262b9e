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
#include <new>
#include <utility>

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

// What a list field is given to tell a refused paste with.
using Teller = std::function<void()>;

// The clipboard's text pasted into a list field, read as the main list reads it: in whichever
// usual form its owner offers (UTF-16 too), which the line edit's own paste does not know. A text
// that cannot get its memory is refused and told, never left as an empty field.
void pasteLines(QLineEdit* field, int longest, const Teller& outOfMemory) {
  platform::readClipboardText(field, [field, longest, outOfMemory](const platform::ClipboardText& read) {
    bool refused = read.outOfMemory;
    if (!refused) {
      try {
        // A short plain paste stays the line edit's own, with its step to undo.
        if (!read.text.isEmpty() && !insertLines(field, read.text, longest)) field->insert(read.text);
      } catch (const std::bad_alloc&) {
        refused = true;
      }
    }
    if (!refused) return;
    if (outOfMemory) {
      outOfMemory();
    } else {
      platform::beep();
    }
  });
}

// The selected lines of a list field put on the clipboard, each mark a line end again, as another
// program reads lines; a cut takes them out. False where the line edit does nothing itself.
bool copyLines(QLineEdit* field, bool cut) {
  if (!field->hasSelectedText() || field->echoMode() != QLineEdit::Normal || (cut && field->isReadOnly())) {
    return false;
  }
  QGuiApplication::clipboard()->setText(linesOf(field->selectedText()));
  if (cut) field->del();
  return true;
}

// The X selection that the line edit made of a list field's selected text gets line ends for
// its marks. It is made at the end of a selection by the mouse or the keyboard, of the text as
// the field shows it.
void selectLines(QLineEdit* field) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard->supportsSelection() || !clipboard->ownsSelection()) return;
  const QString selected = field->selectedText();
  if (!selected.contains(kLineMark) || clipboard->text(QClipboard::Selection) != selected) return;
  clipboard->setText(linesOf(selected), QClipboard::Selection);
}

// Whether the menu's item was connected to the field's slot, by name or by member as the
// version of Qt has it; that connection is undone.
template <typename Member>
bool takeItem(QAction* action, QLineEdit* field, const char* slot, Member member) {
  const bool byName = QObject::disconnect(action, SIGNAL(triggered()), field, slot);
  return QObject::disconnect(action, &QAction::triggered, field, member) || byName;
}

// The menu's Paste is there whenever Ctrl+V would paste: the line edit's own test asks the
// clipboard only for the forms it knows, and an owner that lists no forms offers it none.
void enableOnRead(QAction* paste) {
  platform::readClipboardText(paste, [paste](const platform::ClipboardText& read) {
    paste->setEnabled(read.outOfMemory || !read.text.isEmpty());
  });
}

// Every way a paste or a drop reaches a list field, taken to insertLines, a key that does not
// fit it, and what is copied or cut of it.
bool takeLines(QLineEdit* field, QEvent* event, int longest, const Teller& outOfMemory) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->matches(QKeySequence::Paste)) {
        if (field->isReadOnly()) return false;
        pasteLines(field, longest, outOfMemory);
        return true;
      }
      if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)) {
        return copyLines(field, key->matches(QKeySequence::Cut));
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
      // The line edit's own menu, with its Paste through insertLines and its Copy and Cut
      // through copyLines.
      QMenu* menu = field->createStandardContextMenu();
      if (!menu) return false;
      for (QAction* action : menu->actions()) {
        if (takeItem(action, field, SLOT(copy()), &QLineEdit::copy)) {
          QObject::connect(action, &QAction::triggered, field, [field] { copyLines(field, false); });
        } else if (takeItem(action, field, SLOT(cut()), &QLineEdit::cut)) {
          QObject::connect(action, &QAction::triggered, field, [field] { copyLines(field, true); });
        } else if (takeItem(action, field, SLOT(paste()), &QLineEdit::paste)) {
          QObject::connect(action, &QAction::triggered, field,
                           [field, longest, outOfMemory] { pasteLines(field, longest, outOfMemory); });
          if (!field->isReadOnly()) enableOnRead(action);
        }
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

void keepOneLine(QLineEdit* field, LineBreaks breaks, std::function<void()> outOfMemory) {
  if (!field || field->validator()) return;
  // The field's own limit would cut a paste before its line breaks are gone, counting them: the
  // limit moves into the same rule and applies to what stays.
  const bool list = breaks == LineBreaks::Marked;
  const int longest = list && field->maxLength() == kNoLimit ? kLongestList : field->maxLength();
  field->setMaxLength(list ? 2 * longest + 1 : kNoLimit);
  field->setValidator(new OneLine(longest, breaks, field));
  if (list) {
    hookEvents(field, [field, longest, outOfMemory = std::move(outOfMemory)](QEvent* event) {
      return takeLines(field, event, longest, outOfMemory);
    });
    // After the line edit has set the selection, never inside its own setting of it.
    QObject::connect(
        QGuiApplication::clipboard(), &QClipboard::selectionChanged, field, [field] { selectLines(field); },
        Qt::QueuedConnection);
  }
  // What the field was given before it kept to one line.
  const QString text = field->text();
  if (std::any_of(text.cbegin(), text.cend(), isLineBreak)) field->setText(kept(text, breaks));
}

}  // namespace zol
