#include "formats/rtf/RtfParser.h"

#include "formats/rtf/RtfModule.h"

#include <QHash>
#include <QIODevice>


namespace zol {

RtfParser::RtfParser() : input(&noInput_) {
  stylesheets.clear();
  state.assign(1, RtfState());
}

void RtfParser::Parse(const QByteArray& bytes, RtfTarget& target) {
  BinaryStream stream(bytes);
  Parse(stream, target);
}

void RtfParser::Parse(QIODevice& device, RtfTarget& target) {
  BinaryStream stream(device);
  Parse(stream, target);
}

bool RtfParser::ParseFile(const QString& path, RtfTarget& target) {
  bool opened = false;
  BinaryStream stream = BinaryStream::FromFile(path, &opened);
  if (opened) Parse(stream, target);
  return opened;
}

void RtfParser::Parse(BinaryStream& stream, RtfTarget& target) {
  input = &stream;
  currenttarget = &target;
  if (progress) progress->setMaximum(100);
  const qint64 step = stream.Length() / 100;
  if (!target.Preprocess()) {
    input = &noInput_;
    return;
  }
  // One parameter variable for the whole document: a control symbol leaves it as the word
  // before it left it.
  qint32 param = 0;
  QByteArray word;
  while (!input->EndOfFile()) {
    const int c = input->Read();
    if (UserCancelled()) break;
    if (step > 0 && input->Position() % step == 0 && progress) progress->setValue(int(input->Position() / step));
    if (c == '{') {
      state.push_back(Current().Clone());
    } else if (c == '}') {
      // A closing brace without its group ends the document.
      if (state.size() <= 1) break;
      state.pop_back();
      currenttarget->SetState(Current().Clone());
    } else if (c == '\\') {
      RtfModule::RtfParseCommand(*input, word, param);
      if (RtfModule::SameWord(word, "bin"))
        RtfModule::SkipBinary(*input, param);
      else
        DoCommand(word, param);
    } else if (c != '\r' && c != '\n' && c != 3) {
      Write(QString(NativeChar(uchar(c))));
    }
    RtfModule::Yield();
  }
  target.Postprocess();
  // The stream belongs to the caller and may go now.
  input = &noInput_;
}

void RtfParser::Write(const QString& text) {
  if (currenttarget) currenttarget->Write(text);
}

void RtfParser::ParseInfo() { RtfModule::RtfIgnoreGroup(*input); }

void RtfParser::ParseStylesheet() {
  int depth = 1;
  for (;;) {
    if (input->EndOfFile()) return;
    const int c = input->Read();
    if (c == '{') {
      RtfStylesheet entry;
      entry.Parse(*input);
      stylesheets.push_back(std::move(entry));
    } else if (c == '}') {
      --depth;
    }
    if (depth == 0) return;
    RtfModule::Yield();
  }
}

void RtfParser::ApplyStyle(qint32 styleId) {
  // The first entry of each number, found once per call rather than once per base.
  QHash<qint32, qsizetype> first;
  for (qsizetype i = 0; i < qsizetype(stylesheets.size()); ++i)
    if (!first.contains(stylesheets[size_t(i)].id)) first.insert(stylesheets[size_t(i)].id, i);
  // The chain from the style down to the root of its bases, walked without recursion: a
  // base that leads back into the chain ends it there, so a cycle is applied once round.
  std::vector<qsizetype> chain;
  std::vector<bool> inChain(stylesheets.size());
  for (qsizetype i = first.value(styleId, -1); i >= 0 && !inChain[size_t(i)];) {
    chain.push_back(i);
    inChain[size_t(i)] = true;
    const RtfStylesheet& entry = stylesheets[size_t(i)];
    if (entry.sbasedon == RtfStylesheet::kNoStyle || entry.sbasedon == entry.id) break;
    i = first.value(entry.sbasedon, -1);
    RtfModule::Yield();
  }
  // Applied from the root; copies, since a replayed word may read another style sheet into
  // the list.
  std::vector<RtfStylesheet> entries;
  entries.reserve(chain.size());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) entries.push_back(stylesheets[size_t(*it)]);
  for (const RtfStylesheet& entry : entries) entry.Apply(*this);
}

void RtfParser::Test() {
  const QString cr(QLatin1Char('\r'));
  if (fonttable) {
    Write(cr + cr + QStringLiteral("Fonttable") + cr);
    for (qint32 i = 1; i <= fonttable->count(); ++i) {
      Write(QString::number(fonttable->id[size_t(i)]) + QLatin1Char(' ') + NativeText(fonttable->family[size_t(i)]) +
            QLatin1Char(' ') + NativeText(fonttable->name[size_t(i)]) + cr);
      RtfModule::Yield();
    }
  }
  if (colortable) {
    Write(cr + cr + QStringLiteral("Colortable") + cr);
    for (qint32 i = 1; i <= colortable->count(); ++i) {
      const QColor color = colortable->getcolor(i);
      Write(RtfModule::Hex2(color.red()) + RtfModule::Hex2(color.green()) + RtfModule::Hex2(color.blue()) + cr);
      RtfModule::Yield();
    }
  }
  Write(cr + cr + QStringLiteral("Stylesheets") + cr);
  for (const RtfStylesheet& entry : std::vector<RtfStylesheet>(stylesheets)) {
    Write(QString::number(entry.id) + QLatin1Char(' ') + NativeText(entry.label) +
          QString::number(qsizetype(entry.commands.size()) - 1) + cr);
    for (const QByteArray& command : entry.commands) Write(NativeText(command) + cr);
    RtfModule::Yield();
  }
  Write(cr + cr + QStringLiteral("Encoding ") + encoding);
}

}  // namespace zol
