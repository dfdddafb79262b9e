#include "formats/rtf/RtfEditField.h"
#include "formats/rtf/RtfParser.h"
#include "fuzz/FuzzTarget.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

namespace {

// The styled field needs a GUI application; one for the whole run, offscreen.
void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "rtf_fuzzer";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// Takes whatever the table report writes and keeps nothing.
class Sink : public zol::RtfTarget {
 public:
  void SetState(const zol::RtfState&) override {}
  void Write(const QString& text) override { written += text.size(); }
  bool Preprocess() override { return true; }
  bool Postprocess() override { return true; }
  void Export(zol::RtfTarget&) override {}
  qsizetype written = 0;
};

}  // namespace

// RTF documents read into the styled field: the reader must end without a crash, with the
// field back in its place, and what the field shows must replay into a second field as the
// same text in the same formatting.
ZOL_FUZZ_TARGET(rtf) {
  EnsureApplication();
  static QWidget* window = [] {
    auto* w = new QWidget;
    w->resize(500, 350);
    return w;
  }();
  static auto* field = new zol::RtfEditField(window);
  static auto* second = new zol::RtfEditField(window);
  field->setGeometry(16, 37, 470, 223);

  // No copy: a read past the end lands outside the fuzzer's own buffer, where ASan sees it.
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  zol::RtfParser parser;
  parser.Parse(bytes, *field);
  if (field->y() != 37) std::abort();

  Sink report;
  parser.currenttarget = &report;
  parser.Test();
  if (report.written == 0) std::abort();

  field->Export(*second);
  const QString text = field->Text();
  if (second->Text() != text) std::abort();
  for (int i = 1; i <= text.size(); ++i) {
    field->SetSelStart(i);
    second->SetSelStart(i);
    if (!(field->GetState() == second->GetState())) std::abort();
  }
  return 0;
}
