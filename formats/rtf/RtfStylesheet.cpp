/*
 * Collects the control words of one style sheet entry and replays them through the reader. Parse
 * fills two parallel lists, while s, sbasedon and snext only set fields and are not replayed.
 * Apply pairs the lists by index, so they must stay equally long.
 */
#include "formats/rtf/RtfStylesheet.h"

#include "formats/rtf/RtfModule.h"
#include "formats/rtf/RtfParser.h"

namespace zol {

void RtfStylesheet::Parse(BinaryStream& input) {
  int depth = 1;
  // One parameter variable for the whole entry: a control symbol is recorded with the
  // parameter of the word before it.
  qint32 param = 0;
  QByteArray word;
  for (;;) {
    if (input.EndOfFile()) return;
    const int c = input.Read();
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    } else if (c == '\\') {
      RtfModule::RtfParseCommand(input, word, param);
      if (RtfModule::SameWord(word, "s")) {
        id = param;
      } else if (RtfModule::SameWord(word, "sbasedon")) {
        sbasedon = param;
      } else if (RtfModule::SameWord(word, "snext")) {
        snext = param;
      } else if (word == "*") {
        RtfModule::RtfIgnoreGroup(input);
        // The skipped group's closing brace does not come back to this loop, so it is counted
        // here.
        --depth;
      } else {
        commands.push_back(word);
        parameters.push_back(param);
      }
    } else if (c != ' ' && c != '\r' && c != '\n') {
      // The byte just read already belongs to the label, so it is put back first.
      input.SetPosition(input.Position() - 1);
      label = RtfModule::RtfParseLabel(input);
    }
    if (depth == 0) return;
    RtfModule::Yield();
  }
}

void RtfStylesheet::Apply(RtfParser& reader) const {
  for (size_t i = 0; i < commands.size(); ++i) {
    reader.DoCommand(commands[i], parameters[i]);
    RtfModule::Yield();
  }
}

}  // namespace zol
