/*
 * Exercises text search, the marked dump, node paths and the copying, moving and renaming of
 * entries. A search leaves its latest hit in the found fields of the document and keeps its
 * progress there, so the order of Find and FindNext calls matters: one starts afresh, the other
 * continues while the text stays the same. The path tests build a small tree with a source, a
 * target and an array, then compare text renderings taken before and after an operation. That
 * shows both that a subtree arrives whole and that a refused operation leaves the tree as it was.
 */
#include "formats/plist/plist.h"
#include "tests/formats/plist/PlistTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace zol {
namespace {

using test::readText;
using test::treeText;

// Places "ab" in a root value, in a nested dictionary as "AB" and in an array, with an integer and
// an empty dictionary along the way. "no" occurs in the value of "skip" and again in "deep".
std::unique_ptr<plist> searchable() {
  return readText(test::plistText("\t<key>first</key>\n\t<string>xaby</string>\n"
                                  "\t<key>skip</key>\n\t<string>nothing</string>\n"
                                  "\t<key>empty</key>\n\t<dict/>\n"
                                  "\t<key>inner</key>\n\t<dict>\n\t\t<key>second</key>\n\t\t<string>AB</string>\n\t</dict>\n"
                                  "\t<key>list</key>\n\t<array>\n\t\t<integer>1</integer>\n\t\t<string>lab</string>\n"
                                  "\t\t<dict>\n\t\t\t<key>deep</key>\n\t\t\t<string>no</string>\n\t\t</dict>\n\t</array>\n"));
}

TEST(PlistSearch, FindAndFindNextReportEachHitOnceInWalkOrder) {
  const auto document = searchable();
  EXPECT_TRUE(document->Find(QStringLiteral("ab")));
  EXPECT_EQ(document->foundKey, QStringLiteral("first"));
  EXPECT_EQ(document->foundValue, QStringLiteral("xaby"));
  EXPECT_EQ(document->foundType, QStringLiteral("string"));
  EXPECT_EQ(document->foundDict, document->root);
  // The hit is the value "AB", so the search ignores case.
  EXPECT_TRUE(document->FindNext(QStringLiteral("ab")));
  EXPECT_EQ(document->foundKey, QStringLiteral("second"));
  EXPECT_EQ(document->foundDict, document->root->child(QStringLiteral("inner")));
  EXPECT_TRUE(document->FindNext(QStringLiteral("ab")));
  // Array entries have no name of their own; the reported key is the index as text.
  EXPECT_EQ(document->foundKey, QStringLiteral("1"));
  EXPECT_EQ(document->foundValue, QStringLiteral("lab"));
  // Running out of hits keeps the previous one in the found fields, unlike a failed Find, which
  // empties them.
  EXPECT_FALSE(document->FindNext(QStringLiteral("ab")));
  EXPECT_EQ(document->foundKey, QStringLiteral("1"));

  // Another text starts over.
  EXPECT_TRUE(document->FindNext(QStringLiteral("no")));
  EXPECT_EQ(document->foundKey, QStringLiteral("skip"));
  EXPECT_TRUE(document->FindNext(QStringLiteral("no")));
  EXPECT_EQ(document->foundKey, QStringLiteral("deep"));

  EXPECT_FALSE(document->Find(QStringLiteral("absent")));
  EXPECT_EQ(document->foundDict, nullptr);
  EXPECT_EQ(document->foundKey, QString());
  // An empty search text finds nothing rather than matching every value.
  EXPECT_FALSE(document->Find(QString()));
  EXPECT_EQ(document->root->child(QStringLiteral("empty"))->count(), 0);
}

TEST(PlistSearch, AKeySearchReportsLeavesOnly) {
  const auto document = searchable();
  // ReadStructure is called directly here, without Find to start it, so the search state is
  // cleared by hand first.
  document->ClearSearch(document->root.get());
  // The hit is the key "1" in the array, holding "lab". The integer whose value is 1 sits under
  // key "0" and does not count.
  EXPECT_TRUE(document->ReadStructure(document->root.get(), QStringLiteral("1"), QStringLiteral("keySearch")));
  EXPECT_EQ(document->foundKey, QStringLiteral("1"));
  EXPECT_EQ(document->foundDict, document->root->child(QStringLiteral("list")));
  // "inner" is a key of the document but names a dictionary, so it gives no hit.
  EXPECT_FALSE(document->ReadStructure(document->root.get(), QStringLiteral("inner"), QStringLiteral("keySearch")));
  // The first value contains "x", yet a mode other than the known ones reports nothing.
  EXPECT_FALSE(document->ReadStructure(document->root.get(), QStringLiteral("x"), QStringLiteral("other")));
}

TEST(PlistSearch, TheDumpShowsTheSearchMarks) {
  const auto document = readText(test::plistText(
      "\t<key>s</key>\n\t<string>a&lt;b&gt;&amp;</string>\n\t<key>d</key>\n\t<dict>\n\t\t<key>t</key>\n\t\t<true/>\n"
      "\t</dict>\n\t<key>e</key>\n\t<dict/>\n"));
  // The failing search walks the whole document. Afterwards the containers it passed are marked
  // nosearch and the leaves search; "made" is added later and still shows search, although it is a
  // dictionary.
  document->Find(QStringLiteral("zzz"));
  document->root->AddChild(QStringLiteral("made"));
  // The mark stands between key and value, lines end in a carriage return, and the markup
  // characters in the text are escaped again.
  const QString expected = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<plist version=\"1.0\">\r<dict>\r"
      "\t<key>s</key>\r\t<search/>\r\t<string>a&lt;b&gt;&amp;</string>\r"
      "\t<key>d</key>\r\t<nosearch/>\r\t<dict>\r\t\t<key>t</key>\r\t\t<search/>\r\t\t<true/>\r\t</dict>\r"
      "\t<key>e</key>\r\t<nosearch/>\r\t<dict/>\r"
      "\t<key>made</key>\r\t<search/>\r\t<dict/>\r"
      "</dict>\r</plist>\r");
  EXPECT_EQ(document->DumpText(), expected);
  document->Dump();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);

  // For a new document the dump leaves out the first of the five headers and writes the other
  // four, then the closing tags. The size check shows that the header list itself is not
  // shortened.
  plist empty;
  empty.Dump();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            empty.headers.mid(1).join(u'\r') + QStringLiteral("\r</dict>\r</plist>\r"));
  EXPECT_EQ(empty.headers.size(), 5);
}

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    // child creates a missing entry as a dictionary, which suits source and target. The list has
    // to be made with AddArray first, since appending is refused on a dictionary.
    source = root.child(QStringLiteral("source"));
    target = root.child(QStringLiteral("target"));
    root.AddArray(QStringLiteral("list"));
    list = root.child(QStringLiteral("list"));
    source->SetString(QStringLiteral("s"), QStringLiteral("text"));
    source->SetInteger(QStringLiteral("i"), 7);
    // The box mixes a boolean, a real, a string, a date and data over nested containers, so moving
    // it covers these types and both container kinds.
    const plistDict::Ref box = source->child(QStringLiteral("box"));
    box->SetBoolean(QStringLiteral("b"), true);
    box->child(QStringLiteral("nested"))->SetDouble(QStringLiteral("r"), 0.5);
    box->AddArray(QStringLiteral("items"));
    box->child(QStringLiteral("items"))->AppendString(QStringLiteral("x"));
    box->child(QStringLiteral("items"))->AppendDate(QDateTime(QDate(2008, 3, 5), QTime(9, 7, 3), Qt::UTC));
    box->child(QStringLiteral("items"))->AppendData(QStringLiteral("AAEC"));
  }

  void expectError(const QString& message) {
    EXPECT_TRUE(document.error);
    EXPECT_EQ(document.errorMessage, message);
  }

  plist document;
  // Refers into document, which must therefore be declared, and so constructed, before it.
  plistDict& root = *document.root;
  plistDict::Ref source;
  plistDict::Ref target;
  plistDict::Ref list;
};

