#pragma once

#include "formats/plist/plist.h"
#include "tests/support/Printers.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zol::test {

// A file of the fixtures folder.
QString plistFixture(const QString& name);

// The tree below node as text, one entry a line: key, type and value (or the child's lines,
// indented). Two trees are the same when their texts are; a test failure shows the lines.
QString treeText(const plistDict& node, int level = 0);

// The import's walk over a bookmarks document: each collection's title, then the
// addresses of its bookmarks, one a line.
QString bookmarkWalk(plist& document);

bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Runs work in a fiber, and the event loop until it has ended: the program reads and writes
// binary lists in one, since plistutil is waited for there.
void inFiber(const std::function<void()>& work);

// Converts with the real plistutil, as the fixtures are made; format "bin" or "xml".
bool runPlistutil(const QString& in, const QString& out, const QString& format);

// A document read from the text of a property list.
std::unique_ptr<plist> readText(const QByteArray& text);

// A property list whose root dict holds body (lines in the converter's layout).
QByteArray plistText(const QByteArray& body);

// The document written to memory, as text.
QString writtenText(plist& document);

// A folder with the bookmarks fixture as XML ("Bookmarks.xml", owner-only) and as the binary
// file plistutil makes of it ("Bookmarks.plist").
class BookmarksFiles : public ::testing::Test {
 protected:
  void SetUp() override;

  QTemporaryDir dir_;
  QString xml_;
  QString binary_;
};

// PATH without plistutil for the life of the object.
class NoPlistutil {
 public:
  NoPlistutil();
  ~NoPlistutil();

 private:
  QByteArray saved_;
};

}  // namespace zol::test
