#include "app/Objects.h"

#include "app/Additions.h"
#include "app/App.h"
#include "platform/Paths.h"
#include "prefs/Cache.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace zol::Objects {

QPointer<QSoundEffect> Swish;
QString Aboutrtf;
QImage Icon4Links;
QImage Icon4Files;
QImage Icon4Now;
QImage Default;
QByteArray CRLF;
QByteArray CRLF2;
QByteArray BasicHeaders;

namespace {

// The sound backend reports nothing for a file that is not audio at all, so the file is
// checked for a wave header before it becomes the sound.
bool isWave(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(12);
  return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

}  // namespace

void Reset() {
  delete Swish.data();
  Swish = nullptr;
  Aboutrtf.clear();
  Icon4Links = Icon4Files = Icon4Now = Default = QImage();
}

void Initialize() {
  // Found afresh, not taken from the application object.
  const QString resources = platform::resourcesFolder();
  const QString others = platform::childIgnoringCase(resources, "The Others");
  const QString images = platform::childIgnoringCase(resources, "Images");

  delete Swish.data();
  Swish = nullptr;
  const QString swish = platform::childIgnoringCase(others, "Swish.wav");
  if (QFileInfo(swish).isFile() && isWave(swish)) {
    Swish = new QSoundEffect(QCoreApplication::instance());
    Swish->setSource(QUrl::fromLocalFile(QFileInfo(swish).absoluteFilePath()));
  }

  Aboutrtf = platform::childIgnoringCase(others, "About.rtf");
  Icon4Links = Additions::OpenPNG(platform::childIgnoringCase(App::get().MMSupportFolder, "Bookmark Icon.png"));
  Icon4Files = Additions::OpenPNG(platform::childIgnoringCase(images, "File.png"));
  Default = Additions::OpenPNG(platform::childIgnoringCase(images, "Default Bookmark.png"));
}

bool CanPlaySound() { return !QMediaDevices::defaultAudioOutput().isNull(); }

void BuildTexts() {
  CRLF = "\r\n";
  CRLF2 = CRLF + CRLF;
  BasicHeaders = "Accept: */*" + CRLF;
  BasicHeaders += "Accept-Language: en" + CRLF;
  if (Cache::Getprefs("QVSendUserAgentString").toBool()) {
    BasicHeaders += "User-Agent: " + Cache::Getprefs("QVUserAgentString").toString().toUtf8() + CRLF;
  }
}

}  // namespace zol::Objects
