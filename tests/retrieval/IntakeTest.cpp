#include "app/Addresses.h"
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/Items.h"
#include "app/Logins.h"
#include "app/Prompts.h"
#include "app/RowStore.h"
#include "app/RowView.h"
#include "formats/addresslist/AddressList.h"
#include "platform/Fiber.h"
#include "platform/Files.h"
#include "platform/NetworkStatus.h"
#include "platform/Sanitizer.h"
#include "prefs/Cache.h"
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "tests/retrieval/IntakeFixture.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/EngineProgram.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zol;
using test::selectedRecords;

TEST(Basepath, ReducesAnAddressToItsBase) {
  struct Case {
    const char* url;
    const char* base;
  } cases[] = {
      {"http://host.com", "http://host.com"},
      {"http://host.com/dir/page.html?q=1", "http://host.com/"},
      {"https://a.b.org/x", "https://a.b.org/"},
      {"host.com", "host.com"},
      {"a.com/x", "a.com"},
      {"a.com/dir/page", "a.com/dir/"},
      {"www.example.com", "www.example.com"},
      {"www.example.com/path/more", "www.example.com/"},
      {"www.a.co/x", "www.a.co/"},
      {"www.a.c/x", "www.a.c"},
      {"http://has space.com/", "Bad address"},
      {"http://nodot/", "Bad address"},
      {"localhost", "Bad address"},
  };
  for (const Case& c : cases) EXPECT_EQ(Manager::Basepath(c.url), QString(c.base)) << c.url;
}

TEST(FileNames, DownloadsAreNamedAfterTheirLastPathStep) {
  struct Case {
    const char* url;
    const char* name;
  } cases[] = {
      {"http://h.com/files/file.zip?session=1&x=2", "file.zip"},
      {"http://h.com/files/dir/", "dir"},
      {"http://h.com", "h.com"},
      {"http://h.com/", "h.com"},
      {"nothing-to-split", "nothing-to-split"},
      // The fragment goes as the query goes, and a "/" in it is no path step.
      {"http://h.com/dl/sp ace.bin#frag ment", "sp ace.bin"},
      {"http://h.com/dl/plain.bin#x/y", "plain.bin"},
      {"http://h.com/dl/q.bin#x?y=1", "q.bin"},
      {"http://h.com/dir/#top", "dir"},
      {"http://h.com#top", "h.com"},
  };
  for (const Case& c : cases) EXPECT_EQ(Processor::FileNameOf(c.url), QString(c.name)) << c.url;
}

namespace {

// A file of the test's own in folder; its path.
QString writeIn(const QString& folder, const QString& name, const QByteArray& data) {
  QFile f(folder + "/" + name);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
  return f.fileName();
}

// The binary form of a property list, as plistutil writes it.
QByteArray binaryPlist(const QString& folder, const QByteArray& xml) {
  const QString source = writeIn(folder, "source.xml", xml);
  const QString target = folder + "/binary.plist";
  QProcess tool;
  tool.start("plistutil", {"-i", source, "-o", target, "-f", "bin"});
  EXPECT_TRUE(tool.waitForFinished(30000));
  EXPECT_EQ(tool.exitCode(), 0);
  QFile made(target);
  EXPECT_TRUE(made.open(QIODevice::ReadOnly));
  const QByteArray bytes = made.readAll();
  EXPECT_TRUE(bytes.startsWith("bplist")) << "plistutil made a binary list";
  return bytes;
}

// A batch of the file as the program takes a file opened with it, for the selected category.
Processor* opened(const QString& file) {
  auto* p = new Processor(test::pages());
  p->Dragged = file;
  p->Category = test::view().selectedTable();
  return p;
}

}  // namespace

