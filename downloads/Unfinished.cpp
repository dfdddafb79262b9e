#include "downloads/Unfinished.h"

#include "app/Records.h"
#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <sys/stat.h>

namespace zol::Unfinished {

const char* const kEnded = "Error CURL42";

namespace {

// A download's file until it is whole: "name.zoltarnquill-xxxxxxxxxx.part".
constexpr char kPartMark[] = ".zoltarnquill-";
constexpr char kPartEnd[] = ".part";

QList<QStringList> load(const QString& path) {
  QList<QStringList> out;
  const std::optional<platform::FileBytes> in = platform::readRegularFile(path, platform::kMaxOwnFile);
  if (!in) return out;
  for (const QByteArray& line : in->bytes.split('\n')) {
    if (line.isEmpty()) continue;
    QStringList entry;
    for (const QByteArray& field : line.split('\t')) entry << QString::fromUtf8(QByteArray::fromPercentEncoding(field));
    out << entry;
  }
  return out;
}

// Only names this list gives out are ever removed from it.
bool ours(const QString& file) {
  const QString name = QFileInfo(file).fileName();
  return name.startsWith("zoltarnquill-") || name.startsWith(".zoltarnquill-") ||
         (name.endsWith(kPartEnd) && name.contains(kPartMark));
}

}  // namespace

// One line an entry, each field percent-encoded, fields separated by tabs.
void List::save() const {
  if (path_.isEmpty()) return;
  if (entries_.isEmpty()) {
    QFile::remove(path_);
    return;
  }
  QByteArray text;
  for (const QStringList& entry : entries_) {
    QList<QByteArray> fields;
    for (const QString& field : entry) fields << field.toUtf8().toPercentEncoding();
    text += fields.join('\t') + '\n';
  }
  // A list that cannot be written whole leaves the one before it as it was.
  if (!platform::replaceFile(path_, text, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    qWarning("Unfinished: the list %s could not be written", qPrintable(path_));
  }
}

void List::removeEntries(const QString& kind, int field, const QString& value) {
  const qsizetype before = entries_.size();
  entries_.removeIf([&](const QStringList& e) { return e.value(0) == kind && e.value(field) == value; });
  if (entries_.size() != before) save();
}

QString Identity(const QString& file) {
  struct stat st {};
  if (::lstat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return QString::number(st.st_dev) + ":" + QString::number(st.st_ino);
}

void List::removeListed(const QList<QStringList>& listed) {
  bool wrote = false;
  for (const QStringList& e : listed) {
    if (e.value(0) == "file" && ours(e.value(1))) {
      QFile::remove(e.value(1));
    } else if (e.value(0) == "download" && e.size() == 5) {
      const QString table = e[1];
      // A download that ended meanwhile has its own end in its record already.
      if (records_.MarkEnded(table, e[2], QString(kEnded))) wrote = true;
      if (!e[3].isEmpty() && Identity(e[4]) == e[3]) QFile::remove(e[4]);
    }
  }
  if (wrote) records_.Commit();
}

void List::endWaiting() {
  if (records_.EndWaitingDownloads(QString(kEnded))) records_.Commit();
}

void List::Recover(const QString& supportFolder) {
  entries_.clear();
  path_ = supportFolder.isEmpty() ? QString() : supportFolder + "/unfinished.data";
  if (path_.isEmpty()) return;
  removeListed(load(path_));
  QFile::remove(path_);
  endWaiting();
}

void List::EndRun() {
  removeListed(entries_);
  entries_.clear();
  endWaiting();
  // While the records' ends wait for room, the list stays for the next start to mark them.
  if (records_.KeepsUnsaved()) return;
  if (!path_.isEmpty()) QFile::remove(path_);
}

QString List::NewPart(const QString& target) {
  const QFileInfo info(target);
  // The name keeps as much of the final name as the file system's 255 bytes leave room for.
  constexpr qsizetype kRoom = 255 - (sizeof kPartMark - 1) - 10 - (sizeof kPartEnd - 1);
  QString stem = info.fileName();
  while (QFile::encodeName(stem).size() > kRoom) stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
  return NewFile(info.absolutePath(), stem + kPartMark, false, kPartEnd);
}

QString List::NewFile(const QString& folder, const QString& prefix, bool privateFile, const QString& suffix) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const QFileDevice::Permissions permissions =
      privateFile ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                  : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther;
  for (int tries = 0; tries < 20; ++tries) {
    QString name = prefix;
    for (int i = 0; i < 10; ++i) name += QChar(letters[QRandomGenerator::system()->bounded(36)]);
    name += suffix;
    const QString path = folder + "/" + name;
    // Listed before it exists: however the program ends, the file is on the list.
    entries_.append({"file", path});
    save();
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions)) return path;
    removeEntries("file", 1, path);
    if (!QFileInfo::exists(path)) break;  // not a name taken: the folder refuses
  }
  return {};
}

void List::Remove(const QString& file) {
  if (file.isEmpty()) return;
  QFile::remove(file);
  Forget(file);
}

void List::Forget(const QString& file) { removeEntries("file", 1, file); }

void List::Started(const QString& table, const QString& handle, const QString& target) {
  entries_.append({"download", table, handle, Identity(target), target});
  save();
}

void List::Ended(const QString& handle) { removeEntries("download", 2, handle); }

}  // namespace zol::Unfinished
