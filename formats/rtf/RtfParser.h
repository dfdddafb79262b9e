#pragma once

#include "formats/rtf/BinaryStream.h"
#include "formats/rtf/RtfColor.h"
#include "formats/rtf/RtfFont.h"
#include "formats/rtf/RtfState.h"
#include "formats/rtf/RtfStylesheet.h"
#include "formats/rtf/RtfTarget.h"

#include <QByteArray>
#include <QPointer>
#include <QProgressBar>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace zol {

// Reads one RTF document and drives an output target with its text and character states.
// Malformed input gives different output, never an error. One parser reads one document.
class RtfParser {
 public:
  RtfParser();  // RTFparser

  // Reads the stream to its end (or to a closing brace without its group, or a cancel).
  void Parse(BinaryStream& stream, RtfTarget& target);
  void Parse(const QByteArray& bytes, RtfTarget& target);
  void Parse(QIODevice& device, RtfTarget& target);
  // A document file; false, with the target untouched, when it cannot be opened.
  bool ParseFile(const QString& path, RtfTarget& target);

  void ParseStylesheet();
  void ParseInfo();
  // Gives a control word or symbol its meaning, then hands the target the current state.
  void DoCommand(const QByteArray& word, qint32 parameter);
  // Skips the fallback of a "u" word: count characters after it.
  void SkipFallback(qint32 count);
  // Applies the first style with that number, after its base styles.
  void ApplyStyle(qint32 styleId);
  // Hands text to the target; without one it goes nowhere.
  void Write(const QString& text);
  // Writes a report of the font table, colour table, style sheet and encoding.
  void Test();
  void Version() const {}
  void SetProgressBar(QProgressBar* bar) { progress = bar; }
  // The user's cancel request, asked once per byte; none by default.
  void SetCancelTest(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }

  // The current state, the innermost group's.
  RtfState& Current() { return state.back(); }

  QString encoding = QStringLiteral("ansi");
  // The group stack; its last entry is the current state, the one before it the enclosing
  // group's, and so on.
  std::vector<RtfState> state;
  qint32 rtfversion = 0;
  BinaryStream* input;
  std::vector<RtfStylesheet> stylesheets;
  std::unique_ptr<RtfColor> colortable;
  std::unique_ptr<RtfFont> fonttable;
  qint32 defaultfontid = 0;
  RtfTarget* currenttarget = nullptr;
  QPointer<QProgressBar> progress;

 private:
  bool UserCancelled() const { return cancelled_ && cancelled_(); }

  std::function<bool()> cancelled_;
  // What the table readers see outside a parse: nothing.
  BinaryStream noInput_;
};

}  // namespace zol