TEST(Extract, ReadsTheUrlOfEachKindOfFile) {
  test::TempHome home;
  const auto write = [&](const QString& name, const QByteArray& data) { return writeIn(home.path(), name, data); };
  struct Case {
    QString name;
    QByteArray data;
    QString url;
  } cases[] = {
      {"site.url", "[DEFAULT]\r\n[InternetShortcut]\r\nURL=http://a.com/x\r\nIconIndex=0\r\n", "http://a.com/x"},
      {"no-end.URL", "[InternetShortcut]\r\nURL=http://a.com/x", "http://a.com/x"},
      {"page.webloc",
       "<?xml version=\"1.0\"?><plist><dict><key>URL</key><string>http://b.org/?a=1&amp;b=2</string></dict></plist>",
       "http://b.org/?a=1&b=2"},
      {"note.textClipping", "http://c.com", ""},
      {"other.html", "http://d.com", ""},
      {"noextension", "http://e.com", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Processor::Extract(write(c.name, c.data)), c.url) << c.name.toStdString();
  EXPECT_EQ(Processor::Extract(home.path() + "/missing.txt"), QString());
}

// Internet shortcuts as other programs write them: the "URL" key of the "[InternetShortcut]"
// section, whatever the line ends and whatever keys come first.
TEST(Extract, AShortcutGivesTheUrlKeyOfItsSection) {
  test::TempHome home;
  struct Case {
    const char* what;
    QByteArray data;
    QString url;
  } cases[] = {
      {"LF line ends", "[InternetShortcut]\nURL=http://a.com/lf\n", "http://a.com/lf"},
      {"CR line ends", "[InternetShortcut]\rURL=http://a.com/cr\r", "http://a.com/cr"},
      {"keys before it",
       "[InternetShortcut]\r\nIDList=\r\nHotKey=0\r\nIconFile=C:\\x.ico\r\nURL=http://a.com/late\r\nIconIndex=1\r\n",
       "http://a.com/late"},
      {"other sections first",
       "\xEF\xBB\xBF[DEFAULT]\nBASEURL=http://wrong.com/\n\n[InternetShortcut]\nURL=http://a.com/right\n",
       "http://a.com/right"},
      {"letter case and blanks", "[internetshortcut]\n  url = http://a.com/blanks  \n", "http://a.com/blanks"},
      {"the first of two", "[InternetShortcut]\nURL=http://a.com/1\nURL=http://a.com/2\n", "http://a.com/1"},
      {"URL only in another section", "[Other]\nURL=http://wrong.com/\n[InternetShortcut]\nIconIndex=0\n", ""},
      {"a longer key", "[InternetShortcut]\nURLx=http://wrong.com/\nBASEURL=http://wrong.com/\n", ""},
      {"no section", "URL=http://wrong.com/\n", ""},
      {"an empty value", "[InternetShortcut]\nURL=\n", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Processor::Extract(writeIn(home.path(), "link.url", c.data)), c.url) << c.what;
  }
}

// A web location is a property list, XML or binary as other programs write it; its address is
// the "URL" key wherever it stands among the keys.
TEST(Extract, AWebLocationGivesItsUrlKeyInXmlOrBinaryForm) {
  test::TempHome home;
  const auto plistOf = [](const QByteArray& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           entries + "</dict>\n</plist>\n";
  };
  const QByteArray withOthers = plistOf(
      "\t<key>Name</key>\n\t<string>Not the address</string>\n"
      "\t<key>URL</key>\n\t<string>http://b.org/?a=1&amp;b=2</string>\n"
      "\t<key>Other</key>\n\t<string>http://wrong.org/</string>\n");
  const QByteArray withoutUrl = plistOf("\t<key>Name</key>\n\t<string>http://wrong.org/</string>\n");
  const auto binary = [&](const QString& name, const QByteArray& xml) {
    return writeIn(home.path(), name, binaryPlist(home.path(), xml));
  };
  EXPECT_EQ(Processor::Extract(writeIn(home.path(), "xml.webloc", withOthers)), "http://b.org/?a=1&b=2");
  // A binary list is converted by plistutil, which the program waits for in the intake's fiber.
  const auto extractInFiber = [](const QString& path) {
    QString url;
    bool ended = false;
    Fiber fiber([&] {
      url = Processor::Extract(path);
      ended = true;
    });
    fiber.run();
    EXPECT_TRUE(test::spinUntil([&] { return ended; }));
    return url;
  };
  EXPECT_EQ(extractInFiber(binary("binary.webloc", withOthers)), "http://b.org/?a=1&b=2");
  EXPECT_EQ(Processor::Extract(writeIn(home.path(), "lf.webloc", plistOf("\t<key>URL</key>\n\t<string>http://c.org/</string>\n").replace('\n', "\r\n"))),
            "http://c.org/");
  // A property list without the key gives nothing.
  EXPECT_EQ(Processor::Extract(writeIn(home.path(), "none.webloc", withoutUrl)), QString());
  EXPECT_EQ(extractInFiber(binary("none-binary.webloc", withoutUrl)), QString());
  // Anything else keeps to its first string.
  EXPECT_EQ(Processor::Extract(writeIn(home.path(), "loose.webloc", "junk <string>http://d.org/</string> <string>x</string>")),
            "http://d.org/");
  EXPECT_EQ(Processor::Extract(writeIn(home.path(), "broken.webloc", "bplist00 <string>http://e.org/</string>")),
            "http://e.org/");
}

// An address longer than any address can be is refused where it comes in, from every kind of
// file as from pasted text, before it is copied around; one just within the bound is taken.
TEST(Extract, AnAddressLongerThanTheBoundIsRefusedAtIntake) {
  test::TempHome home;
  const auto write = [&](const QString& name, const QByteArray& data) { return writeIn(home.path(), name, data); };
  const QByteArray longest = "http://a.com/" + QByteArray(AddressList::kMaxAddress - 13, 'x');
  const QByteArray tooLong = longest + "x";
  const auto shortcut = [](const QByteArray& url) { return "[InternetShortcut]\r\nURL=" + url + "\r\n"; };
  const auto webloc = [](const QByteArray& url) { return "<plist><dict><string>" + url + "</string></dict></plist>"; };
  EXPECT_EQ(Processor::Extract(write("longest.url", shortcut(longest))), QString::fromLatin1(longest));
  EXPECT_EQ(Processor::Extract(write("long.url", shortcut(tooLong))), QString());
  EXPECT_EQ(Processor::Extract(write("longest.webloc", webloc(longest))), QString::fromLatin1(longest));
  EXPECT_EQ(Processor::Extract(write("long.webloc", webloc(tooLong))), QString());
  // Far past the bound, the file is not even read whole.
  EXPECT_EQ(Processor::Extract(write("huge.url", shortcut(QByteArray(8 * 1024 * 1024, 'x')))), QString());
  EXPECT_EQ(Processor::Extract(write("huge.webloc", webloc(QByteArray(8 * 1024 * 1024, 'x')))), QString());

  const QString text = "http://b.org\n" + QString::fromLatin1(tooLong) + "\r\n" + QString::fromLatin1(longest);
  EXPECT_EQ(AddressList::Split(text), (QStringList{"http://b.org", QString::fromLatin1(longest)}));
}

// A FIFO or a device opened or dropped as an address file gives no address, at once.
TEST(Extract, AFifoOrADeviceGivesNoAddressAndIsNeverWaitedOn) {
  test::TempHome home;
  const QString fifo = home.path() + "/links.txt";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString fifoUrl = home.path() + "/site.url";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifoUrl).constData(), 0600), 0);
  const QString device = home.path() + "/zero.txt";
  ASSERT_TRUE(QFile::link("/dev/zero", device));
  const QString deviceWebloc = home.path() + "/zero.webloc";
  ASSERT_TRUE(QFile::link("/dev/zero", deviceWebloc));
  for (const QString& file : {fifo, fifoUrl, device, deviceWebloc}) {
    // Read unguarded, the FIFO would wait for a writer and the device would never end. Never
    // read, it is not told as a file that holds no address.
    bool noAddress = false;
    EXPECT_EQ(Processor::Extract(file, &noAddress), QString()) << file.toStdString();
    EXPECT_FALSE(noAddress) << file.toStdString();
  }
}

