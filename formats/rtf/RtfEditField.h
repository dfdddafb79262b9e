#pragma once

#include "formats/rtf/RtfState.h"
#include "formats/rtf/RtfTarget.h"

#include <QPointer>
#include <QProgressBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>

namespace zol {

// A styled text field that shows what the RTF reader delivers. Text written between two
// states is collected and inserted as one run in the formatting of the first; while a
// document is read the field lies just below its window. It can replay its own content
// into any other target.
//
// The field's interface follows a styled edit field: the insertion point (SelStart, the
// number of characters before it) and the selection style, which is the formatting of the
// character before the insertion point and of the text inserted there next.
class RtfEditField : public QTextEdit, public RtfTarget {
 public:
  explicit RtfEditField(QWidget* parent = nullptr);

  void SetState(const RtfState& state) override;
  void Write(const QString& text) override;
  void Version() const {}
  bool Preprocess() override;
  bool Postprocess() override;
  // Inserts the collected text in the formatting of currentstate, with capitals and small
  // capitals made here.
  void WriteBuffer();
  void Export(RtfTarget& target) override;
  // Whether the formatting at the insertion point differs from the state.
  bool StyleChanged(const RtfState& state);
  // The formatting at the insertion point as a state.
  RtfState GetState();

  void SetProgressBar(QProgressBar* bar) { progress = bar; }
  // The user's cancel request, asked once per exported character; none by default.
  void SetCancelTest(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }

  // The text, each paragraph ended by a carriage return but the last.
  QString Text() const;
  int SelStart() const;
  void SetSelStart(int position);
  // Inserts text at the insertion point in the selection style, and moves past it.
  void SetSelText(const QString& text);
  QString SelTextFont() const;
  int SelTextSize() const;
  void SetSelTextSize(int size);
  QColor SelTextColor() const;
  bool SelBold() const;
  bool SelItalic() const;
  bool SelUnderline() const;
  bool SelOutline() const;
  bool SelShadow() const;
  bool SelExtend() const;
  bool SelCondense() const;
  // 1 left, 2 centred, 3 right: the paragraph of the insertion point.
  int SelAlignment() const;
  void SetSelAlignment(int alignment);

  // The largest text size shown; larger sizes are kept but drawn at this one.
  static constexpr int kMaxShownSize = 1638;

  RtfState currentstate;
  QString buffer;
  int oldtop = 0;
  QPointer<QProgressBar> progress;

 private:
  QTextCursor& Cursor();
  // The stored formatting of the character at a document position.
  QTextCharFormat FormatAt(int position);
  // Sets one selection-style value and what the field draws for it.
  void SetTyping(int property, const QVariant& value);
  bool TypingFlag(int property) const;
  void EndFill();
  bool UserCancelled() const { return cancelled_ && cancelled_(); }

  QTextCursor cursor_;
  // Open from the reader's start to its end: the document is laid out once, not after every run.
  QTextCursor fill_;
  QTextCharFormat typing_;
  std::function<bool()> cancelled_;
};

}  // namespace zol
