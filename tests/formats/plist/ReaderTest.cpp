/*
 * Checks what the reader makes of property lists: from XML files, binary files and bytes in
 * memory, down to files that are no property list at all. The file tests compare a tree or the
 * walk over its bookmarks with fixed text, and look at the path, header and error fields the
 * document keeps. Binary files pass through plistutil into a temporary copy, whose life is tied to
 * the document. The later tests feed short bodies through readText and check single forms of
 * entry, nesting, and the nodes themselves.
 */
#include "formats/plist/plist.h"
#include "tests/formats/plist/PlistTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zol {
namespace {

using test::plistText;
using test::readText;
using test::treeText;

// Titles stand at the margin and addresses are indented. The indented blank line is the folder
// "News & Weather" in the menu: it has no address of its own, and the walk does not go down into
// it, so the bookmark inside is not listed.
const QString kBookmarkWalk = QStringLiteral(
    "History\n"
    "BookmarksBar\n"
    "  http://forums.zolvane.example/\n"
    "  http://search.example/?q=plist&lang=en\n"
    "BookmarksMenu\n"
    "  \n"
    "  http://www.example.com/\n"
    "Empty Folder\n"
    "com.apple.ReadingList\n"
    "  http://read.example/article\n");

class BookmarksFile : public test::BookmarksFiles {
 protected:
  // The name a converted copy would have beside the user's file; the tests check that nothing is
  // there.
  QString copyOf(const QString& file) const { return file + QStringLiteral(" temp"); }
};

TEST_F(BookmarksFile, XmlIsReadIntoTheTreeWithItsCollectionsInFileOrder) {
  plist document(xml_);
  EXPECT_FALSE(document.error) << document.errorMessage.toStdString();
  EXPECT_EQ(test::bookmarkWalk(document), kBookmarkWalk);
  // The first entry of headers is empty, and the four lines of the file up to and including the
  // top "<dict>" follow it.
  EXPECT_EQ(document.headers.size(), 5);
  EXPECT_EQ(document.headers.last(), QStringLiteral("<dict>"));
  EXPECT_EQ(document.savePath, xml_);
  EXPECT_FALSE(document.isBinary);

  plistDict& root = *document.root;
  EXPECT_EQ(root.name, QStringLiteral("root"));
  QStringList keys;
  for (int i = 0; i < root.count(); ++i) keys << root.types.keyAt(i);
  // "Children" comes before "Title" here as it does in the file; a sorted map would lose that.
  EXPECT_EQ(keys, QStringList({"Children", "Title", "WebBookmarkFileVersion", "Sync", "WebBookmarkType",
                               "WebBookmarkUUID"}));
  EXPECT_EQ(root.GetInteger(QStringLiteral("WebBookmarkFileVersion")), 1);
  const plistDict::Ref sync = root.child(QStringLiteral("Sync"));
  EXPECT_EQ(sync->GetDouble(QStringLiteral("ServerVersion")), 2.5);
  EXPECT_FALSE(sync->GetBoolean(QStringLiteral("Enabled")));

  const plistDict::Ref bar = root.child(QStringLiteral("Children"))->index(1);
  ASSERT_TRUE(bar);
  const plistDict::Ref search = bar->child(QStringLiteral("Children"))->index(1);
  ASSERT_TRUE(search);
  // The file holds these signs as entities, and the tree holds them decoded.
  EXPECT_EQ(search->child(QStringLiteral("URIDictionary"))->GetString(QStringLiteral("title")),
            QStringLiteral("Search <beta> & more"));
  EXPECT_EQ(search->parent.lock(), bar->child(QStringLiteral("Children")));

  const plistDict::Ref menu = root.child(QStringLiteral("Children"))->index(2);
  // A folder within the menu is an item like a bookmark, with a "Children" array of its own.
  const plistDict::Ref folder = menu->child(QStringLiteral("Children"))->index(0);
  EXPECT_EQ(folder->GetString(QStringLiteral("Title")), QStringLiteral("News & Weather"));
  EXPECT_EQ(folder->child(QStringLiteral("Children"))->index(0)->child(QStringLiteral("URIDictionary"))->GetString(
                QStringLiteral("title")),
            QStringLiteral("Weather – Zürich"));

  const plistDict::Ref article = root.child(QStringLiteral("Children"))->index(4)->child(QStringLiteral("Children"))->index(0);
  const plistDict::Ref reading = article->child(QStringLiteral("ReadingList"));
  // A line end inside a string belongs to its text.
  EXPECT_EQ(reading->GetString(QStringLiteral("PreviewText")), QStringLiteral("First line\nsecond line"));
  EXPECT_EQ(reading->GetDate(QStringLiteral("DateAdded")).toUTC(),
            QDateTime(QDate(2008, 3, 5), QTime(9, 7, 3), Qt::UTC));
  EXPECT_EQ(article->GetType(QStringLiteral("imageURL")), QStringLiteral("data"));
  // GetData gives the Base64 text, not the bytes. Decoded, the data begins with the signature of a
  // PNG image.
  EXPECT_EQ(QByteArray::fromBase64(article->GetData(QStringLiteral("imageURL")).toLatin1()).left(4),
            QByteArray("\x89PNG"));
}

TEST_F(BookmarksFile, BinaryIsReadThroughAPrivateConvertedCopyRemovedWithTheDocument) {
  test::inFiber([&] {
    // The unnamed document lives until the end of this statement, by which time treeText has made
    // its own string.
    const QString xmlTree = treeText(*plist(xml_).root);
    // Kept outside the block, since the path is needed once the document that owned the copy is
    // gone.
    QString copy;
    {
      plist document(binary_);
      EXPECT_FALSE(document.error) << document.errorMessage.toStdString();
      EXPECT_TRUE(document.isBinary);
      EXPECT_EQ(document.org, binary_);
      copy = document.savePath;
      // In a private folder of the program's temporary folder, never beside the user's file.
      EXPECT_EQ(QFileInfo(copy).fileName(), QFileInfo(binary_).fileName() + QStringLiteral(" temp"));
      EXPECT_TRUE(copy.startsWith(QDir::tempPath() + QStringLiteral("/zoltarnquill-plist-"))) << copy.toStdString();
      EXPECT_FALSE(QFile::exists(copyOf(binary_)));
      EXPECT_EQ(treeText(*document.root), xmlTree);
      EXPECT_EQ(test::bookmarkWalk(document), kBookmarkWalk);

      ASSERT_TRUE(QFile::exists(copy));
      EXPECT_TRUE(test::readFile(copy).startsWith("<?xml"));
      // Qt reports the owner's rights under both the Owner and the User flags, so both are masked
      // out. A bit left over would be a right for group or others, or the right to execute.
      EXPECT_EQ(QFile::permissions(copy) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                QFile::Permissions())
          << "the copy is the owner's alone";

      // A second document on the same file makes a copy of its own.
      plist second(binary_);
      EXPECT_NE(second.savePath, copy);
      EXPECT_EQ(treeText(*second.root), xmlTree);
    }
    // Both documents ended with the block. The copy has to go, and so does the private folder that
    // held it.
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).absolutePath()));
    // Hidden files are listed too, so that a copy under a dot name would be found.
    EXPECT_EQ(
        QDir(QFileInfo(binary_).absolutePath()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("temp")),
        QStringList());
    EXPECT_TRUE(test::readFile(binary_).startsWith("bplist"));
  });
}

