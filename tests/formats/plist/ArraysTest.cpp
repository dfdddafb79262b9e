/*
 * Checks how arrays in the property-list tree grow, shrink and are walked. Each test starts from a
 * new document whose root dict holds one empty array, "list". An array keeps its items under their
 * positions written as text, so a removal has to rename the later keys and the nodes under them.
 * Refusals are recorded in the document, so the tests read document.error and errorMessage after
 * the call.
 */
#include "formats/plist/plist.h"
#include "tests/formats/plist/PlistTestSupport.h"

#include <gtest/gtest.h>

namespace zol {
namespace {

using test::treeText;

class Arrays : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(document.root->AddArray(QStringLiteral("list")));
    list = document.root->child(QStringLiteral("list"));
  }

  // Reads the order from types, which has an entry for containers as well as for plain values.
  QStringList keys(const plistDict& node) {
    QStringList all;
    for (int i = 0; i < node.count(); ++i) all << node.types.keyAt(i);
    return all;
  }

  plist document;
  plistDict::Ref list;
};

TEST_F(Arrays, AppendersAddTypedItemsAtTheEnd) {
  list->AppendString(QStringLiteral("a"));
  // indexOf is the position of the item added last: 0 after one append, 7 after eight.
  EXPECT_EQ(list->indexOf, 0);
  list->AppendDouble(2.5);
  list->AppendBoolean(false);
  list->AppendInteger(-3);
  list->AppendData(QStringLiteral("AAEC"));
  list->AppendDate(QDateTime(QDate(2007, 3, 5), QTime(9, 4, 3), Qt::UTC));
  list->AppendDict();
  list->AppendArray();
  EXPECT_EQ(list->indexOf, 7);
  EXPECT_EQ(treeText(*list), QStringLiteral("0 string = a\n1 real = 2.5\n2 boolean = false\n3 integer = -3\n"
                                            "4 data = AAEC\n5 date = 2007-03-05T09:04:03Z\n6 dict\n{\n}\n7 array\n[\n]\n"));
  const plistDict::Ref dict = list->index(6);
  ASSERT_TRUE(dict);
  EXPECT_EQ(dict->name, QStringLiteral("6"));
  EXPECT_FALSE(dict->isArray);
  EXPECT_EQ(dict->parent.lock(), list);
  EXPECT_TRUE(list->index(7)->isArray);
  EXPECT_FALSE(document.error);
}

TEST_F(Arrays, OnlyArraysTakeItems) {
  document.root->AppendString(QStringLiteral("x"));
  EXPECT_TRUE(document.error);
  EXPECT_EQ(document.errorMessage, QStringLiteral("root is not an array"));
  // The refused append left nothing behind: "list" is still the only entry.
  EXPECT_EQ(document.root->count(), 1);
  document.root->Remove(0);
  EXPECT_EQ(document.errorMessage, QStringLiteral("root is not an array"));

  EXPECT_FALSE(document.root->AddArray(QStringLiteral("list")));
  EXPECT_EQ(document.errorMessage, QStringLiteral("Array exists: list already exists"));
  EXPECT_EQ(document.root->child(QStringLiteral("list")), list);
}