TEST_F(Paths, AbsolutePathNamesTheNodesFromTheRoot) {
  EXPECT_EQ(root.AbsolutePath(), QStringLiteral(":root"));
  const plistDict::Ref nested = source->child(QStringLiteral("box"))->child(QStringLiteral("nested"));
  EXPECT_EQ(nested->AbsolutePath(), QStringLiteral(":root:source:box:nested"));
  EXPECT_EQ(nested->path, QStringLiteral(":root:source:box:nested"));
}

TEST_F(Paths, CopyAndMoveLeaves) {
  source->Copy(QStringLiteral("s"), target.get());
  EXPECT_EQ(target->GetString(QStringLiteral("s")), QStringLiteral("text"));
  EXPECT_TRUE(source->Exists(QStringLiteral("s")));

  // The last argument gives the entry a new key at its destination; the source loses the old one.
  source->Move(QStringLiteral("i"), target.get(), true, QStringLiteral("renamed"));
  EXPECT_EQ(target->GetInteger(QStringLiteral("renamed")), 7);
  EXPECT_FALSE(source->Exists(QStringLiteral("i")));

  // An array as destination ignores the key "s": the value is appended and gets the next index, 1.
  list->AppendString(QStringLiteral("first"));
  source->Move(QStringLiteral("s"), list.get());
  EXPECT_EQ(list->GetString(QStringLiteral("1")), QStringLiteral("text"));
  EXPECT_FALSE(source->Exists(QStringLiteral("s")));
  EXPECT_FALSE(document.error);
}

