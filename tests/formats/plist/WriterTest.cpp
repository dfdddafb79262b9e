/*
 * Checks the text a plist writes and what Save does to the file on disk. The first tests stay in
 * memory: they build a tree, write it and compare either the exact text or the tree read back from
 * it. The others save real XML and binary files, load them again and compare trees, headers and
 * permissions. A binary source goes through a copy at savePath, which is converted with plistutil
 * before the original is replaced. Further tests make a stage of saving fail and require the
 * original bytes to be unchanged.
 */
#include "formats/plist/plist.h"
#include "tests/formats/plist/PlistTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace zol {
namespace {

using test::readText;
using test::treeText;
using test::writtenText;

// This head has no DOCTYPE line, unlike the one a new file gets in the last test.
const QString kHead = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n");
const QString kTail = QStringLiteral("</dict>\n</plist>\n");

TEST(PlistWriter, WritesEachEntryInTheConvertersLayout) {
  const auto document = readText(test::plistText(""));
  plistDict& root = *document->root;
  // An empty root is still written as an opening and a closing tag, while an empty dict below it
  // shrinks to a single tag.
  EXPECT_EQ(writtenText(*document), kHead + kTail);

  root.SetString(QStringLiteral("K"), QStringLiteral("a<b>c&d"));
  root.AddArray(QStringLiteral("Items"));
  root.AddChild(QStringLiteral("Empty"));
  root.SetBoolean(QStringLiteral("yes"), true);
  root.SetBoolean(QStringLiteral("no"), false);
  root.SetString(QStringLiteral("a<b"), QStringLiteral("key"));
  // The type name is used as the tag without being checked against a list. Type and text are
  // planted separately, since no setter writes such a type.
  root.types.insert(QStringLiteral("odd"), QStringLiteral("colour"), false);
  root.values.insert(QStringLiteral("odd"), QStringLiteral("red"));
  root.SetDouble(QStringLiteral("r"), 2.5);
  // Asking for a child that does not exist creates it as a dict.
  const plistDict::Ref inner = root.child(QStringLiteral("Inner"));
  inner->SetData(QStringLiteral("d"), QStringLiteral("AAEC"));
  inner->AddArray(QStringLiteral("list"));
  inner->child(QStringLiteral("list"))->AppendInteger(1);
  inner->child(QStringLiteral("list"))->AppendString(QStringLiteral("x"));
  // Entries keep the order in which they were added, and each level adds one tab. Data stands on a
  // line of its own, indented like its tags and not one step deeper. Markup characters are escaped
  // in keys as well as in values.
  EXPECT_EQ(writtenText(*document),
            kHead +
                "\t<key>K</key>\n\t<string>a&lt;b&gt;c&amp;d</string>\n"
                "\t<key>Items</key>\n\t<array/>\n"
                "\t<key>Empty</key>\n\t<dict/>\n"
                "\t<key>yes</key>\n\t<true/>\n"
                "\t<key>no</key>\n\t<false/>\n"
                "\t<key>a&lt;b</key>\n\t<string>key</string>\n"
                "\t<key>odd</key>\n\t<colour>red</colour>\n"
                "\t<key>r</key>\n\t<real>2.5</real>\n"
                "\t<key>Inner</key>\n\t<dict>\n"
                "\t\t<key>d</key>\n\t\t<data>\n\t\tAAEC\n\t\t</data>\n"
                "\t\t<key>list</key>\n\t\t<array>\n\t\t\t<integer>1</integer>\n\t\t\t<string>x</string>\n\t\t</array>\n"
                "\t</dict>\n" +
                kTail);
}

TEST(PlistWriter, WhatIsWrittenReadsBackAsTheSameTree) {
  plist document;
  plistDict& root = *document.root;
  // The text already contains escapes. It must be escaped once more when written and decoded only
  // once when read, or "&amp;" would come back as "&".
  root.SetString(QStringLiteral("markup"), QStringLiteral("<dict></dict> &amp; &lt;"));
  root.SetString(QStringLiteral("lines"), QStringLiteral("one\n\ttwo\r\nthree\n"));
  // The bell character is not allowed in XML 1.0, yet it has to survive the trip.
  root.SetString(QStringLiteral("controls"), QStringLiteral("bell\x07 and tab\t"));
  root.SetString(QStringLiteral("key\nwith <line> & tab\t"), QStringLiteral("v"));
  root.SetString(QStringLiteral("</dict>"), QStringLiteral("a key like an end tag"));
  root.SetData(QStringLiteral("data"), QStringLiteral("\tAA\nEC"));
  root.SetString(QStringLiteral("empty"), QString());
  root.SetDate(QStringLiteral("date"), QDateTime(QDate(2008, 3, 5), QTime(9, 7, 3), Qt::UTC));
  root.AddArray(QStringLiteral("list"));
  const plistDict::Ref list = root.child(QStringLiteral("list"));
  list->AppendString(QStringLiteral("a\nb"));
  list->AppendDict();
  // Positions count from 0, so 1 is the dict appended after the string.
  list->index(1)->SetInteger(QStringLiteral("n"), 3);
  list->AppendArray();
  list->AppendBoolean(true);

  const auto again = readText(writtenText(document).toUtf8());
  EXPECT_FALSE(again->error);
  EXPECT_EQ(treeText(*again->root), treeText(root));
  // Writing the reread tree gives the same text again, so repeated saves do not drift.
  EXPECT_EQ(writtenText(*again), writtenText(document));
}

using SavedFile = test::BookmarksFiles;

TEST_F(SavedFile, AnXmlFileSavedUnchangedReadsBackAsTheSameTree) {
  plist document(xml_);
  // Taken before Save, so that a change Save made to the tree in memory could not hide in the
  // comparison.
  const QString tree = treeText(*document.root);
  const QStringList headers = document.headers;
  document.Save();
  EXPECT_FALSE(document.error);
  plist again(xml_);
  EXPECT_EQ(treeText(*again.root), tree);
  EXPECT_EQ(again.headers, headers);
  // Only the owner may read and write the saved file. Qt reports the rights of the current user
  // beside those of the owner, hence four flags for two rights.
  EXPECT_EQ(QFile::permissions(xml_), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(SavedFile, AChangedDocumentReadsBackAsWritten) {
  {
    // The inner block ends the first document's life before the file is read again.
    plist document(xml_);
    const plistDict::Ref bar = document.root->child(QStringLiteral("Children"))->index(1);
    bar->SetString(QStringLiteral("Title"), QStringLiteral("Bar & <more>"));
    bar->child(QStringLiteral("Children"))->Remove(0);
    document.Save();
    EXPECT_FALSE(document.error);
  }
  plist again(xml_);
  const plistDict::Ref bar = again.root->child(QStringLiteral("Children"))->index(1);
  EXPECT_EQ(bar->GetString(QStringLiteral("Title")), QStringLiteral("Bar & <more>"));
  EXPECT_EQ(bar->child(QStringLiteral("Children"))->count(), 1);
}

TEST_F(SavedFile, ABinarySourceIsSavedBinaryAndReadsBackAsTheSameTree) {
  // A failed ASSERT leaves only the lambda, not the test function. The whole test sits inside it,
  // so nothing runs on after such a failure.
  test::inFiber([&] {
    QString tree;
    // Group reading is added so that the rights differ from the owner-only set seen after the XML
    // save; a binary save must keep them.
    ASSERT_TRUE(QFile::setPermissions(binary_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Read back instead of reusing the set above, because Qt adds the flags of the current user.
    const QFileDevice::Permissions permissions = QFile::permissions(binary_);
    {
      plist document(binary_);
      document.root->child(QStringLiteral("Sync"))->SetBoolean(QStringLiteral("Enabled"), true);
      tree = treeText(*document.root);
      document.Save(true);
      EXPECT_FALSE(document.error) << document.errorMessage.toStdString();
      EXPECT_FALSE(QFile::exists(document.savePath));
      EXPECT_FALSE(QFile::exists(binary_ + QStringLiteral(" temp")));
    }
    // Binary property lists start with this marker, so the file was converted and not just
    // overwritten with XML.
    EXPECT_TRUE(test::readFile(binary_).startsWith("bplist"));
    EXPECT_EQ(QFile::permissions(binary_), permissions);
    plist again(binary_);
    EXPECT_EQ(treeText(*again.root), tree);

    // Saved without clean-up, the copy stays in its private folder until the document goes.
    again.Save(false);
    EXPECT_FALSE(again.error);
    EXPECT_TRUE(QFile::exists(again.savePath));
    EXPECT_FALSE(QFile::exists(binary_ + QStringLiteral(" temp")));
  });
}

TEST_F(SavedFile, AFailedWriteLeavesTheOriginalAsItWas) {
  test::inFiber([&] {
    const QByteArray xmlBefore = test::readFile(xml_);
    const QByteArray binaryBefore = test::readFile(binary_);

    {  // the file has become a folder
      plist document(xml_);
      // A folder at the path makes opening for writing fail for every user, the superuser
      // included.
      ASSERT_TRUE(QFile::rename(xml_, xml_ + QStringLiteral(".moved")));
      ASSERT_TRUE(QDir().mkdir(xml_));
      document.Save();
      EXPECT_TRUE(document.error);
      EXPECT_EQ(document.errorMessage, QStringLiteral("Could not open file for saving"));
      // The file must be back in place here, because the final checks read it and list the folder.
      ASSERT_TRUE(QDir().rmdir(xml_));
      ASSERT_TRUE(QFile::rename(xml_ + QStringLiteral(".moved"), xml_));
    }
    {  // the copy of a binary source cannot be written: nothing is converted or replaced
      plist document(binary_);
      document.root->SetString(QStringLiteral("Title"), QStringLiteral("changed"));
      // Loading the binary file has already made the copy, so it has to go before a folder can
      // take its name.
      ASSERT_TRUE(QFile::remove(document.savePath));
      ASSERT_TRUE(QDir().mkdir(document.savePath));
      document.Save();
      EXPECT_EQ(document.errorMessage, QStringLiteral("Could not open file for saving"));
      EXPECT_EQ(test::readFile(binary_), binaryBefore);
      ASSERT_TRUE(QDir().rmdir(document.savePath));
    }
    {  // plistutil is missing when the binary form is made
      plist document(binary_);
      document.root->SetString(QStringLiteral("Title"), QStringLiteral("changed"));
      // Declared after the document has loaded, so that only the save meets the missing tool.
      test::NoPlistutil without;
      document.Save(true);
      EXPECT_TRUE(document.error);
      EXPECT_EQ(document.errorMessage, QStringLiteral("Could not open file for saving"));
      EXPECT_EQ(test::readFile(binary_), binaryBefore);
    }
    EXPECT_EQ(test::readFile(xml_), xmlBefore);
    // Hidden files are listed too, so a leftover with a leading dot would be noticed.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"Bookmarks.plist", "Bookmarks.xml"}))
        << "no half-made file is left";
  });
}

TEST_F(SavedFile, AnUnwritableFolderLeavesTheFileAsItWas) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
  const QByteArray before = test::readFile(xml_);
  plist document(xml_);
  document.root->SetString(QStringLiteral("Title"), QStringLiteral("changed"));
  const QFileDevice::Permissions folder = QFile::permissions(dir_.path());
  // Reading and entering the folder stay allowed, but no entry can be created or renamed in it.
  ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::ExeOwner));
  document.Save();
  // Restored before the checks, so the temporary folder can be cleaned up whatever they find.
  QFile::setPermissions(dir_.path(), folder);
  EXPECT_EQ(document.errorMessage, QStringLiteral("Could not open file for saving"));
  EXPECT_EQ(test::readFile(xml_), before);
}

TEST(PlistWriterNewFile, AMissingFileIsCreatedByItsFirstSave) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("new.plist"));
  // A path without a file gives a document with an empty root, ready to be filled.
  plist document(file);
  document.root->SetString(QStringLiteral("a"), QStringLiteral("b"));
  document.Save();
  EXPECT_EQ(QString::fromUtf8(test::readFile(file)),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\">\n<dict>\n\t<key>a</key>\n\t<string>b</string>\n</dict>\n</plist>\n"));
  // The converter reads what was written.
  EXPECT_TRUE(test::runPlistutil(file, dir.filePath(QStringLiteral("new.bin")), QStringLiteral("bin")));
}

}  // namespace
}  // namespace zol
