#include "formats/plist/plist.h"


#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>

namespace zol {

namespace {

constexpr int kConvertMs = 60000;

// The lines before the entries of a new property-list file.
QStringList newDocumentHeaders() {
  return {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
          QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"),
          QStringLiteral("<plist version=\"1.0\">"), QStringLiteral("<dict>")};
}

bool isBinaryStart(const QByteArray& bytes) { return bytes.startsWith("bplist"); }

// The source bytes into a new file that only the owner can read and write.
bool writePrivateCopy(const QString& source, const QString& copy) {
  QFile in(source);
  QFile out(copy);
  if (!in.open(QIODevice::ReadOnly)) return false;
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return false;
  char buffer[64 * 1024];
  bool ok = true;
  for (;;) {
    const qint64 n = in.read(buffer, sizeof buffer);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (out.write(buffer, n) != n) {
      ok = false;
      break;
    }
  }
  ok = out.flush() && ok;
  out.close();
  if (!ok) out.remove();  // no half copy is left behind
  return ok;
}

QByteArray readPrefix(const QString& path, qint64 size) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

}  // namespace

bool plistConvert(const QString& in, const QString& out, const QString& format) {
  QProcess tool;
  // Absolute paths, so that no file name can be taken for an option.
  tool.start(QStringLiteral("plistutil"), {QStringLiteral("-i"), QFileInfo(in).absoluteFilePath(), QStringLiteral("-o"),
                                           QFileInfo(out).absoluteFilePath(), QStringLiteral("-f"), format});
  if (!tool.waitForStarted(kConvertMs)) return false;
  tool.closeWriteChannel();
  if (!tool.waitForFinished(kConvertMs)) {
    tool.kill();
    tool.waitForFinished(1000);
    return false;
  }
  return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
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
  isBinary = false;
  org.clear();
  copyPath_.clear();
  savePath.clear();
  headers = QStringList{QString()};
  error = false;
  errorMessage.clear();
  root = std::make_shared<plistDict>();
}

void plist::Load(const QString& file, const QString& alternative) {
  startAfresh();
  savePath = file;
  const QString source = QFileInfo::exists(file) ? file : alternative;
  const QFileInfo info(source);
  if (source.isEmpty() || !info.exists()) {
    error = true;
    errorMessage = info.absoluteFilePath() + QStringLiteral(" does not exist");
    headers << newDocumentHeaders();
    root->Load(nullptr, QStringLiteral("root"), false, nullptr, this, false);
    return;
  }

  QString readFrom = source;
  if (info.isFile() && isBinaryStart(readPrefix(source, 6))) {
    isBinary = true;
    const QString copy = info.absolutePath() + u'/' + info.fileName() + QStringLiteral(" temp");
    QFile::remove(copy);
    if (writePrivateCopy(source, copy)) {
      copyPath_ = copy;
      plistConvert(copy, copy, QStringLiteral("xml"));
    }
    org = source;
    savePath = copy;
    readFrom = copy;
  }
  // A folder, or a file that cannot be read, holds no property list.
  QFile in(readFrom);
  if (!QFileInfo(readFrom).isFile() || !in.open(QIODevice::ReadOnly)) {
    error = true;
    errorMessage = QStringLiteral("Not a plist file");
    return;
  }
  plistTextInput stream(in.readAll());
  in.close();
  read(stream);
}

void plist::Load(QIODevice& device) {
  startAfresh();
  QByteArray bytes = device.readAll();
  if (isBinaryStart(bytes)) {
    QTemporaryDir folder;  // readable by the owner only
    const QString copy = folder.filePath(QStringLiteral("plist"));
    QFile out(copy);
    if (folder.isValid() && out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush()) {
      out.close();
      plistConvert(copy, copy, QStringLiteral("xml"));
      QFile in(copy);
      if (in.open(QIODevice::ReadOnly)) bytes = in.readAll();
    }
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
  while (!stream.AtEnd()) {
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
      if (Write(file)) saved = file.commit();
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