TEST_F(Paths, MovingAContainerRebuildsItsWholeSubtree) {
  // Rendered before the move, because afterwards the source no longer holds the box to compare
  // with.
  const QString box = treeText(*source->child(QStringLiteral("box")));
  source->Move(QStringLiteral("box"), target.get());
  EXPECT_FALSE(source->Exists(QStringLiteral("box")));
  ASSERT_EQ(target->GetType(QStringLiteral("box")), QStringLiteral("dict"));
  EXPECT_EQ(treeText(*target->child(QStringLiteral("box"))), box);

  list->AppendInteger(1);
  target->Move(QStringLiteral("box"), list.get());
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(treeText(*list->index(1)), box);

  // The source may itself lie in an array and the copied entry may be one. Being a copy, it leaves
  // the original in place.
  list->index(1)->Copy(QStringLiteral("items"), root.child(QStringLiteral("other")).get());
  EXPECT_EQ(treeText(*root.child(QStringLiteral("other"))->child(QStringLiteral("items"))),
            treeText(*list->index(1)->child(QStringLiteral("items"))));
  EXPECT_TRUE(list->index(1)->Exists(QStringLiteral("items")));

  // An empty dictionary has no entries to carry over, and moving it must still succeed without an
  // error.
  source->AddChild(QStringLiteral("hollow"));
  source->Move(QStringLiteral("hollow"), target.get());
  EXPECT_FALSE(document.error);
  EXPECT_EQ(target->child(QStringLiteral("hollow"))->count(), 0);
}

TEST_F(Paths, RenameKeepsTheEntryUnderItsNewKey) {
  source->Rename(QStringLiteral("s"), QStringLiteral("t"));
  EXPECT_EQ(source->GetString(QStringLiteral("t")), QStringLiteral("text"));
  EXPECT_FALSE(source->Exists(QStringLiteral("s")));
  source->Rename(QStringLiteral("box"), QStringLiteral("crate"));
  EXPECT_EQ(source->child(QStringLiteral("crate"))->GetBoolean(QStringLiteral("b")), true);

  const QString before = treeText(*source);
  // "i" is taken, so the rename is refused and both entries keep their keys and values.
  source->Rename(QStringLiteral("t"), QStringLiteral("i"));
  expectError(QStringLiteral("Key i already exists."));
  EXPECT_EQ(treeText(*source), before);

  list->AppendString(QStringLiteral("a"));
  list->AppendString(QStringLiteral("b"));
  // In an array the new key is not used as an index. Entry 0 leaves, "b" moves down to 0, and "a"
  // is appended behind it as 1 instead of 9.
  list->Rename(QStringLiteral("0"), QStringLiteral("9"));
  EXPECT_EQ(treeText(*list), QStringLiteral("0 string = b\n1 string = a\n"));
}

TEST_F(Paths, RefusedMovesChangeNothing) {
  // Rendering from the root also catches an entry created by accident, for example under
  // "missing".
  const QString before = treeText(root);
  source->Move(QStringLiteral("s"), nullptr);
  expectError(QStringLiteral("Destination is nil"));
  source->Move(QStringLiteral("missing"), target.get());
  expectError(QStringLiteral("Source does not exist."));

  // Into itself: onto its own key, or into its own subtree.
  source->Move(QStringLiteral("s"), source.get());
  expectError(QStringLiteral("Cannot move s into itself"));
  source->Copy(QStringLiteral("box"), source.get());
  expectError(QStringLiteral("Cannot move box into itself"));
  // A destination below the moved entry would make the subtree contain itself. It is recognised
  // one level down and, for the source, two levels down in an array.
  const plistDict::Ref nested = source->child(QStringLiteral("box"))->child(QStringLiteral("nested"));
  source->Move(QStringLiteral("box"), nested.get());
  expectError(QStringLiteral("Cannot move box into itself"));
  root.Move(QStringLiteral("source"), source->child(QStringLiteral("box"))->child(QStringLiteral("items")).get());
  expectError(QStringLiteral("Cannot move source into itself"));
  EXPECT_EQ(treeText(root), before);

  // A destination that holds another type under the name keeps its entry, and so does the
  // source.
  target->SetInteger(QStringLiteral("s"), 1);
  // The two clashes are reported differently: a leaf meeting another type gives a type mismatch, a
  // container meeting an existing value gives "Child exists".
  target->SetString(QStringLiteral("box"), QStringLiteral("a value"));
  const QString targetBefore = treeText(*target);
  source->Move(QStringLiteral("s"), target.get());
  expectError(QStringLiteral("Type Mismatch: s is a integer"));
  source->Move(QStringLiteral("box"), target.get());
  expectError(QStringLiteral("Child exists: box already exists"));
  // The source entries must also survive, since a move that removed them before the refusal would
  // lose the data.
  EXPECT_EQ(treeText(*target), targetBefore);
  EXPECT_TRUE(source->Exists(QStringLiteral("s")));
  EXPECT_TRUE(source->Exists(QStringLiteral("box")));
}

}  // namespace
}  // namespace zol