TEST_F(Arrays, RemovingAnItemRenumbersTheRestInOrder) {
  for (const char* s : {"a", "b", "c"}) list->AppendString(QString::fromLatin1(s));
  list->Remove(1);
  EXPECT_FALSE(document.error);
  EXPECT_EQ(treeText(*list), QStringLiteral("0 string = a\n1 string = c\n"));
  // "c" moved from key 2 to key 1, so its text under the old last key has to go.
  EXPECT_FALSE(list->values.contains(QStringLiteral("2")));

  // Two items are left, at 0 and 1, so 2 is the first position past the end.
  list->Remove(2);
  EXPECT_EQ(document.errorMessage, QStringLiteral("Subscript out of range"));
  list->Remove(-1);
  EXPECT_EQ(document.errorMessage, QStringLiteral("Subscript out of range"));
  EXPECT_EQ(list->count(), 2);

  // The item keys stay in numeric order after items are removed at the front, for the writer
  // and the cursor.
  for (int i = 0; i < 10; ++i) list->AppendInteger(i);
  // The list holds a, c and ten integers, under keys 0 to 11. Taking off the first two leaves each
  // integer under the key of its own value. Ordered as text, "10" would have come before "2".
  list->Remove(0);
  list->Remove(QStringLiteral("0"));
  EXPECT_EQ(keys(*list), QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  EXPECT_EQ(list->GetInteger(QStringLiteral("0")), 0);
  EXPECT_EQ(list->GetInteger(QStringLiteral("9")), 9);
}

TEST_F(Arrays, RemovingADictItemReregistersTheFollowingNodes) {
  for (int i = 0; i < 3; ++i) {
    list->AppendDict();
    list->index(i)->SetInteger(QStringLiteral("n"), i);
  }
  list->AppendString(QStringLiteral("tail"));
  // Holding the node across the removal shows that the same node is renamed, not replaced by a
  // copy.
  const plistDict::Ref second = list->index(1);
  list->Remove(0);
  EXPECT_EQ(list->index(0), second);
  EXPECT_EQ(second->name, QStringLiteral("0"));
  EXPECT_EQ(list->index(1)->GetInteger(QStringLiteral("n")), 2);
  EXPECT_EQ(list->GetString(QStringLiteral("2")), QStringLiteral("tail"));
  EXPECT_FALSE(list->values.contains(QStringLiteral("1"))) << "no stale text under a container item";
  EXPECT_EQ(list->count(), 3);
  // Position 0 of children belongs to no child, so two dicts make a size of 3.
  EXPECT_EQ(list->children.size(), 3);
}

TEST_F(Arrays, RemovingByKeyInADict) {
  plistDict& root = *document.root;
  root.SetString(QStringLiteral("s"), QStringLiteral("v"));
  root.SetString(QStringLiteral("3"), QStringLiteral("a key that reads as a number"));
  root.Remove(QStringLiteral("s"));
  // In a dict "3" is a key and not a position.
  root.Remove(QStringLiteral("3"));
  root.Remove(QStringLiteral("missing"));
  EXPECT_EQ(keys(root), QStringList({"list"}));
  root.Remove(QStringLiteral("list"));
  EXPECT_EQ(root.count(), 0);
  EXPECT_EQ(root.children.size(), 1);
  EXPECT_EQ(list->count(), 0) << "a node still held outlives its removal";
}

TEST_F(Arrays, TheCursorWalksTheEntriesInOrder) {
  plistDict& root = *document.root;
  root.MoveFirst();
  EXPECT_EQ(root.CurrentKey(), QStringLiteral("list"));
  root.SetString(QStringLiteral("b"), QString());
  root.SetString(QStringLiteral("a"), QString());
  QStringList seen;
  for (root.MoveFirst(); !root.eof; root.MoveNext()) seen << root.CurrentKey();
  // The order is that of insertion, not of the alphabet.
  EXPECT_EQ(seen, QStringList({"list", "b", "a"}));
  // Running past the end sets eof and puts the cursor back on the first entry.
  EXPECT_EQ(root.currentIndex, 0);
  root.MoveLast();
  EXPECT_EQ(root.CurrentKey(), QStringLiteral("a"));

  list->MoveFirst();
  EXPECT_EQ(list->CurrentKey(), QString());
  EXPECT_TRUE(list->eof);
  list->MoveLast();
  // On an empty list MoveLast leaves the index at -1, and the CurrentKey call below resets it to
  // 0, so the order of these checks matters.
  EXPECT_EQ(list->currentIndex, -1);
  EXPECT_EQ(list->CurrentKey(), QString());
  EXPECT_TRUE(list->eof);
  EXPECT_EQ(list->currentIndex, 0);
}

}  // namespace
}  // namespace zol
