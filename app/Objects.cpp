#include "app/Objects.h"

#include "app/Additions.h"
#include "app/App.h"
#include "app/EngineRun.h"
#include "app/Preferences.h"
#include "platform/Paths.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace zol::Objects {

struct Loaded {
  Loaded() = default;
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  // The sound is the application's child; it goes with the run unless the application went first.
  ~Loaded() { delete swish.data(); }

  QPointer<QSoundEffect> swish;
  QString aboutrtf;
  QImage icon4Links;
  QImage icon4Files;
  QImage icon4Now;
  QImage defaultIcon;
  QByteArray basicHeaders;
};

void EndLoaded::operator()(Loaded* loaded) const { delete loaded; }

namespace {

// What the run has loaded, made with it when there is none; reads with no run take the empty
// values and make none.
Loaded& loaded() {
  EngineRun& run = EngineRun::get();
  if (!run.Pictures) run.Pictures.reset(new Loaded);
  return *run.Pictures;
}
const Loaded* kept() { return EngineRun::exists() ? EngineRun::get().Pictures.get() : nullptr; }

// The sound backend reports nothing for a file that is not audio at all, so the file is
// checked for a wave header before it becomes the sound.
bool isWave(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(12);
  return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

}  // namespace

const QPointer<QSoundEffect> Swish() { return kept() ? kept()->swish : nullptr; }
const QString Aboutrtf() { return kept() ? kept()->aboutrtf : QString(); }
const QImage Icon4Links() { return kept() ? kept()->icon4Links : QImage(); }
const QImage Icon4Files() { return kept() ? kept()->icon4Files : QImage(); }
const QImage Icon4Now() { return kept() ? kept()->icon4Now : QImage(); }
const QImage Default() { return kept() ? kept()->defaultIcon : QImage(); }
const QByteArray BasicHeaders() { return kept() ? kept()->basicHeaders : QByteArray(); }

void SetAboutrtf(const QString& path) { loaded().aboutrtf = path; }
void SetIcon4Links(const QImage& icon) { loaded().icon4Links = icon; }
void SetIcon4Now(const QImage& icon) { loaded().icon4Now = icon; }
void SetDefault(const QImage& icon) { loaded().defaultIcon = icon; }

void Initialize() {
  // Found afresh, not taken from the application object.
  const QString resources = platform::resourcesFolder();
  const QString others = platform::childIgnoringCase(resources, "The Others");
  const QString images = platform::childIgnoringCase(resources, "Images");

  Loaded& run = loaded();
  delete run.swish.data();
  run.swish = nullptr;
  const QString swish = platform::childIgnoringCase(others, "Swish.wav");
  if (QFileInfo(swish).isFile() && isWave(swish)) {
    run.swish = new QSoundEffect(QCoreApplication::instance());
    run.swish->setSource(QUrl::fromLocalFile(QFileInfo(swish).absoluteFilePath()));
  }

  run.aboutrtf = platform::childIgnoringCase(others, "About.rtf");
  run.icon4Files = Additions::OpenPNG(platform::childIgnoringCase(images, "File.png"));
  run.defaultIcon = Additions::OpenPNG(platform::childIgnoringCase(images, "Default Bookmark.png"));
  // A support folder that takes no writes may lack its copy of the link icon.
  const QString linkIcon = platform::childIgnoringCase(App::get().MMSupportFolder, "Bookmark Icon.png");
  run.icon4Links = QFileInfo(linkIcon).isFile() ? Additions::OpenPNG(linkIcon) : run.defaultIcon;
}

bool CanPlaySound() { return !QMediaDevices::defaultAudioOutput().isNull(); }

void BuildTexts() {
  QByteArray& headers = loaded().basicHeaders;
  headers = "Accept: */*" + CRLF();
  headers += "Accept-Language: en" + CRLF();
  if (Preferences::Value("QVSendUserAgentString").toBool()) {
    QByteArray agent = Preferences::Value("QVUserAgentString").toString().toUtf8();
    // Whatever the preference holds, it stays on its own line: a line break in it would end the
    // headers or add some of its own.
    agent.removeIf([](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    headers += "User-Agent: " + agent + CRLF();
  }
}

}  // namespace zol::Objects