TEST_F(BookmarksFile, CleanupRemovesOnlyTheConvertedCopy) {
  test::inFiber([&] {
    plist fromXml(xml_);
    // For an XML file savePath is the user's own file, so a cleanup that removed whatever savePath
    // names would delete it.
    fromXml.Cleanup();
    EXPECT_TRUE(QFile::exists(xml_));

    plist fromBinary(binary_);
    const QString copy = fromBinary.savePath;
    ASSERT_TRUE(QFile::exists(copy));
    fromBinary.Cleanup();
    EXPECT_FALSE(QFile::exists(copy));
    // Cleanup removes the file but leaves the fields as they were, so savePath now names a file
    // that is gone.
    EXPECT_EQ(fromBinary.savePath, copy);
    EXPECT_TRUE(fromBinary.isBinary);
    EXPECT_TRUE(QFile::exists(binary_));
  });
}

TEST_F(BookmarksFile, BinaryFromMemoryIsConvertedWithoutACopyBesideAnything) {
  test::inFiber([&] {
    plist document;
    document.LoadData(test::readFile(binary_));
    EXPECT_FALSE(document.error);
    EXPECT_EQ(test::bookmarkWalk(document), kBookmarkWalk);
    // isBinary stays false although the bytes were binary, so after LoadData it does not tell the
    // format of what was loaded.
    EXPECT_FALSE(document.isBinary);
    EXPECT_FALSE(QFile::exists(copyOf(binary_)));
  });
}