using Intake = test::IntakeIn<test::EngineProgram, test::PromptAnswerer>;

TEST_F(Intake, AManualBatchStoresFinishedRecordsAtOnce) {
  test::setAutoRetrieval(program, false);
  run(paste("http://a.com/page\r\r   b.org  \rhttp://x.com/dir/"));
  EXPECT_EQ(selectedRecords("fTitle, fAddress, fHostname, fProcessed, fCustomIcon"),
            (QStringList{"Untitled|http://a.com/|http://a.com/|1|0", "Untitled|b.org|b.org|1|0",
                         "Untitled|http://x.com/|http://x.com/|1|0"}));
  EXPECT_EQ(rows(), (QStringList{"Untitled|http://a.com/", "Untitled|b.org", "Untitled|http://x.com/"}));
  // No shelf is made, and the handles end in three consecutive positions.
  EXPECT_TRUE(Manager::items().Addresses().isEmpty());
  EXPECT_EQ(Manager::items().Count(), -1);
  const QStringList handles = selectedRecords("fHandle");
  ASSERT_EQ(handles.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(handles[i].endsWith(QString::number(i))) << handles[i].toStdString();
  EXPECT_EQ(handles[0].chopped(1), handles[1].chopped(1));
  // Changes by handle find the record through an index, not a walk through the table.
  auto plan = Dataflow::MaxDB()->select(
      "EXPLAIN QUERY PLAN SELECT rowid FROM " + test::view().selectedTable() + " WHERE fHandle = ?", {handles[0]});
  ASSERT_TRUE(plan.has_value());
  EXPECT_TRUE(plan->field("detail").toString().contains("Table_1_fHandle")) << plan->field("detail").toString().toStdString();
}

TEST_F(Intake, AManualEntryKeepsItsTitle) {
  test::setAutoRetrieval(program, false);
  run(paste("http://typed.org/deep/path", "My title"));
  EXPECT_EQ(selectedRecords("fTitle, fAddress"), QStringList{"My title|http://typed.org/"});
}

// A binary file opened by mistake gives no rows of junk: only its lines that are addresses.
TEST_F(Intake, ABinaryFileGivesOnlyItsAddressLines) {
  test::setAutoRetrieval(program, false);
  // Lines of random bytes, each holding control characters as binary data does.
  QByteArray data;
  quint32 x = 12345;
  for (int line = 0; line < 64; ++line) {
    for (int i = 0; i < 4096; ++i) {
      x = x * 1664525u + 1013904223u;
      const char c = char(x >> 24);
      data += (c == '\r' || c == '\n') ? '\0' : c;
    }
    data += line == 32 ? "\nhttp://kept.org/\n" : "\n";
  }
  const QString file = writeIn(program.home().path(), "random.txt", data);
  auto* p = new Processor(test::pages());
  p->Dragged = file;
  p->Category = test::view().selectedTable();
  run(p);
  EXPECT_EQ(selectedRecords("fAddress"), QStringList{"http://kept.org/"});
}

// A list is read whole however long it is: 4,000 addresses with long paths make some 20 MB.
TEST_F(Intake, AListOfAnyLengthIsReadWhole) {
  test::setAutoRetrieval(program, false);
  constexpr int kAddresses = 4000;
  const QByteArray path = "/a/path/to/" + QByteArray(5000, 'p') + "/page";
  QByteArray data;
  data.reserve(kAddresses * (path.size() + 40));
  for (int i = 0; i < kAddresses; ++i) {
    const QByteArray number = QByteArray::number(i).rightJustified(6, '0');
    data += "http://host" + number + ".example.com" + path + number + ".html\n";
  }
  ASSERT_GT(data.size(), 20 * 1000 * 1000);
  QPointer<Processor> batch(opened(writeIn(program.home().path(), "list.txt", data)));
  batch->Run();
  ASSERT_TRUE(test::spinUntil([&] { return batch.isNull(); })) << "the batch did not end";
  EXPECT_EQ(test::view().Bookmarks->rowCount(), kAddresses);
  auto count = Dataflow::MaxDB()->select("SELECT COUNT(*), MAX(fAddress) FROM " + test::view().selectedTable());
  ASSERT_TRUE(count.has_value());
  EXPECT_EQ(count->idxField(0).toInt(), kAddresses);
  EXPECT_EQ(count->idxField(1).toString(), "http://host003999.example.com/");
  EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(" / ").toStdString();
}

#ifndef ZOL_ADDRESS_SANITIZER
// The process's resident memory, in bytes.
qint64 residentBytes() {
  QFile statm("/proc/self/statm");
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

// What a long batch read and freed goes back to the system once the batch is over, and the
// records are those of any batch: 2,000 long addresses, some 120 MB as the program holds them
// while it reads them, leave it holding little more than their rows.
TEST_F(Intake, WhatALongBatchFreedGoesBackToTheSystem) {
  test::setAutoRetrieval(program, false);
  constexpr int kAddresses = 2000;
  const QString path = "/" + QString(30000, QLatin1Char('p'));
  const qint64 before = residentBytes();
  ASSERT_GT(before, 0);
  Processor* batch = nullptr;
  {
    QStringList urls;
    for (int i = 0; i < kAddresses; ++i) urls << QString("http://host%1.example.com").arg(i) + path;
    batch = paste(urls.join('\n'));
  }
  run(batch);
  const qint64 grown = residentBytes() - before;
  EXPECT_LT(grown, qint64(40) << 20) << "the batch left " << (grown >> 20) << " MB resident";
  auto records =
      Dataflow::MaxDB()->select("SELECT COUNT(*), COUNT(DISTINCT fHandle), MIN(fAddress), MAX(fAddress) FROM " +
                                test::view().selectedTable() + " WHERE fTitle = 'Untitled'");
  ASSERT_TRUE(records.has_value());
  EXPECT_EQ(records->idxField(0).toInt(), kAddresses);
  EXPECT_EQ(records->idxField(1).toInt(), kAddresses);
  EXPECT_EQ(records->idxField(2).toString(), "http://host0.example.com/");
  EXPECT_EQ(records->idxField(3).toString(), "http://host999.example.com/");
  EXPECT_EQ(test::view().Bookmarks->rowCount(), kAddresses);
}
#endif

// Only a line longer than any address is refused, and the user is told which; the lines around
// it are taken.
TEST_F(Intake, ALineLongerThanAnAddressIsRefusedAndTold) {
  test::setAutoRetrieval(program, false);
  const QByteArray tooLong = "http://long.com/" + QByteArray(AddressList::kMaxAddress, 'x');
  const QString once = writeIn(program.home().path(), "list.txt", "http://a.com/x\n" + tooLong + "\nhttp://b.org/y\n");
  run(opened(once));
  EXPECT_EQ(selectedRecords("fAddress"), (QStringList{"http://a.com/", "http://b.org/"}));
  EXPECT_EQ(answers.texts(),
            QStringList{"Line 2 of \"list.txt\" was not taken: it is longer than an address can be (64 KB)."});
  const QString three =
      writeIn(program.home().path(), "three.txt", "c.net\n\n" + tooLong + "\n" + tooLong + "\r\n" + tooLong + "\n");
  run(opened(three));
  EXPECT_EQ(answers.texts().mid(1), QStringList{"3 lines of \"three.txt\" were not taken, the first of them line 3: "
                                                "each is longer than an address can be (64 KB)."});
  EXPECT_EQ(selectedRecords("fAddress").size(), 3);
  // Pasted, typed or dropped text as well.
  run(paste("http://d.org/\n" + QString::fromLatin1(tooLong)));
  run(paste(QString::fromLatin1(tooLong) + "\r\n" + QString::fromLatin1(tooLong) + "\rhttp://e.org/"));
  EXPECT_EQ(answers.texts().mid(2),
            (QStringList{"A line was not taken: it is longer than an address can be (64 KB).",
                         "2 lines were not taken: each is longer than an address can be (64 KB)."}));
  EXPECT_EQ(selectedRecords("fAddress").size(), 5);
}

// A list saved as UTF-16 or as UTF-8 with its byte-order mark is read as the text it is.
TEST_F(Intake, AListIsReadInTheEncodingItsByteOrderMarkNames) {
  test::setAutoRetrieval(program, false);
  const QString text = QString::fromUtf8("http://one.com/a\r\nhttp://t\xc3\xa9l\xc3\xa9.fr/b\r\n");
  struct Case {
    const char* name;
    QStringConverter::Encoding encoding;
  } cases[] = {{"utf16le.txt", QStringConverter::Utf16LE},
               {"utf16be.txt", QStringConverter::Utf16BE},
               {"utf8.txt", QStringConverter::Utf8}};
  for (const Case& c : cases) {
    QStringEncoder encoder(c.encoding, QStringConverter::Flag::WriteBom);
    const QByteArray bytes = encoder.encode(text);
    run(opened(writeIn(program.home().path(), c.name, bytes)));
    EXPECT_EQ(selectedRecords("fAddress"),
              (QStringList{"http://one.com/", QString::fromUtf8("http://t\xc3\xa9l\xc3\xa9.fr/")}))
        << c.name;
    ASSERT_TRUE(Dataflow::MaxDB()->execute("DELETE FROM " + test::view().selectedTable()));
  }
}

// Random bytes opened as a list give no row at all: no line of junk is taken for a host name.
TEST_F(Intake, RandomBytesOpenedAsAListGiveNoRow) {
  test::setAutoRetrieval(program, false);
  QRandomGenerator random(56005);
  QByteArray data(10 * 1024 * 1024, Qt::Uninitialized);
  random.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
  run(opened(writeIn(program.home().path(), "random.txt", data)));
  EXPECT_EQ(test::view().Bookmarks->rowCount(), 0);
  EXPECT_TRUE(selectedRecords("fAddress").isEmpty());
}

// A log-in whose "@", ":" or "/" is not escaped makes the address malformed: it is refused with
// the message for such an address and nothing of it is kept, where the escaped form goes in
// with its log-in taken out whole.
TEST_F(Intake, AnAddressWithAnUnescapedLogInIsRefusedWhole) {
  holdAdmission();  // the queue itself is under test
  ASSERT_TRUE(Dataflow::AddTable("Files", "Downloads"));
  test::showView(program, "Downloads");
  const QString refused = "A URL you entered has caused an error, you do not have to quit.";
  struct Case {
    const char* address;
    const char* stored;  // "" when refused
    const char* password;
  } cases[] = {
      {"http://u:p@ss:w/rd#2@127.0.0.1:1/f.bin", "", ""},
      {"http://u:p@ss@127.0.0.1:1/f.bin", "", ""},
      {"http://u:p:ss@127.0.0.1:1/f.bin", "", ""},
      {"http://u:pa/ss@127.0.0.1:1/f.bin", "", ""},
      {"http://u:p?ss@127.0.0.1:1/f.bin", "", ""},
      {"http://u:p%40ss%3Aw%2Frd%232@127.0.0.1:1/f.bin", "http://127.0.0.1:1/f.bin", "p@ss:w/rd#2"},
      {"http://u:pw@[::1]:1/f.bin", "http://[::1]:1/f.bin", "pw"},
      {"http://127.0.0.1:1/@name/f.bin", "http://127.0.0.1:1/@name/f.bin", nullptr},
  };
  for (const Case& c : cases) {
    const qsizetype told = answers.count();
    const int shelf = Manager::items().Count() + 1;
    run(paste(QString::fromLatin1(c.address)));
    const QStringList stored = selectedRecords("fAddress");
    if (*c.stored == '\0') {
      EXPECT_TRUE(stored.isEmpty()) << c.address << " -> " << stored.join(" ").toStdString();
      EXPECT_EQ(answers.texts().mid(told), QStringList{refused}) << c.address;
      EXPECT_EQ(Manager::items().Count(), shelf - 1) << c.address;
    } else {
      EXPECT_EQ(stored, QStringList{c.stored}) << c.address;
      EXPECT_EQ(answers.count(), told) << c.address;
      const auto login = Downloads::ClaimLogin(shelf, c.stored);
      EXPECT_EQ(login ? login->password : QString(), c.password ? QString::fromLatin1(c.password) : QString())
          << c.address;
    }
    for (const QString& address : stored) EXPECT_FALSE(address.contains("ss")) << c.address;
    ASSERT_TRUE(Dataflow::MaxDB()->execute("DELETE FROM " + test::view().selectedTable()));
  }
  // Among other addresses, only the malformed one is refused, with one message.
  const qsizetype told = answers.count();
  run(paste("http://127.0.0.1:1/a.bin\nhttp://u:p@ss@127.0.0.1:1/b.bin\nhttp://127.0.0.1:1/c.bin"));
  EXPECT_EQ(selectedRecords("fAddress"), (QStringList{"http://127.0.0.1:1/a.bin", "http://127.0.0.1:1/c.bin"}));
  EXPECT_EQ(answers.texts().mid(told), QStringList{refused});
}

#ifndef ZOL_ADDRESS_SANITIZER
constexpr char kMemoryChild[] = "ZOL_INTAKE_MEMORY_CHILD";

// A batch that runs out of memory stops where it is: what it stored stays whole, with its rows,
// and the user is told, as when the disk is full. The memory runs out under a limit on the
// address space that leaves room for the list, not for all its records; the test runs in a
// process of its own, whose heap holds nothing that earlier tests freed.
TEST(IntakeMemory, ABatchThatRunsOutOfMemoryStopsWithWhatItStored) {
  EXPECT_TRUE(
      test::passesAlone(kMemoryChild, "Intake.ABatchThatRunsOutOfMemoryStopsWithWhatItStored", 4 * test::kHangMs));
}

TEST_F(Intake, ABatchThatRunsOutOfMemoryStopsWithWhatItStored) {
  if (!std::getenv(kMemoryChild)) GTEST_SKIP() << "runs under the test above, in a process of its own";
  test::setAutoRetrieval(program, false);
  constexpr int kAddresses = 400000;
  QByteArray data;
  for (int i = 0; i < kAddresses; ++i) data += "http://host" + QByteArray::number(i) + ".example.com/page\n";
  const QString file = writeIn(program.home().path(), "list.txt", data);
  data = QByteArray();
  auto* batch = opened(file);
  {
    const test::AddressSpaceLimit limit(rlim_t(160) << 20);
    ASSERT_TRUE(limit.set());
    run(batch);
  }
  const QStringList told = answers.texts().filter("Out of memory");
  ASSERT_EQ(told.size(), 1) << answers.texts().join(" / ").toStdString();
  const QRegularExpressionMatch counts =
      QRegularExpression(
          "^Out of memory: (\\d+) of the batch's (\\d+) addresses were stored, the others were not taken in.")
          .match(told.first());
  ASSERT_TRUE(counts.hasMatch()) << told.first().toStdString();
  const int stored = counts.captured(1).toInt();
  EXPECT_EQ(counts.captured(2).toInt(), kAddresses);
  EXPECT_LT(stored, kAddresses);
  auto records =
      Dataflow::MaxDB()->select("SELECT COUNT(*), COUNT(DISTINCT fHandle) FROM " + test::view().selectedTable() +
                                " WHERE fAddress LIKE 'http://host%.example.com/' AND fTitle = 'Untitled'");
  ASSERT_TRUE(records.has_value());
  EXPECT_EQ(records->idxField(0).toInt(), stored);
  EXPECT_EQ(records->idxField(1).toInt(), stored);
  EXPECT_EQ(test::view().Bookmarks->rowCount(), stored);
  auto check = Dataflow::MaxDB()->select("PRAGMA integrity_check");
  ASSERT_TRUE(check.has_value());
  EXPECT_EQ(check->idxField(0).toString(), "ok");
  // Nothing of the batch is left behind in the shelf table.
  EXPECT_TRUE(Manager::items().Addresses().isEmpty());
  // The program goes on: the next batch is taken in.
  run(paste("http://after.example.com/x"));
  EXPECT_TRUE(selectedRecords("fAddress").contains("http://after.example.com/"));
}
#endif

TEST_F(Intake, LinesFromLinuxClipboardsAreSeparateAddresses) {
  test::setAutoRetrieval(program, false);
  run(paste("http://one.com/a\nhttp://two.com/b\r\nhttp://three.com/c\n"));
  EXPECT_EQ(selectedRecords("fAddress"), (QStringList{"http://one.com/", "http://two.com/", "http://three.com/"}));
  EXPECT_EQ(test::view().Bookmarks->rowCount(), 3);
}

// A paste of a megabyte is split a piece at a time: every address comes in once and in order,
// also the ones whose line end a piece's end falls on or between CR and LF.
TEST_F(Intake, ALongPasteIsTakenInWholeAndInOrder) {
  test::setAutoRetrieval(program, false);
  constexpr int kAddresses = 30000;
  QString text;
  for (int i = 0; i < kAddresses; ++i) text += QString("  http://p%1.example.org/x\r\n").arg(i);
  ASSERT_GT(text.size(), 3 * 256 * 1024);
  run(paste(text));
  const QStringList stored = selectedRecords("fAddress");
  ASSERT_EQ(stored.size(), kAddresses);
  for (int i = 0; i < kAddresses; ++i) {
    ASSERT_EQ(stored[i], QString("http://p%1.example.org/").arg(i)) << "at " << i;
  }
  EXPECT_EQ(test::view().Bookmarks->rowCount(), kAddresses);
}

TEST_F(Intake, NoInputGivesTheDroppedNilMessage) {
  run(paste(QString()));
  EXPECT_EQ(answers.texts(), QStringList{"Oops, There's a Problem.\nThe data you entered could not be processed."});
  EXPECT_TRUE(selectedRecords("fTitle").isEmpty());
}

TEST_F(Intake, ADroppedFolderIsSkippedWithItsMessage) {
  test::setAutoRetrieval(program, false);
  const QString folder = program.home().path() + "/My Folder";
  QDir().mkpath(folder);
  QFile webloc(program.home().path() + "/site.webloc");
  ASSERT_TRUE(webloc.open(QIODevice::WriteOnly));
  webloc.write("<plist><dict><string>http://dropped.com/a</string></dict></plist>");
  webloc.close();
  auto* p = new Processor(test::pages());
  p->Dropped = {{QString(), folder}, {QString(), webloc.fileName()}};
  p->Category = test::view().selectedTable();
  run(p);
  ASSERT_EQ(answers.count(), 1);
  EXPECT_EQ(answers.texts().first(),
            "Oops, There's a Problem.\n\"My Folder\" is a folder. Dropping folders is not supported in this version. "
            "\n\"My Folder\" will be skipped.");
  EXPECT_EQ(selectedRecords("fAddress"), QStringList{"http://dropped.com/"});
}

// A web location gives one address at most: a damaged one whose string runs over many lines
// gives no row at all and says so, as does a property list whose address is no address, and
// any other web location that gives no address: no string closed, no "URL" key, binary
// bytes, nothing at all, or more than any web location holds. An internet shortcut without an
// address in its section's "URL" key says so the same way.
TEST_F(Intake, AWebLocationGivesOneAddressAtMostAndOneThatGivesNoneSaysSo) {
  test::setAutoRetrieval(program, false);
  QByteArray lines;
  for (int i = 0; i < 84; ++i) lines += "http://line" + QByteArray::number(i) + ".example.com/\n";
  const QByteArray withoutUrl =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "\t<key>Name</key>\n\t<string>http://a.com/</string>\n</dict>\n</plist>\n";
  QByteArray binary("\x89PNG\r\n\x1a\n");
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  struct Case {
    const char* name;
    QByteArray data;
    QStringList stored;
    bool told;
  };
  const Case cases[] = {
      {"damaged.webloc", "garbage <string>" + lines + "</string> more", {}, true},
      {"two.webloc", "<plist><dict><string>http://a.com/\r\nhttp://b.org/</string></dict></plist>", {}, true},
      {"listed.webloc",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>URL</key><string>http://a.com/\nhttp://b.org/"
       "</string></dict></plist>",
       {},
       true},
      {"tab.webloc", "<string>http://a.com/\thttp://b.org/</string>", {}, true},
      {"empty.webloc", "<plist><dict><string>  </string></dict></plist>", {}, true},
      {"blanks.webloc",
       "<plist><dict><string>\n  http://c.net/page  \n</string></dict></plist>",
       {"http://c.net/"},
       false},
      {"unclosed.webloc", "<plist><dict><string>http://a.com/</dict></plist>", {}, true},
      {"nourl.webloc", withoutUrl, {}, true},
      {"nourl-binary.webloc", binaryPlist(program.home().path(), withoutUrl), {}, true},
      {"binary.webloc", binary, {}, true},
      {"nothing.webloc", {}, {}, true},
      {"oversize.webloc",
       "<plist><dict><string>http://a.com/</string></dict></plist>" + QByteArray(platform::kMaxShortcut, ' '),
       {},
       true},
      {"site.url", "[InternetShortcut]\r\nURL= http://d.net/page \r\n", {"http://d.net/"}, false},
      {"nourl.url", "[InternetShortcut]\r\nIconIndex=0\r\n", {}, true},
      {"empty.url", "[InternetShortcut]\r\nURL=\r\nIconIndex=0\r\n", {}, true},
      {"blank.url", "[InternetShortcut]\r\nURL= \t \r\n", {}, true},
      {"elsewhere.url", "[Other]\r\nURL=http://a.com/\r\n[InternetShortcut]\r\nIconIndex=0\r\n", {}, true},
      {"nothing.url", {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Dataflow::AddTable(c.name, "Bookmarks"));
    const qsizetype before = answers.count();
    run(opened(writeIn(program.home().path(), c.name, c.data)));
    EXPECT_EQ(selectedRecords("fAddress"), c.stored);
    const QStringList told =
        c.told ? QStringList{QString("\"%1\" was not taken: what it holds is no address.").arg(c.name)} : QStringList{};
    EXPECT_EQ(answers.texts().mid(before), told);
  }
}

TEST_F(Intake, WithoutANetworkTheUserDecides) {
  platform::setNetworkAvailableForTesting(false);
  {
    test::PromptAnswerer abort({Prompts::NetworkAnswer::Abort});
    run(paste("http://a.com/"));
    EXPECT_EQ(abort.count(), 1);
  }
  EXPECT_TRUE(selectedRecords("fTitle").isEmpty());
  EXPECT_EQ(Manager::items().Count(), -1);
  // Retry while still offline asks again; Ignore then takes the batch in.
  holdAdmission();
  {
    test::PromptAnswerer retry(
        {Prompts::NetworkAnswer::Retry, Prompts::NetworkAnswer::Retry, Prompts::NetworkAnswer::Ignore});
    run(paste("http://127.0.0.1:1/queued"));
    EXPECT_EQ(retry.count(), 3);
    EXPECT_TRUE(retry.texts().first().startsWith("No Internet Connection.\n\nYour computer is not currently connected"));
  }
  EXPECT_EQ(selectedRecords("fAddress"), QStringList{"http://127.0.0.1:1/queued"});
  Dataflow::MaxDB()->execute("DELETE FROM " + test::view().selectedTable());
  // With the switch off no question is asked at all.
  test::setAutoRetrieval(program, false);
  {
    test::PromptAnswerer none({Prompts::NetworkAnswer::Abort});
    run(paste("http://b.com/"));
    EXPECT_EQ(none.count(), 0);
  }
  EXPECT_EQ(selectedRecords("fAddress"), QStringList{"http://b.com/"});
}

TEST_F(Intake, ADownloadBatchQueuesFilesUnderTheirNames) {
  holdAdmission();  // the queue itself is under test
  ASSERT_TRUE(Dataflow::AddTable("Files", "Downloads"));
  test::showView(program, "Downloads");
  run(paste("http://127.0.0.1:1/files/a.zip?x=1\rhttp://127.0.0.1:1/files/dir/"));
  EXPECT_EQ(rows(), (QStringList{"a.zip|Waiting in queue...", "dir|Waiting in queue..."}));
  EXPECT_EQ(selectedRecords("fTitle, fHostname, fAddress"),
            (QStringList{"a.zip|Waiting in queue...|http://127.0.0.1:1/files/a.zip?x=1",
                         "dir|Waiting in queue...|http://127.0.0.1:1/files/dir/"}));
  // Both wait as addresses alone; no item is made before admission.
  EXPECT_EQ(Manager::items().Addresses(),
            (QStringList{"http://127.0.0.1:1/files/a.zip?x=1", "http://127.0.0.1:1/files/dir/"}));
  EXPECT_EQ(Manager::items().ItemsHeld(), 0u);
  EXPECT_EQ(Manager::items().Toprocess(), 2);
  EXPECT_TRUE(test::statusShown(program));
}

TEST_F(Intake, AutomaticBatchesGetQueuedShelvesWithSharedHandleStems) {
  holdAdmission();
  run(paste("http://127.0.0.1:1/a\rhttp://127.0.0.1:1/b\rhttp://127.0.0.1:1/c"));
  EXPECT_EQ(Manager::items().Start(), 0);
  EXPECT_EQ(Manager::items().Count(), 2);
  EXPECT_EQ(rows(), (QStringList{"Retrieving data...|", "Retrieving data...|", "Retrieving data...|"}));
  EXPECT_EQ(selectedRecords("fTitle, fProcessed"),
            (QStringList{"Data not retrieved...|0", "Data not retrieved...|0", "Data not retrieved...|0"}));
  const auto handleOf = [](int shelf) { return Manager::items().Queued(shelf)->Handle; };
  for (int s = 0; s <= 2; ++s) {
    EXPECT_TRUE(handleOf(s).endsWith(QString::number(s)));
    EXPECT_EQ(handleOf(s).chopped(1), handleOf(0).chopped(1));
    EXPECT_EQ(Dataflow::Handshelf().value(handleOf(s), -1), s);
    EXPECT_EQ(test::view().Bookmarks->cellTag(s, 0).toString(), handleOf(s));
  }
  // A second batch continues the shelf numbers and keeps the first one's shelves.
  run(paste("http://127.0.0.1:1/d"));
  EXPECT_EQ(Manager::items().Start(), 3);
  EXPECT_EQ(Manager::items().Count(), 3);
  EXPECT_EQ(Manager::items().Queued(0)->URL, "http://127.0.0.1:1/a");
  EXPECT_EQ(Manager::items().Toprocess(), 4);
  // Only this batch's handles stand in the handle map.
  EXPECT_FALSE(Dataflow::Handshelf().contains(handleOf(0)));
}

// A waiting address is kept packed beside the others: whatever its characters and length, it
// comes out at admission as it was taken in (a bookmark's log-in taken out), in the order it
// was taken in.
TEST_F(Intake, QueuedAddressesComeOutAtAdmissionAsTakenInAndInOrder) {
  holdAdmission();
  const QStringList pasted = {
      QString::fromUtf8("http://127.0.0.1:1/caf\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac?q=\xc3\xbc"),
      "http://user:secret@127.0.0.1:1/login",
      QString::fromUtf8("http://127.0.0.1:1/\xf0\x9f\x93\x9a/\xd9\x85\xd8\xb1"),
      "http://127.0.0.1:1/" + QString(30000, QChar('x')),
      "http://127.0.0.1:1/" + QString(20000, QChar(0x263A)),
      "http://127.0.0.1:1/" + QString(QChar(0xD800)) + "lone",
      "http://127.0.0.1:1/plain",
  };
  QStringList expected = pasted;
  expected[1] = "http://127.0.0.1:1/login";
  run(paste(pasted.join('\r')));
  ItemRun& items = Manager::items();
  ASSERT_EQ(items.Count(), expected.size() - 1);
  EXPECT_EQ(items.Addresses(), expected);
  for (int s = 0; s <= items.Count(); ++s) {
    EXPECT_EQ(items.Queued(s)->Handle, test::view().Bookmarks->cellTag(s, 0).toString());
    EXPECT_EQ(items.Admit(s).URL, expected[s]) << "shelf " << s;
    EXPECT_FALSE(items.Queued(s));
  }
}

TEST_F(Intake, ABatchOfBlankLinesLeavesNoTrace) {
  HeadlessView& main = test::view();
  ASSERT_FALSE(main.StatusShown);
  run(paste(" \n\r\n\t\r"));
  EXPECT_EQ(Manager::items().Count(), -1);
  EXPECT_EQ(Manager::items().Toprocess(), 0);
  EXPECT_FALSE(main.StatusShown);
  // Nothing waits, so nothing keeps the admission timer going.
  QCoreApplication::processEvents();
  EXPECT_FALSE(test::engineTimer("Submitter")->isActive());
}

TEST_F(Intake, ATableThatRefusesRecordsIsReportedOncePerBatch) {
  ASSERT_TRUE(Dataflow::AddTable("Files", "Downloads"));
  struct Case {
    const char* view;
    bool autoRetrieval;
  } cases[] = {{"Bookmarks", false}, {"Bookmarks", true}, {"Downloads", true}};
  for (const Case& c : cases) {
    test::showView(program, c.view);
    holdAdmission();
    test::setAutoRetrieval(program, c.autoRetrieval);
    // A table left by some other program, without the columns a new record needs.
    const QString table = test::view().selectedTable();
    ASSERT_TRUE(Dataflow::MaxDB()->execute("DROP TABLE " + table));
    ASSERT_TRUE(Dataflow::MaxDB()->execute("CREATE TABLE " + table + " (fTitle VarChar, fAddress VarChar)"));
    test::PromptAnswerer alerts;
    run(paste("http://127.0.0.1:1/a\nhttp://127.0.0.1:1/b\nhttp://127.0.0.1:1/c"));
    // Told with what the database said of the record it refused.
    EXPECT_EQ(alerts.texts(), QStringList{"Error MX2023\n\nCan't write file (bookmarks.data: table " + table +
                                          " has no column named fHandle)."})
        << c.view << c.autoRetrieval;
    EXPECT_TRUE(selectedRecords("fAddress").isEmpty());
    EXPECT_EQ(test::view().Bookmarks->rowCount(), 3);
  }
}

// A record the table refuses in the middle of a long manual batch is reported once, while the
// list shows the rows of the records before it; the batch goes on with the rest.
TEST_F(Intake, ARecordRefusedMidBatchIsReportedWithTheRowsBeforeIt) {
  test::setAutoRetrieval(program, false);
  const QString table = test::view().selectedTable();
  ASSERT_EQ(test::view().Bookmarks->rowCount(), 0);
  ASSERT_TRUE(Dataflow::MaxDB()->execute("DROP TABLE " + table));
  QString create = Dataflow::TableStatement(table);
  create.chop(1);
  ASSERT_TRUE(Dataflow::MaxDB()->execute(create + ", CHECK (fAddress NOT LIKE '%refused%'))"));
  struct RowsAtAlert : test::PromptAnswerer {
    int rows = -1;
    void Alert(const QString& text) override {
      rows = test::view().Bookmarks->rowCount();
      PromptAnswerer::Alert(text);
    }
  } alerts;
  QStringList lines;
  for (int i = 0; i < 150; ++i) {
    lines << (i == 99 ? QString("http://refused.example/") : QString("http://host%1.example/").arg(i));
  }
  run(paste(lines.join('\n')));
  EXPECT_EQ(alerts.texts(), QStringList{"Error MX2023\n\nCan't write file (bookmarks.data: CHECK constraint failed: "
                                        "fAddress NOT LIKE '%refused%')."});
  EXPECT_EQ(alerts.rows, 99);
  EXPECT_EQ(selectedRecords("fAddress").size(), 149);
  EXPECT_EQ(test::view().Bookmarks->rowCount(), 150);
}

// A batch never hands out a handle that the table holds, also when the table holds handles
// under the stems this second can give: half of them, for the numbers each batch uses. A stem
// that begins a held handle makes the batch look each of its handles up.
TEST_F(Intake, ABatchNeverHandsOutAHandleTheTableHolds) {
  test::setAutoRetrieval(program, false);
  const QString table = test::view().selectedTable();
  QSet<QString> held;
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  for (qint64 second = now - 1; second <= now + 30; ++second) {
    for (int random = 10; random < 55; ++random) {
      for (int number = 0; number < 3; ++number) {
        const QString handle = QString::number(second) + QString::number(random) + QString::number(number);
        ASSERT_TRUE(Dataflow::InsertManual(table, handle, "http://held.example/", "Held"));
        held.insert(handle);
      }
    }
  }
  // Each batch draws its stem anew: a batch that skipped the look-ups under a held stem would
  // clash in about every second one.
  for (int batch = 0; batch < 12; ++batch) {
    run(paste("http://a.com/\rhttp://b.com/\rhttp://c.com/"));
  }
  const QStringList handles = selectedRecords("fHandle");
  ASSERT_EQ(handles.size(), held.size() + 36);
  EXPECT_EQ(QSet<QString>(handles.begin(), handles.end()).size(), handles.size());
}

// A batch into a long category costs what it adds: its handles are looked up in the index by
// handle, never all read, so 1000 addresses read as many rows of a category ten times as long,
// also where the category holds handles under the stems this second can give.
TEST_F(Intake, ABatchReadsNoMoreOfALongerCategory) {
  test::setAutoRetrieval(program, false);
  struct Case {
    const char* what;
    int held;
    bool stemsHeld;    // the category holds a handle under each stem of this second
    quint64 read = 0;  // rows the database read for the batch
  };
  std::vector<Case> cases = {
      {"held elsewhere", 2000, false},
      {"ten times as many", 20000, false},
      {"under every stem", 2000, true},
      {"ten times as many, under every stem", 20000, true},
  };
  QStringList lines;
  for (int i = 0; i < 1000; ++i) lines << QString("http://host%1.example.com/").arg(i);
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Dataflow::AddTable(c.what, "Bookmarks"));
    const QString table = test::view().selectedTable();
    ASSERT_TRUE(Dataflow::MaxDB()->begin());
    for (int i = 0; i < c.held; ++i) {
      ASSERT_TRUE(Dataflow::InsertManual(table, QString("1600000000%1").arg(i), "http://held.example/", "Held"));
    }
    // A handle under each stem the batch can draw, with a number past the batch's own.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (qint64 second = now - 1; c.stemsHeld && second <= now + 60; ++second) {
      for (int random = 10; random < 100; ++random) {
        ASSERT_TRUE(Dataflow::InsertManual(table, QString::number(second) + QString::number(random) + "999999",
                                           "http://held.example/", "Held"));
      }
    }
    ASSERT_TRUE(Dataflow::MaxDB()->commit());
    const quint64 before = Dataflow::MaxDB()->rowsRead();
    run(paste(lines.join('\r')));
    c.read = Dataflow::MaxDB()->rowsRead() - before;
    const QStringList handles = selectedRecords("fHandle");
    EXPECT_EQ(QSet<QString>(handles.begin(), handles.end()).size(), handles.size());
    EXPECT_EQ(selectedRecords("fTitle").count("Untitled"), 1000);
  }
  EXPECT_EQ(cases[1].read, cases[0].read);
  EXPECT_EQ(cases[3].read, cases[2].read);
  EXPECT_LT(cases[0].read, 1000u);
}
