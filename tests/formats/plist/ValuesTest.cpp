/*
 * Exercises the typed getters and setters of plistDict: what a getter stores for a missing key,
 * when a type clash is recorded, and how numbers and dates become text and return. A node keeps
 * each scalar as text in values and its type name in types, and the tests reach into both to
 * inspect or plant entries. Failures do not throw; they show up in error and errorMessage of the
 * document that owns the node. That state outlives the call that set it, so the order of
 * statements within a test matters.
 */
#include "formats/plist/plist.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

#include <limits>

namespace zol {
namespace {

class TypedValues : public ::testing::Test {
 protected:
  // The message is compared whole and only the latest one is held, so call this before another
  // access replaces or clears it.
  void expectError(const QString& message) {
    EXPECT_TRUE(document.error);
    EXPECT_EQ(document.errorMessage, message);
  }
  void expectNoError() {
    EXPECT_FALSE(document.error) << document.errorMessage.toStdString();
  }

  plist document;
  // Must stay below document: members are initialised in the order they are declared, and this
  // reference binds to the root that document has made.
  plistDict& node = *document.root;
};

TEST_F(TypedValues, GettersOfMissingKeysCreateThemWithTheDefault) {
  EXPECT_EQ(node.GetString(QStringLiteral("s")), QString());
  EXPECT_TRUE(node.Exists(QStringLiteral("s")));
  EXPECT_EQ(node.GetType(QStringLiteral("s")), QStringLiteral("string"));
  EXPECT_EQ(node.count(), 1);

  // The entry made for a missing key has type string, although the getter is the one for data.
  EXPECT_EQ(node.GetData(QStringLiteral("d"), QStringLiteral("AAEC")), QStringLiteral("AAEC"));
  EXPECT_EQ(node.GetType(QStringLiteral("d")), QStringLiteral("string"));

  // With no default given, a missing boolean reads as true and is stored that way.
  EXPECT_TRUE(node.GetBoolean(QStringLiteral("b")));
  EXPECT_EQ(node.GetType(QStringLiteral("b")), QStringLiteral("boolean"));
  EXPECT_EQ(node.values.value(QStringLiteral("b")), QStringLiteral("true"));

  EXPECT_EQ(node.GetInteger(QStringLiteral("i"), -42), -42);
  EXPECT_EQ(node.values.value(QStringLiteral("i")), QStringLiteral("-42"));
  EXPECT_EQ(node.GetReal(QStringLiteral("r"), 0.1), 0.1);
  EXPECT_EQ(node.GetType(QStringLiteral("r")), QStringLiteral("real"));
  expectNoError();
}

TEST_F(TypedValues, MismatchesAreRecordedAndChangeNothing) {
  node.SetInteger(QStringLiteral("n"), 5);
  node.SetString(QStringLiteral("n"), QStringLiteral("five"));
  expectError(QStringLiteral("Type Mismatch: n is a integer"));
  EXPECT_EQ(node.values.value(QStringLiteral("n")), QStringLiteral("5"));

  node.SetString(QStringLiteral("s"), QStringLiteral("true"));
  // The text "true" does not count as a boolean: the getter returns false and records the clash.
  EXPECT_FALSE(node.GetBoolean(QStringLiteral("s")));
  expectError(QStringLiteral("Type Mismatch: s is a string"));

  node.SetDate(QStringLiteral("when"), QDateTime::currentDateTime());
  // A number getter answers -1 for a date, but 0 for a dict, which has a message of its own.
  EXPECT_EQ(node.GetInteger(QStringLiteral("when")), -1);
  expectError(QStringLiteral("Type Mismatch: when is a date"));
  EXPECT_EQ(node.GetDouble(QStringLiteral("when")), -1.0);

  node.AddChild(QStringLiteral("box"));
  EXPECT_EQ(node.GetInteger(QStringLiteral("box")), 0);
  expectError(QStringLiteral("Illegal Type: box is a dict"));
  // GetValue looks for text, and a dict has none, so box is reported as missing although it is
  // there.
  EXPECT_EQ(node.GetValue(QStringLiteral("box")), QString());
  expectError(QStringLiteral("Key box does not exist"));
  EXPECT_FALSE(node.GetDate(QStringLiteral("box")).isValid());

  node.SetReal(QStringLiteral("n"), 2.5);
  expectError(QStringLiteral("Type Mismatch: n is a integer"));
}

TEST_F(TypedValues, ASuccessfulSetterClearsTheErrorAndGetBooleanLeavesIt) {
  node.SetInteger(QStringLiteral("n"), 5);
  // A refused write, made only to leave an error behind for the next successful setter to clear.
  node.SetString(QStringLiteral("n"), QString());
  EXPECT_TRUE(document.error);
  node.SetBoolean(QStringLiteral("b"), false);
  expectNoError();
  node.SetString(QStringLiteral("n"), QString());
  EXPECT_FALSE(node.GetBoolean(QStringLiteral("b")));
  EXPECT_TRUE(document.error) << "a read of an existing boolean leaves the error as it was";

  node.values.insert(QStringLiteral("b"), QStringLiteral("yes"));
  // Clears the error left by the refused write above, so the final check proves that reading "yes"
  // as false records nothing.
  node.SetBoolean(QStringLiteral("other"), true);
  EXPECT_FALSE(node.GetBoolean(QStringLiteral("b")));
  expectNoError();
}

TEST_F(TypedValues, RealsAndDataReplaceAsTheyMay) {
  // SetDouble and SetReal share the type real, so each may overwrite what the other stored.
  node.SetDouble(QStringLiteral("r"), 1.5);
  node.SetReal(QStringLiteral("r"), 2.25);
  EXPECT_EQ(node.GetDouble(QStringLiteral("r")), 2.25);
  node.SetDouble(QStringLiteral("r"), 0.1);
  EXPECT_EQ(node.values.value(QStringLiteral("r")), QStringLiteral("0.1"));
  EXPECT_EQ(node.GetReal(QStringLiteral("r")), 0.1);

  node.SetInteger(QStringLiteral("n"), 1);
  node.SetString(QStringLiteral("n"), QString());  // leaves a recorded mismatch
  node.AddChild(QStringLiteral("box"));
  node.SetData(QStringLiteral("s"), QStringLiteral("AA"));
  // SetData replaces a real, a dict and an existing data entry alike, even while an error is
  // pending.
  for (const char* key : {"r", "box", "s"}) {
    node.SetData(QString::fromLatin1(key), QStringLiteral("AAEC"));
    EXPECT_EQ(node.GetType(QString::fromLatin1(key)), QStringLiteral("data"));
    EXPECT_EQ(node.values.value(QString::fromLatin1(key)), QStringLiteral("AAEC"));
    // The default of true makes a missing flag fail too: the key must be present in searched and
    // hold false.
    EXPECT_FALSE(node.searched.value(QString::fromLatin1(key), true));
  }
}

TEST_F(TypedValues, NumbersAreStoredAsTextAndReadFromTheirLeadingDigits) {
  struct Case {
    double value;
    const char* text;
  };
  // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, and -0.2 gives 0 without a
  // minus sign. The last case leaves 10000000000 stored, which the read after the loop clamps to
  // 2147483647.
  for (const Case& c : {Case{2.5, "3"}, Case{-2.5, "-3"}, Case{0, "0"}, Case{-0.2, "0"}, Case{1e10, "10000000000"}}) {
    node.SetInteger(QStringLiteral("n"), c.value);
    EXPECT_EQ(node.values.value(QStringLiteral("n")), QString::fromLatin1(c.text)) << c.value;
  }
  // Read back within the 32-bit range.
  EXPECT_EQ(node.GetInteger(QStringLiteral("n")), std::numeric_limits<qint32>::max());

  struct Read {
    const char* text;
    qint32 integer;
    double real;
  };
  // Reading cuts towards zero where SetInteger rounds: "2.75" gives 2 and "-2.75" gives -2. An
  // exponent counts for integers as well, so "1e3" is 1000, and text without a leading number
  // gives 0.
  for (const Read& r : {Read{"12abc", 12, 12}, Read{"  -7", -7, -7}, Read{"abc", 0, 0}, Read{"", 0, 0},
                        Read{"2.75", 2, 2.75}, Read{"-2.75", -2, -2.75}, Read{"1e3", 1000, 1000}, Read{"+4", 4, 4},
                        Read{"nan", 0, 0}}) {
    node.values.insert(QStringLiteral("t"), QString::fromLatin1(r.text));
    node.types.insert(QStringLiteral("t"), QStringLiteral("string"), false);
    EXPECT_EQ(node.GetInteger(QStringLiteral("t")), r.integer) << r.text;
    if (QByteArray(r.text) != "nan") {
      EXPECT_EQ(node.GetDouble(QStringLiteral("t")), r.real) << r.text;
    }
  }
}

TEST_F(TypedValues, DatesAreWrittenInUtcAndReadBack) {
  const QDateTime local(QDate(2008, 3, 5), QTime(9, 7, 3));
  node.SetDate(QStringLiteral("d"), local);
  const QDateTime utc = local.toUTC();
  // The expected text is built from the converted time, so the check holds in whatever time zone
  // the test runs. The year is not padded; the other parts have two digits.
  EXPECT_EQ(node.values.value(QStringLiteral("d")),
            QStringLiteral("%1-%2-%3T%4:%5:%6Z")
                .arg(utc.date().year())
                .arg(utc.date().month(), 2, 10, QChar(u'0'))
                .arg(utc.date().day(), 2, 10, QChar(u'0'))
                .arg(utc.time().hour(), 2, 10, QChar(u'0'))
                .arg(utc.time().minute(), 2, 10, QChar(u'0'))
                .arg(utc.time().second(), 2, 10, QChar(u'0')));
  EXPECT_EQ(node.GetDate(QStringLiteral("d")), local);

  // SetData plants the text as it is. A trailing Z means UTC, no suffix means local time, and a
  // date alone means local midnight.
  node.SetData(QStringLiteral("t"), QStringLiteral("2008-03-05T09:07:03Z"));
  EXPECT_EQ(node.GetDate(QStringLiteral("t")), QDateTime(QDate(2008, 3, 5), QTime(9, 7, 3), Qt::UTC));
  node.SetData(QStringLiteral("t"), QStringLiteral("2008-03-05T09:07:03"));
  EXPECT_EQ(node.GetDate(QStringLiteral("t")), local);
  node.SetData(QStringLiteral("t"), QStringLiteral("2008-03-05"));
  EXPECT_EQ(node.GetDate(QStringLiteral("t")), QDateTime(QDate(2008, 3, 5), QTime(0, 0)));
  // Surplus seconds carry over: 23:59:75 becomes 00:00:15 on the next day.
  node.SetData(QStringLiteral("t"), QStringLiteral("2008-03-05T23:59:75Z"));
  EXPECT_EQ(node.GetDate(QStringLiteral("t")), QDateTime(QDate(2008, 3, 6), QTime(0, 0, 15), Qt::UTC));
  expectNoError();

  // A year below 1000 is written with three digits and must still be readable.
  const QDateTime old(QDate(987, 6, 1), QTime(12, 0, 0), Qt::UTC);
  node.SetDate(QStringLiteral("old"), old);
  EXPECT_EQ(node.values.value(QStringLiteral("old")), QStringLiteral("987-06-01T12:00:00Z"));
  EXPECT_EQ(node.GetDate(QStringLiteral("old")), old);

  const QDateTime fallback(QDate(2001, 2, 3), QTime(4, 5, 6));
  EXPECT_EQ(node.GetDate(QStringLiteral("new"), fallback), fallback);
  EXPECT_EQ(node.GetType(QStringLiteral("new")), QStringLiteral("date"));
}

TEST_F(TypedValues, AnUnreadableDateIsRecorded) {
  node.SetString(QStringLiteral("Start"), QStringLiteral("abc"));
  const QDateTime before = QDateTime::currentDateTime();
  const QDateTime date = node.GetDate(QStringLiteral("Start"));
  expectError(QStringLiteral("Could not create date object from Start(abc)"));
  // An unreadable date yields roughly the current time, here with a second of leeway.
  EXPECT_GE(date, before.addSecs(-1));
  // Unlike surplus seconds, a day that the month does not have is refused, not carried into March.
  node.SetString(QStringLiteral("Start"), QStringLiteral("2008-02-30T00:00:00Z"));
  node.GetDate(QStringLiteral("Start"));
  expectError(QStringLiteral("Could not create date object from Start(2008-02-30T00:00:00Z)"));
}

TEST(TypedValuesText, MakeTwo) {
  EXPECT_EQ(plistDict::MakeTwo(0), QStringLiteral("00"));
  EXPECT_EQ(plistDict::MakeTwo(9), QStringLiteral("09"));
  EXPECT_EQ(plistDict::MakeTwo(10), QStringLiteral("10"));
}

TEST(TypedValuesText, ANodeWithoutADocumentBehavesTheSame) {
  const auto node = std::make_shared<plistDict>();
  node->SetInteger(QStringLiteral("n"), 3);
  // The clash has no document to be recorded in; the stored 3 must survive all the same.
  node->SetString(QStringLiteral("n"), QStringLiteral("x"));
  EXPECT_EQ(node->GetInteger(QStringLiteral("n")), 3);
  EXPECT_EQ(node->GetString(QStringLiteral("s"), QStringLiteral("d")), QStringLiteral("d"));
}

}  // namespace
}  // namespace zol