TEST(PlistDocument, AMissingFileGivesANewEmptyDocument) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("nothing.plist"));
  plist document(missing);
  // The error is set, yet the document can be used: it has the header lines of a new file and an
  // empty root tied to it.
  EXPECT_TRUE(document.error);
  EXPECT_EQ(document.errorMessage, QFileInfo(missing).absoluteFilePath() + QStringLiteral(" does not exist"));
  ASSERT_EQ(document.headers.size(), 5);
  EXPECT_EQ(document.headers.at(1), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  EXPECT_EQ(document.headers.at(4), QStringLiteral("<dict>"));
  EXPECT_EQ(document.root->name, QStringLiteral("root"));
  // With this link, errors raised by the nodes reach the document.
  EXPECT_EQ(document.root->rootClass.data(), &document);
  EXPECT_EQ(document.root->count(), 0);
  // The import finds no collection and nothing breaks.
  EXPECT_EQ(test::bookmarkWalk(document), QString());
}

TEST(PlistDocument, AnAlternativeIsReadWhenTheFileIsMissing) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("new.plist"));
  const QString alternative = dir.filePath(QStringLiteral("old.plist"));
  ASSERT_TRUE(test::writeFile(alternative, plistText("\t<key>a</key>\n\t<string>b</string>\n")));
  plist document(missing, alternative);
  EXPECT_FALSE(document.error);
  EXPECT_EQ(document.root->GetString(QStringLiteral("a")), QStringLiteral("b"));
  // savePath stays the first path, even though the entries came from the alternative.
  EXPECT_EQ(document.savePath, missing);

  plist neither(missing, dir.filePath(QStringLiteral("gone.plist")));
  // With both files missing, the message names the alternative, the last one looked for.
  EXPECT_EQ(neither.errorMessage, QFileInfo(dir.filePath(QStringLiteral("gone.plist"))).absoluteFilePath() +
                                      QStringLiteral(" does not exist"));
}

TEST(PlistDocument, FilesWithoutATopDictAreNotPlistFiles) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // The last two cases give their length because they hold NUL bytes, at which a plain C string
  // would end. The "<dict>" in UTF-16 has a NUL after each letter, so no line of it reads as the
  // top dict.
  const Case cases[] = {
      {"empty", ""},
      {"top dict written empty", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict/>\n</plist>\n"},
      {"top array", "<plist version=\"1.0\">\n<array>\n\t<string>a</string>\n</array>\n</plist>\n"},
      {"indented dict", "<plist version=\"1.0\">\n  <dict>\n</dict>\n</plist>\n"},
      {"text", "just some text\nover lines\n"},
      {"binary that plistutil refuses", QByteArray("bplist00\x01\x02\x03garbage", 19)},
      {"utf-16", QByteArray("<\0d\0i\0c\0t\0>\0\n\0", 14)},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name is also the file name, so it must not hold a slash.
    const QString file = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(test::writeFile(file, c.bytes));
    plist document(file);
    EXPECT_TRUE(document.error);
    EXPECT_EQ(document.errorMessage, QStringLiteral("Not a plist file"));
    // Counted before the walk below, which adds an empty "Children" to the root.
    EXPECT_EQ(document.root->count(), 0);
    // Unlike the root for a missing file, this one has no document, so errors of its nodes are not
    // recorded.
    EXPECT_EQ(document.root->rootClass.data(), nullptr);
    EXPECT_EQ(test::bookmarkWalk(document), QString());
  }
}

TEST(PlistDocument, AFolderWhereTheFileShouldBeIsNotAPlistFile) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("Bookmarks.plist"));
  ASSERT_TRUE(QDir().mkdir(folder));
  plist document(folder);
  EXPECT_TRUE(document.error);
  EXPECT_EQ(document.errorMessage, QStringLiteral("Not a plist file"));
  // The one entry is the empty one headers begins with; no line was read from the folder.
  EXPECT_EQ(document.headers.size(), 1);
}

TEST(PlistDocument, ABinaryFileWithoutPlistutilIsNotAPlistFile) {
  QTemporaryDir dir;
  const QString xml = dir.filePath(QStringLiteral("a.xml"));
  const QString binary = dir.filePath(QStringLiteral("a.plist"));
  ASSERT_TRUE(test::writeFile(xml, plistText("\t<key>a</key>\n\t<string>b</string>\n")));
  // The binary file has to be made before NoPlistutil hides the converter.
  ASSERT_TRUE(test::runPlistutil(xml, binary, QStringLiteral("bin")));
  test::NoPlistutil without;
  test::inFiber([&] {
    plist document(binary);
    EXPECT_TRUE(document.error);
    EXPECT_EQ(document.errorMessage, QStringLiteral("Not a plist file"));
    // The flag is set even though the conversion failed, so it does not mean that anything was
    // read.
    EXPECT_TRUE(document.isBinary);
  });
}

