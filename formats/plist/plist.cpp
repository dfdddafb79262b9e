#include "formats/plist/plist.h"

#include "formats/plist/plistBinary.h"
#include "platform/Fiber.h"
#include "platform/Files.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <optional>

#include <sys/resource.h>

namespace zol {

namespace {

// plistutil is given this long, at the most, for one file.
constexpr int kConvertMs = 15000;
// What plistutil may write and take: the XML form of a list that passed the check, with room.
constexpr rlim_t kConvertedBytes = rlim_t(kMaxExpandedPlist) * 2;
constexpr rlim_t kToolMemory = rlim_t(2) * 1024 * 1024 * 1024;
// The lines before the top-level dict of a property list are a handful; a file with many more
// before any dict is none, however long it is.
constexpr int kMaxHeaderLines = 256;

// The lines before the entries of a new property-list file.
QStringList newDocumentHeaders() {
  return {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
          QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"),
          QStringLiteral("<plist version=\"1.0\">"), QStringLiteral("<dict>")};
}

bool isBinaryStart(const QByteArray& bytes) { return bytes.startsWith("bplist"); }

QByteArray readPrefix(const QString& path, qint64 size) {
  const std::optional<platform::FileBytes> read = platform::readRegularFile(path, size);
  return read ? read->bytes : QByteArray();
}

// A private folder of the program's temporary folder for the converted copy: never beside the
// user's file, and gone with everything in it when the folder object goes.
std::unique_ptr<QTemporaryDir> newWorkFolder() {
  auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zoltarnquill-plist-XXXXXX"));
  if (!folder->isValid()) folder.reset();
  return folder;
}

// The XML form of a binary list, made by plistutil in copy, a new file only the owner can read;
// empty when the list is unsound or too large once expanded, or the conversion fails, and then
// no copy is left.
QByteArray convertedCopy(const QByteArray& bytes, const QString& copy) {
  if (copy.isEmpty() || !binaryPlistFits(bytes)) return {};
  {
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
      return {};
    if (out.write(bytes) != bytes.size() || !out.flush()) {
      out.close();
      QFile::remove(copy);
      return {};
    }
  }
  std::optional<platform::FileBytes> xml;
  if (plistConvert(copy, copy, QStringLiteral("xml"))) xml = platform::readRegularFile(copy, qint64(kConvertedBytes));
  if (!xml || !xml->whole || isBinaryStart(xml->bytes)) {
    QFile::remove(copy);
    return {};
  }
  return xml->bytes;
}

}  // namespace

bool plistConvert(const QString& in, const QString& out, const QString& format) {
  // Under an event loop plistutil is waited for in a fiber, so that the windows keep their turns
  // meanwhile: the program reads and writes binary lists in one. On the main stack nothing may
  // wait: the conversion is refused there, and the wait it would need is counted as asked for.
  const bool loop = QCoreApplication::instance() != nullptr;
  if (loop && !Fiber::current()) return Fiber::waitFor([] { return false; }, kConvertMs);
  QProcess tool;
  // Absolute paths, so that no file name can be taken for an option.
  tool.setProgram(QStringLiteral("plistutil"));
  tool.setArguments({QStringLiteral("-i"), QFileInfo(in).absoluteFilePath(), QStringLiteral("-o"),
                     QFileInfo(out).absoluteFilePath(), QStringLiteral("-f"), format});
  // Its output goes nowhere, and what it writes and takes is bounded.
  tool.setStandardInputFile(QProcess::nullDevice());
  tool.setStandardOutputFile(QProcess::nullDevice());
  tool.setStandardErrorFile(QProcess::nullDevice());
  tool.setChildProcessModifier([] {
    const rlimit size{kConvertedBytes, kConvertedBytes};
    const rlimit memory{kToolMemory, kToolMemory};
    ::setrlimit(RLIMIT_FSIZE, &size);
    ::setrlimit(RLIMIT_AS, &memory);
  });
  tool.start();
  const auto ended = [&tool] { return tool.state() == QProcess::NotRunning; };
  // Without an event loop (a tool of its own) the wait blocks.
  const auto waitUpTo = [&](int ms) { return loop ? Fiber::waitFor(ended, ms) : tool.waitForFinished(ms); };
  if (!waitUpTo(kConvertMs) || !ended()) {
    tool.kill();
    waitUpTo(1000);
    return false;
  }
  return tool.error() != QProcess::FailedToStart && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

plist::plist() : root(std::make_shared<plistDict>()) {
  headers << newDocumentHeaders();
  root->Load(nullptr, QStringLiteral("root"), false, nullptr, this, false);
}

plist::plist(const QString& file, const QString& alternative) { Load(file, alternative); }

plist::plist(const QString& file) : plist(file, file) {}

plist::~plist() { Cleanup(); }

// A document loaded anew starts afresh: no earlier copy, header lines or error remain.
void plist::startAfresh() {
  Cleanup();
  workFolder_.reset();
  isBinary = false;
  org.clear();
  copyPath_.clear();
  savePath.clear();
  headers = QStringList{QString()};
  error = false;
  errorMessage.clear();
  root = std::make_shared<plistDict>();
}

void plist::Load(const QString& path, const QString& alternative) {
  startAfresh();
  savePath = path;
  const QString source = QFileInfo::exists(path) ? path : alternative;
  const QFileInfo info(source);
  if (source.isEmpty() || !info.exists()) {
    error = true;
    errorMessage = info.absoluteFilePath() + QStringLiteral(" does not exist");
    headers << newDocumentHeaders();
    root->Load(nullptr, QStringLiteral("root"), false, nullptr, this, false);
    return;
  }

  // Only a regular file of a size a property list can sensibly have is read: a folder, a FIFO
  // or a device holds no property list, and is never waited on.
  const std::optional<platform::FileBytes> file = platform::readRegularFile(source, platform::kMaxBrowserFile);
  QByteArray bytes = file && file->whole ? file->bytes : QByteArray();
  if (isBinaryStart(bytes)) {
    isBinary = true;
    org = source;
    workFolder_ = newWorkFolder();
    savePath = workFolder_ ? workFolder_->filePath(info.fileName() + QStringLiteral(" temp")) : QString();
    bytes = convertedCopy(bytes, savePath);
    if (!bytes.isEmpty()) copyPath_ = savePath;
  }
  if (bytes.isEmpty()) {
    error = true;
    errorMessage = QStringLiteral("Not a plist file");
    return;
  }
  plistTextInput stream(bytes);
  read(stream);
}

void plist::Load(QIODevice& device) {
  startAfresh();
  const qint64 limit = device.isSequential() ? platform::kMaxBrowserFile
                                             : qBound<qint64>(0, device.bytesAvailable(), platform::kMaxBrowserFile);
  QByteArray bytes = device.read(limit);
  if (isBinaryStart(bytes)) {
    const std::unique_ptr<QTemporaryDir> folder = newWorkFolder();
    bytes = folder ? convertedCopy(bytes, folder->filePath(QStringLiteral("plist"))) : QByteArray();
  }
  plistTextInput stream(bytes);
  read(stream);
}

void plist::LoadData(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  Load(buffer);
}

void plist::read(plistTextInput& stream) {
  bool found = false;
  while (!stream.AtEnd() && headers.size() <= kMaxHeaderLines) {
    const QString line = stream.ReadLine();
    headers.append(line);
    plistPause();
    if (line == QLatin1String("<dict>")) {
      found = true;
      break;
    }
  }
  if (found) {
    root->Load(&stream, QStringLiteral("root"), false, nullptr, this, true);
  } else {
    error = true;
    errorMessage = QStringLiteral("Not a plist file");
  }
}

void plist::Cleanup() {
  if (isBinary && !copyPath_.isEmpty()) QFile::remove(copyPath_);
}

bool plist::Write(QIODevice& device) {
  plistTextOutput stream(device);
  for (qsizetype i = 1; i < headers.size(); ++i) {
    stream.WriteLine(headers.at(i));
    plistPause();
  }
  if (root) root->Write(stream, 1);
  stream.WriteLine(QStringLiteral("</dict>"));
  stream.WriteLine(QStringLiteral("</plist>"));
  return stream.ok();
}

void plist::Save() { Save(false); }

void plist::Save(bool cleanUp) {
  bool saved = false;
  if (!savePath.isEmpty()) {
    // The converted copy of a binary source stays readable by the owner only.
    if (isBinary && !QFileInfo::exists(savePath)) {
      QFile fresh(savePath);
      if (fresh.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        copyPath_ = savePath;
      }
    }
    QSaveFile file(savePath);
    if (file.open(QIODevice::WriteOnly)) {
      // A write that failed while the buffer was flushed (a full disk) is seen only here.
      if (Write(file) && file.flush()) saved = file.commit();
      else file.cancelWriting();
    }
  }
  // Nothing is converted or replaced unless the whole document reached its file.
  if (saved && isBinary) saved = saveBinary();
  if (!saved) {
    error = true;
    errorMessage = QStringLiteral("Could not open file for saving");
  }
  if (cleanUp) Cleanup();
}

// Converts the written copy into a new file beside the source, which then takes the
// source's place in one rename; the source is untouched when anything fails.
bool plist::saveBinary() {
  if (org.isEmpty()) return false;
  const QFileInfo source(org);
  QTemporaryFile converted(source.absolutePath() + QStringLiteral("/.") + source.fileName() + QStringLiteral(".XXXXXX"));
  if (!converted.open()) return false;
  converted.close();
  if (!plistConvert(savePath, converted.fileName(), QStringLiteral("bin"))) return false;
  if (!isBinaryStart(readPrefix(converted.fileName(), 6))) return false;
  if (source.exists()) QFile::setPermissions(converted.fileName(), QFile::permissions(org));
  if (std::rename(QFile::encodeName(converted.fileName()).constData(), QFile::encodeName(source.absoluteFilePath()).constData()) != 0)
    return false;
  converted.setAutoRemove(false);
  return true;
}

QString plist::DumpText() {
  QString text;
  for (qsizetype i = 1; i < headers.size(); ++i) text += headers.at(i) + u'\r';
  if (root) text += root->DumpText(1);
  text += QStringLiteral("</dict>\r</plist>\r");
  return text;
}

void plist::Dump() {
  const QString text = DumpText();
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::clipboard()->setText(text);
}

bool plist::Find(const QString& text) {
  foundDict.reset();
  foundKey.clear();
  foundValue.clear();
  foundType.clear();
  ClearSearch(root.get());
  lastSearch = text;
  return ReadStructure(root.get(), text, QStringLiteral("valueSearch"));
}

bool plist::FindNext(const QString& text) {
  if (text.compare(lastSearch, Qt::CaseInsensitive) != 0) {
    ClearSearch(root.get());
    lastSearch = text;
  }
  return ReadStructure(root.get(), text, QStringLiteral("valueSearch"));
}

void plist::ClearSearch(plistDict* node) {
  if (!node) return;
  node->MoveFirst();
  if (node->count() == 0) return;
  while (!node->eof) {
    const QString key = node->CurrentKey();
    if (node->eof) break;
    const QString type = node->GetType(key);
    if (type == QLatin1String("dict") || type == QLatin1String("array")) ClearSearch(node->child(key).get());
    else node->searched.insert(key, false);
    node->MoveNext();
    plistPause();
  }
}

bool plist::ReadStructure(plistDict* node, const QString& text, const QString& mode) {
  if (!node) return false;
  node->MoveFirst();
  if (node->count() == 0) return false;
  const bool valueSearch = mode == QLatin1String("valueSearch");
  const bool keySearch = mode == QLatin1String("keySearch");
  // The search ignores letter case; an empty text is found nowhere.
  const auto contains = [&text](const QString& in) { return !text.isEmpty() && in.contains(text, Qt::CaseInsensitive); };
  while (!node->eof) {
    const QString key = node->CurrentKey();
    if (node->eof) break;
    const QString type = node->GetType(key);
    if (type == QLatin1String("dict") || type == QLatin1String("array")) {
      if (ReadStructure(node->child(key).get(), text, mode)) return true;
    } else {
      const QString value = node->GetValue(key);
      const bool hit = (valueSearch && contains(value)) || (keySearch && contains(key));
      if (hit && !node->searched.value(key, false)) {
        foundDict = node->weak_from_this().lock();
        foundKey = key;
        foundType = type;
        foundValue = value;
        node->searched.insert(key, true);
        return true;
      }
    }
    node->MoveNext();
    plistPause();
  }
  return false;
}

}  // namespace zol
