/*
 * Builds property-list documents for the tests, from text or from files, and turns their trees
 * back into text that can be compared. The fixture class makes its binary file with the real
 * plistutil, so its tests need that program on PATH, while NoPlistutil takes it away for a time.
 * Failures come back as false or as empty bytes, except in inFiber and SetUp, which assert.
 */
#include "tests/formats/plist/PlistTestSupport.h"

#include "platform/Fiber.h"
#include "tests/support/Spin.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>

namespace zol::test {

QString plistFixture(const QString& name) { return QStringLiteral(ZOL_PLIST_FIXTURES "/") + name; }

QString treeText(const plistDict& node, int level) {
  QString text;
  const QString indent(level * 2, u' ');
  // types gives the entries and their order. A container has no text in values, so its line ends
  // after the type.
  for (int i = 0; i < node.types.count(); ++i) {
    const QString key = node.types.keyAt(i);
    const QString type = node.types.value(key);
    text += indent + key + u' ' + type;
    if (node.values.contains(key)) text += QStringLiteral(" = ") + node.values.value(key);
    text += u'\n';
    // childrenNames and children run in parallel, and position 0 is no child. The loop goes on
    // after a match because a repeated container key leaves several nodes under one name, and each
    // is shown.
    for (qsizetype j = 1; j < node.childrenNames.size(); ++j) {
      if (node.childrenNames.at(j) != key) continue;
      const plistDict& child = *node.children.at(j);
      text += indent + (child.isArray ? QStringLiteral("[\n") : QStringLiteral("{\n"));
      text += treeText(child, level + 1);
      text += indent + (child.isArray ? QStringLiteral("]\n") : QStringLiteral("}\n"));
    }
  }
  return text;
}

QString bookmarkWalk(plist& document) {
  QString text;
  // child() adds an empty dict when the name is missing, so walking an empty document changes it.
  // Count or compare the tree before the walk.
  const plistDict::Ref collections = document.root->child(QStringLiteral("Children"));
  for (int i = 0; i < collections->count(); ++i) {
    const plistDict::Ref collection = collections->index(i);
    // index() gives null for an item that is no container, such as a string.
    if (!collection) continue;
    text += collection->GetString(QStringLiteral("Title")) + u'\n';
    if (!collection->Exists(QStringLiteral("Children"))) continue;
    const plistDict::Ref items = collection->child(QStringLiteral("Children"));
    for (int j = 0; j < items->count(); ++j) {
      if (const plistDict::Ref item = items->index(j))
        text += QStringLiteral("  ") + item->GetString(QStringLiteral("URLString")) + u'\n';
    }
  }
  return text;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty one both give empty bytes.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void inFiber(const std::function<void()>& work) {
  bool ended = false;
  Fiber fiber([&] {
    work();
    ended = true;
  });
  fiber.run();
  // A failed assertion leaves only this helper; the calling test runs on.
  ASSERT_TRUE(spinUntil([&] { return ended; }));
}

bool runPlistutil(const QString& in, const QString& out, const QString& format) {
  QProcess tool;
  tool.start(QStringLiteral("plistutil"), {QStringLiteral("-i"), in, QStringLiteral("-o"), out, QStringLiteral("-f"), format});
  // The wait also fails when the program cannot be started, and the exit code means something only
  // after a normal exit.
  return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0 &&
         QFile::exists(out);
}

std::unique_ptr<plist> readText(const QByteArray& text) {
  auto document = std::make_unique<plist>();
  document->LoadData(text);
  return document;
}

// The top dict stands at the start of its line, since the reader refuses an indented one. The body
// must end with a line end of its own.
QByteArray plistText(const QByteArray& body) {
  return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n") + body +
         QByteArrayLiteral("</dict>\n</plist>\n");
}

QString writtenText(plist& document) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  document.Write(buffer);
  return QString::fromUtf8(buffer.data());
}

void BookmarksFiles::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  xml_ = dir_.filePath(QStringLiteral("Bookmarks.xml"));
  binary_ = dir_.filePath(QStringLiteral("Bookmarks.plist"));
  ASSERT_TRUE(QFile::copy(plistFixture(QStringLiteral("Bookmarks.xml")), xml_));
  // QFile::copy takes over the permissions of the fixture, which may be read-only or open to
  // others.
  ASSERT_TRUE(QFile::setPermissions(xml_, QFile::ReadOwner | QFile::WriteOwner));
  ASSERT_TRUE(runPlistutil(xml_, binary_, QStringLiteral("bin")));
  ASSERT_TRUE(readFile(binary_).startsWith("bplist"));
}

// PATH belongs to the whole process, so convert what a test needs before making this object.
NoPlistutil::NoPlistutil() : saved_(qgetenv("PATH")) { qputenv("PATH", "/nonexistent-folder"); }

NoPlistutil::~NoPlistutil() { qputenv("PATH", saved_); }

}  // namespace zol::test