TEST(PlistDocument, AFirstLineDictIsTheOnlyHeaderLine) {
  const auto document = readText("<dict>\n\t<key>a</key>\n\t<string>b</string>\n</dict>\n");
  // Even with no line before the dict, the empty first entry is there, so the first line of the
  // file is at position 1.
  EXPECT_EQ(document->headers, QStringList({QString(), QStringLiteral("<dict>")}));
  EXPECT_EQ(document->root->GetString(QStringLiteral("a")), QStringLiteral("b"));
}

TEST(PlistDocument, LoadingAgainStartsAfresh) {
  plist document;
  document.LoadData("nothing\n");
  EXPECT_TRUE(document.error);
  // The second load must clear the error and the header lines of the first, on the same object.
  document.LoadData(plistText("\t<key>a</key>\n\t<true/>\n"));
  EXPECT_FALSE(document.error);
  // The empty first entry and the three lines plistText puts before the body.
  EXPECT_EQ(document.headers.size(), 4);
  EXPECT_TRUE(document.root->GetBoolean(QStringLiteral("a")));
}

// The reader on the converter's layout and on what a hand-written file may hold.
TEST(PlistReader, ReadsEachFormOfEntry) {
  // The body is put between the lines of the top dict, and the tree is what treeText makes of the
  // result.
  struct Case {
    const char* name;
    QByteArray body;
    QString tree;
  };
  // Data split over lines is joined without its tabs and line ends, while a string keeps both.
  // Entities are decoded once, so "&amp;lt;" gives "&lt;" and not "<". A reference that names no
  // character stays as written. A plain value under a repeated key replaces the earlier one.
  const Case cases[] = {
      {"key and value on their own lines", "\t<key>a</key>\n\t<string>b</string>\n", "a string = b\n"},
      {"key and value on one line", "\t<key>a</key><string>b</string>\n", "a string = b\n"},
      {"empty string both ways", "\t<key>a</key>\n\t<string></string>\n\t<key>b</key>\n\t<string/>\n",
       "a string = \nb string = \n"},
      {"booleans", "\t<key>t</key>\n\t<true/>\n\t<key>f</key>\n\t<false/>\n", "t boolean = true\nf boolean = false\n"},
      {"numbers and date", "\t<key>i</key>\n\t<integer>-7</integer>\n\t<key>r</key>\n\t<real>2.5</real>\n"
                           "\t<key>d</key>\n\t<date>2008-03-05T09:07:03Z</date>\n",
       "i integer = -7\nr real = 2.5\nd date = 2008-03-05T09:07:03Z\n"},
      {"data on three lines", "\t<key>d</key>\n\t<data>\n\tAAEC\n\t</data>\n", "d data = AAEC\n"},
      {"data on four lines", "\t<key>d</key>\n\t<data>\n\tAAEC\n\tAwQF\n\t</data>\n", "d data = AAECAwQF\n"},
      {"data on one line", "\t<key>d</key>\n\t<data>AAEC</data>\n", "d data = AAEC\n"},
      {"text over two lines", "\t<key>s</key>\n\t<string>a\nb</string>\n", "s string = a\nb\n"},
      {"text keeps its indentation and last line end", "\t<key>s</key>\n\t<string>a\n\t\tb\n</string>\n",
       "s string = a\n\t\tb\n\n"},
      {"entities", "\t<key>a &amp; b</key>\n\t<string>&lt;&gt;&amp;&quot;&apos;&#233;&#x41;</string>\n",
       "a & b string = <>&\"'\u00e9A\n"},
      {"unknown references stay", "\t<key>s</key>\n\t<string>&bogus; &#xD800; &#0; &amp;lt; &</string>\n",
       "s string = &bogus; &#xD800; &#0; &lt; &\n"},
      {"unknown element", "\t<key>x</key>\n\t<colour>red</colour>\n", "x colour = red\n"},
      {"empty containers", "\t<key>d</key>\n\t<dict/>\n\t<key>a</key>\n\t<array/>\n\t<key>z</key>\n\t<string>z</string>\n",
       "d dict\n{\n}\na array\n[\n]\nz string = z\n"},
      {"array of strings", "\t<key>a</key>\n\t<array>\n\t\t<string>x</string>\n\t\t<string>y</string>\n"
                           "\t\t<string>z</string>\n\t</array>\n",
       "a array\n[\n  0 string = x\n  1 string = y\n  2 string = z\n]\n"},
      {"repeated key", "\t<key>a</key>\n\t<string>1</string>\n\t<key>a</key>\n\t<string>2</string>\n", "a string = 2\n"},
      {"file ends early", "\t<key>a</key>\n\t<dict>\n\t\t<key>b</key>\n\t\t<string>c</string>\n",
       "a dict\n{\n  b string = c\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray text = plistText(c.body);
    // plistText always closes the top dict, so its end is cut off here. Both the top dict and the
    // one inside it are then left open, and what was read still counts.
    if (QByteArray(c.name) == "file ends early") text = text.left(text.indexOf("</dict>\n</plist>"));
    const auto document = readText(text);
    EXPECT_FALSE(document->error);
    EXPECT_EQ(treeText(*document->root), c.tree);
  }
}

TEST(PlistReader, LineEndsOfEveryKindReadAlike) {
  const QByteArray lf = plistText("\t<key>a</key>\n\t<string>x\ny</string>\n\t<key>b</key>\n\t<integer>2</integer>\n");
  QByteArray crlf = lf;
  // The header lines change as well, so finding the top dict is tested with each kind of line end.
  crlf.replace("\n", "\r\n");
  QByteArray cr = lf;
  cr.replace("\n", "\r");
  // The line end inside the string comes out as a line feed, whichever kind the file has.
  const QString expected = QStringLiteral("a string = x\ny\nb integer = 2\n");
  EXPECT_EQ(treeText(*readText(lf)->root), expected);
  EXPECT_EQ(treeText(*readText(crlf)->root), expected);
  EXPECT_EQ(treeText(*readText(cr)->root), expected);
}

TEST(PlistReader, ArraysCountTheirItemsAndFindDictItemsByPosition) {
  const auto document = readText(plistText(
      "\t<key>list</key>\n\t<array>\n\t\t<dict>\n\t\t\t<key>n</key>\n\t\t\t<integer>0</integer>\n\t\t</dict>\n"
      "\t\t<string>between</string>\n\t\t<dict>\n\t\t\t<key>n</key>\n\t\t\t<integer>2</integer>\n\t\t</dict>\n"
      "\t</array>\n"));
  const plistDict::Ref list = document->root->child(QStringLiteral("list"));
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(list->indexOf, 3);  // the line "</array>" counts too
  ASSERT_TRUE(list->index(0));
  EXPECT_EQ(list->index(0)->GetInteger(QStringLiteral("n")), 0);
  EXPECT_EQ(list->index(2)->GetInteger(QStringLiteral("n")), 2);
  // Position 1 holds a string and position 3 is past the end; both give null, so a caller cannot
  // tell them apart by index() alone.
  EXPECT_EQ(list->index(1), nullptr);
  EXPECT_EQ(list->index(3), nullptr);
  EXPECT_EQ(list->index(2)->parent.lock(), list);
  EXPECT_EQ(list->index(2)->name, QStringLiteral("2"));
}

TEST(PlistReader, ARepeatedContainerKeyKeepsBothNodesAndChildFindsTheFirst) {
  const auto document = readText(plistText("\t<key>a</key>\n\t<dict>\n\t\t<key>n</key>\n\t\t<string>first</string>\n"
                                           "\t</dict>\n\t<key>a</key>\n\t<dict>\n\t\t<key>n</key>\n"
                                           "\t\t<string>second</string>\n\t</dict>\n"));
  plistDict& root = *document->root;
  // The entries are kept by key, so "a" counts once, while children has both nodes after its
  // unused position 0.
  EXPECT_EQ(root.count(), 1);
  EXPECT_EQ(root.children.size(), 3);
  EXPECT_EQ(root.child(QStringLiteral("a"))->GetString(QStringLiteral("n")), QStringLiteral("first"));
}

TEST(PlistReader, NestingIsBoundedAndTheRestOfTheFileStillRead) {
  const int depth = 5000;
  QByteArray body = "\t<key>deep</key>\n";
  // Each level is a dict whose only key holds the next level, far deeper than the reader goes.
  for (int i = 0; i < depth; ++i) body += "<dict>\n<key>k</key>\n";
  body += "<string>bottom</string>\n";
  for (int i = 0; i < depth; ++i) body += "</dict>\n";
  body += "\t<key>after</key>\n\t<string>still read</string>\n";
  const auto document = readText(plistText(body));
  plistDict* node = document->root.get();
  int levels = 0;
  // Position 0 is no child, so a size above 1 means there is a level below, at position 1.
  while (node->children.size() > 1) {
    node = node->children.at(1).get();
    ++levels;
  }
  // One node is made past the limit and stays empty; what lies deeper is dropped.
  EXPECT_EQ(levels, plistDict::kMaxDepth + 1);
  EXPECT_EQ(node->count(), 0);
  // The reader has to match the end tags of the levels it skipped. If it lost count, "after" would
  // land in some inner dict or be lost.
  EXPECT_EQ(document->root->GetString(QStringLiteral("after")), QStringLiteral("still read"));
}

TEST(PlistReader, AHugeDataBlockIsRead) {
  const QByteArray block = QByteArray(12 * 1024 * 1024, 'A');
  QByteArray body = "\t<key>d</key>\n\t<data>\n";
  // Lines of 68 characters make 185043 lines, the last with 56. A reader that copied all the text
  // so far for each line would move over a terabyte.
  for (qsizetype at = 0; at < block.size(); at += 68) body += "\t" + block.mid(at, 68) + "\n";
  body += "\t</data>\n\t<key>after</key>\n\t<integer>1</integer>\n";
  const auto document = readText(plistText(body));
  // The length is exact only if no tab or line end of the block got into the value.
  EXPECT_EQ(document->root->values.value(QStringLiteral("d")).size(), block.size());
  EXPECT_EQ(document->root->GetInteger(QStringLiteral("after")), 1);
}

TEST(PlistNode, ChildAddsAnEmptyDictOnceAndAddChildRefusesAnExistingKey) {
  plist document;
  plistDict& root = *document.root;
  const plistDict::Ref x = root.child(QStringLiteral("x"));
  EXPECT_EQ(root.GetType(QStringLiteral("x")), QStringLiteral("dict"));
  EXPECT_EQ(root.count(), 1);
  // The second call gives back the same node, so child() may be called again without adding
  // entries.
  EXPECT_EQ(root.child(QStringLiteral("x")), x);
  EXPECT_EQ(x->parent.lock(), document.root);
  EXPECT_EQ(x->rootClass.data(), &document);

  // AddChild is the strict form: where child() gives back the dict already there, it refuses and
  // records an error.
  root.AddChild(QStringLiteral("x"));
  EXPECT_TRUE(document.error);
  EXPECT_EQ(document.errorMessage, QStringLiteral("Child exists: x already exists"));

  // A value under the name: the node given back is outside the tree, the refusal recorded.
  root.SetString(QStringLiteral("v"), QStringLiteral("text"));
  const plistDict::Ref loose = root.child(QStringLiteral("v"));
  ASSERT_TRUE(loose);
  // The node is never null, but what a caller puts in it does not reach the document.
  EXPECT_EQ(loose->count(), 0);
  EXPECT_EQ(document.errorMessage, QStringLiteral("Child exists: v already exists"));
  EXPECT_EQ(root.GetString(QStringLiteral("v")), QStringLiteral("text"));
}

TEST(PlistNode, StripAllAndCodeToBrackets) {
  // Only tabs at the front are taken off; a space stays, as the next line shows.
  EXPECT_EQ(plistDict::StripAll(QStringLiteral("\t\t<key>")), QStringLiteral("<key>"));
  EXPECT_EQ(plistDict::StripAll(QStringLiteral(" <key>")), QStringLiteral(" <key>"));
  EXPECT_EQ(plistDict::StripAll(QStringLiteral("\t\t\t")), QString());
  EXPECT_EQ(plistDict::StripAll(QString()), QString());
  // "&amp;amp;" loses one level only. The numeric reference lies beyond 16 bits, so it becomes two
  // units in a QString.
  EXPECT_EQ(plistDict::CodeToBrackets(QStringLiteral("&lt;a&gt; &amp;amp; &#x1F600;")),
            QStringLiteral("<a> &amp; \U0001F600"));
}

TEST(PlistNode, ErrorsOfANodeWithoutADocumentGoNowhere) {
  const auto node = std::make_shared<plistDict>();
  node->AddChild(QStringLiteral("a"));
  // The repeated key is refused as in a document, but there is nowhere to record it. The node must
  // bear the missing link and keep its one entry.
  node->AddChild(QStringLiteral("a"));
  EXPECT_EQ(node->count(), 1);
}

}  // namespace
}  // namespace zol
