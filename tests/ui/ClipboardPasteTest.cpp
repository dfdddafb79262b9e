// A paste from an X clipboard whose owner hands a big text over slowly, in the pieces of an
// incremental transfer: the whole text arrives and every address is taken in; in whichever of the
// usual forms the owner offers; and a text that does not fit in memory is refused and told. The
// owner is an X client of its own on an X server the test starts.
#include "app/Dataflow.h"
#include "platform/Clipboard.h"
#include "platform/Sanitizer.h"
#include "tests/retrieval/TickWatch.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowInput.h"
#include "tests/support/XServer.h"
#include "tests/ui/MainFixture.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/OneLine.h"
#include "ui/dialogs/Bookmark.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/WindowFront.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <xcb/xcb.h>

using namespace zol;
using test::kHangMs;
using test::openNewEntrySheet;
using test::spinUntil;

namespace {

// A form of text an owner offers, and its text in that form.
struct Offer {
  const char* target;
  QByteArray text;
};

// How an owner answers the question which forms it offers.
enum class Targets { Listed, Refused, Unanswered };

// Owns the X clipboard and hands its text over in the forms it offers, in pieces, resting before
// each, as a busy program does, or with pieces of 0 in one property at once; a thread of its own
// serves it. An incremental transfer tells the text's size, or 0 as xclip does.
class SlowOwner {
 public:
  SlowOwner(const QString& display, QByteArray text, std::size_t piece, std::chrono::milliseconds rest)
      : SlowOwner(display, {{"UTF8_STRING", std::move(text)}}, piece, rest) {}
  SlowOwner(const QString& display, std::vector<Offer> offers, std::size_t piece, std::chrono::milliseconds rest,
            Targets targets = Targets::Listed, bool sizeTold = true)
      : offers_(std::move(offers)), piece_(piece), rest_(rest), targetsAnswer_(targets), sizeTold_(sizeTold) {
    c_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c_)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    clipboard_ = atom("CLIPBOARD");
    incr_ = atom("INCR");
    targets_ = atom("TARGETS");
    for (const Offer& offer : offers_) forms_.push_back(atom(offer.target));
    xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr);
    owns_ = owner && owner->owner == window_;
    std::free(owner);
    thread_ = std::thread([this] { serve(); });
  }
  ~SlowOwner() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    xcb_disconnect(c_);
  }
  bool owns() const { return owns_; }
  // Pieces handed over, the empty last one included.
  int pieces() const { return pieces_; }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
  }

  void notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = request.time;
    event.requestor = request.requestor;
    event.selection = request.selection;
    event.target = request.target;
    event.property = property;
    xcb_send_event(c_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  }

  void serve() {
    pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
    while (!stop_) {
      xcb_generic_event_t* event = xcb_poll_for_event(c_);
      if (!event) {
        if (xcb_connection_has_error(c_)) return;
        ::poll(&fd, 1, 50);
        continue;
      }
      handle(event);
      std::free(event);
      xcb_flush(c_);
    }
  }

  void handle(const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
      case XCB_SELECTION_REQUEST: {
        const auto& request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
        const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        const auto form = std::find(forms_.begin(), forms_.end(), request.target);
        if (request.target == targets_) {
          if (targetsAnswer_ == Targets::Unanswered) return;
          if (targetsAnswer_ == Targets::Refused) {
            notify(request, XCB_ATOM_NONE);
            return;
          }
          std::vector<xcb_atom_t> targets{targets_};
          targets.insert(targets.end(), forms_.begin(), forms_.end());
          xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                              uint32_t(targets.size()), targets.data());
          notify(request, property);
        } else if (form == forms_.end()) {
          notify(request, XCB_ATOM_NONE);
        } else if (piece_ == 0) {
          const QByteArray& text = offers_[std::size_t(form - forms_.begin())].text;
          xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                              uint32_t(text.size()), text.constData());
          ++pieces_;
          notify(request, property);
        } else {
          // The text goes in pieces, each once the requestor has taken the one before.
          const uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
          xcb_change_window_attributes(c_, request.requestor, XCB_CW_EVENT_MASK, events);
          text_ = &offers_[std::size_t(form - forms_.begin())].text;
          type_ = request.target;
          const auto size = uint32_t(sizeTold_ ? text_->size() : 0);
          xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, incr_, 32, 1, &size);
          requestor_ = request.requestor;
          property_ = property;
          sent_ = 0;
          done_ = false;
          notify(request, property);
        }
        return;
      }
      case XCB_PROPERTY_NOTIFY: {
        const auto& change = *reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (done_ || change.window != requestor_ || change.atom != property_ || change.state != XCB_PROPERTY_DELETE)
          return;
        std::this_thread::sleep_for(rest_);
        const std::size_t n = std::min(piece_, std::size_t(text_->size()) - sent_);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor_, property_, type_, 8, uint32_t(n),
                            text_->constData() + sent_);
        sent_ += n;
        ++pieces_;
        if (n == 0) {
          done_ = true;
          const uint32_t none[] = {0};
          xcb_change_window_attributes(c_, requestor_, XCB_CW_EVENT_MASK, none);
        }
        return;
      }
      default:
        return;
    }
  }

  std::vector<Offer> offers_;
  std::size_t piece_;
  std::chrono::milliseconds rest_;
  Targets targetsAnswer_;
  bool sizeTold_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_atom_t clipboard_ = XCB_ATOM_NONE, incr_ = XCB_ATOM_NONE, targets_ = XCB_ATOM_NONE;
  std::vector<xcb_atom_t> forms_;  // the offers' targets
  bool owns_ = false;
  const QByteArray* text_ = nullptr;  // of the transfer under way
  xcb_atom_t type_ = XCB_ATOM_NONE;
  xcb_window_t requestor_ = 0;
  xcb_atom_t property_ = XCB_ATOM_NONE;
  std::size_t sent_ = 0;
  bool done_ = true;
  std::atomic<int> pieces_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

int storedIn(const QString& table) {
  auto rs = Dataflow::MaxDB()->select("SELECT count(*) FROM " + table);
  return rs && !rs->eof() ? rs->idxField(0).toInt() : -1;
}

QStringList addressesIn(const QString& table) {
  QStringList addresses;
  auto rs = Dataflow::MaxDB()->select("SELECT fAddress FROM " + table + " ORDER BY rowid");
  for (; rs && !rs->eof(); rs->moveNext()) addresses << rs->idxField(0).toString();
  return addresses;
}

QByteArray utf16(const QString& text, QStringConverter::Encoding encoding) {
  QStringEncoder encoder(encoding);
  return encoder.encode(text);
}

}  // namespace

// 10 MB of addresses handed over in 64 KB pieces, each after a rest: far longer in all than a
// reader that gives up after a few seconds allows. Every address is stored, in order.
TEST(SlowClipboard, ABigTextHandedOverSlowlyIsPastedWhole) {
  const test::XServer x;
  if (!x.installed()) GTEST_SKIP() << "no Xvfb";
  const QString& display = x.display();
  ASSERT_FALSE(display.isEmpty());

  // A long path to each page: the text is long, and its addresses few.
  constexpr int kAddresses = 10000;
  const QByteArray path = "/a/rather/long/path/to/one/of/the/pages/" + QByteArray(950, 'p') + "/";
  QByteArray text;
  text.reserve(kAddresses * 1024);
  for (int i = 0; i < kAddresses; ++i) {
    text += QByteArrayLiteral("http://www.example") + QByteArray::number(i).rightJustified(6, '0') +
            QByteArrayLiteral(".com") + path + QByteArray::number(i) + ".html\n";
  }
  ASSERT_GE(text.size(), 10 * 1000 * 1000);

  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_TRUE(program.start());
  Tabs::Swap("Bookmarks");
  ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
  Main::get().Dryswitch->setValue(false);  // stored at once, no page is fetched
  const QString table = Main::get().selectedTable();
  Main::get().show();
  platform::setClipboardDisplayForTesting(display);

  SlowOwner owner(display, text, 64 * 1024, std::chrono::milliseconds(50));
  ASSERT_TRUE(owner.owns());
  // The text is decoded as its pieces come, the window turning in between.
  test::TickWatch decoded([] { return platform::clipboardProgress().decoded; });
  test::pasteIntoMain();
  // A long bound for a long batch on a busy machine; a message ends the wait at once.
  ASSERT_TRUE(spinUntil([&] { return Main::get().BookmarkList->rowCount() == kAddresses || answers.count() > 0; },
                        20 * kHangMs));
  ASSERT_EQ(Main::get().BookmarkList->rowCount(), kAddresses)
      << Main::get().BookmarkList->rowCount() << " rows after " << owner.pieces() << " pieces; "
      << answers.texts().join(" | ").toStdString();
  EXPECT_GE(owner.pieces(), text.size() / (64 * 1024));
  decoded.stop();
  EXPECT_GE(decoded.slices, 8);
  EXPECT_LE(decoded.largestSlice, text.size() / 8);
  EXPECT_EQ(storedIn(table), kAddresses);
  auto ends = Dataflow::MaxDB()->select("SELECT fAddress FROM " + table + " ORDER BY rowid LIMIT 1");
  ASSERT_TRUE(ends && !ends->eof());
  EXPECT_EQ(ends->idxField(0).toString(), "http://www.example000000.com/");
  ends = Dataflow::MaxDB()->select("SELECT fAddress FROM " + table + " ORDER BY rowid DESC LIMIT 1");
  ASSERT_TRUE(ends && !ends->eof());
  EXPECT_EQ(ends->idxField(0).toString(), "http://www.example009999.com/");
  EXPECT_EQ(answers.count(), 0) << answers.texts().join(" | ").toStdString();
  program.stop();
}

// Ctrl+Q right after Ctrl+V, while the text is still on its way from a slow owner: the paste was
// handed in with its key, so the close routine waits for it and every address is stored.
TEST(SlowClipboard, APasteStillOnItsWayAtAQuitIsStoredWhole) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const test::XServer x;
  if (!x.installed()) GTEST_SKIP() << "no Xvfb";
  const QString display = x.display();
  ASSERT_FALSE(display.isEmpty());
  constexpr int kAddresses = 20000;
  QByteArray text;
  for (int i = 0; i < kAddresses; ++i) text += "http://onitsway" + QByteArray::number(i) + ".example.com/\n";
  test::TempHome home;
  EXPECT_EXIT(test::runProgramHere([display, text] {
                Main::get().Dryswitch->setValue(false);  // stored at once, no page is fetched
                Dataflow::AddTable("Links", "Bookmarks");
                platform::setClipboardDisplayForTesting(display);
                // Serves until the process ends.
                auto* owner = new SlowOwner(display, text, 16 * 1024, std::chrono::milliseconds(20));
                if (!owner->owns()) std::_Exit(5);
                // The preferences that a first start shows are closed, and the main window is in front.
                if (Settings::exists() && Settings::get().isVisible()) test::input::closeAsWindowManager(&Settings::get());
                test::input::activateAsWindowManager(&Main::get());
                if (!spinUntil([] { return Manager::WindowFront == "Main"; })) std::_Exit(6);
                test::pasteIntoMain();
                // The quit comes once the first piece is taken, the rest still on its way.
                auto* poll = new QTimer(qApp);
                QObject::connect(poll, &QTimer::timeout, [poll] {
                  if (platform::clipboardProgress().taken == 0) return;
                  poll->stop();
                  test::input::key(&Main::get(), Qt::Key_Q, Qt::ControlModifier);
                });
                poll->start(0);
              }),
              testing::ExitedWithCode(0), "");
  int stored = 0;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "on-its-way");
    db.setDatabaseName(home.supportFolder() + "/data/bookmarks.data");
    ASSERT_TRUE(db.open());
    for (const QString& table : db.tables()) {
      if (!table.startsWith("Table_")) continue;
      QSqlQuery q(db);
      if (q.exec("SELECT count(*) FROM " + table) && q.next()) stored += q.value(0).toInt();
    }
  }
  QSqlDatabase::removeDatabase("on-its-way");
  EXPECT_EQ(stored, kAddresses);
}

// The text as it was handed over, taken and decoded a bounded part at each turn of the event loop:
// in pieces of an incremental transfer, whose ends fall inside every kind of UTF-8 sequence, and
// of UTF-16 code unit and surrogate pair, and between CR and LF, and in one property, which is
// decoded in parts. The text is the one the whole bytes decode to in the form the owner offers,
// invalid bytes and a byte-order mark included: UTF-8 for UTF8_STRING and text/plain, UTF-16 in
// the byte order its mark says, little-endian without one, and Latin-1 for STRING.
TEST(SlowClipboard, ABigTextIsReadInSlicesBetweenTurnsAndArrivesTheSame) {
  const test::XServer x;
  if (!x.installed()) GTEST_SKIP() << "no Xvfb";
  const QString& display = x.display();
  ASSERT_FALSE(display.isEmpty());
  platform::setClipboardDisplayForTesting(display);

  // 17 bytes: characters of one to four bytes, CR LF, a cut sequence, a byte that is never text
  // and a lone continuation byte. Pieces of 65,536 bytes end one byte further into it each time.
  const QByteArray unit = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\r\n\xE2\x82x\xFF\x80";
  ASSERT_EQ(unit.size(), 17);
  QByteArray text = "\xEF\xBB\xBF";
  while (text.size() < 6 * 1000 * 1000) text += unit;
  const QString expected = QString::fromUtf8(text);
  const QString latin1 = QString::fromLatin1(text);

  struct Case {
    const char* name;
    const char* target;
    std::size_t piece;  // 0: the whole text in one property
    QByteArray bytes;
    const QString& expected;
  };
  const Case cases[] = {
      {"UTF-8 in pieces", "UTF8_STRING", 65536, text, expected},
      {"UTF-8 in one property", "UTF8_STRING", 0, text, expected},
      {"text/plain in pieces", "text/plain", 65536, text, expected},
      {"UTF-16 without a mark in odd pieces", "text/plain;charset=utf-16", 65537,
       utf16(expected, QStringConverter::Utf16LE), expected},
      {"UTF-16 big-endian with its mark in odd pieces", "text/plain;charset=utf-16", 65537,
       "\xFE\xFF" + utf16(expected, QStringConverter::Utf16BE), expected},
      {"UTF-16 little-endian with its mark in one property", "text/plain;charset=utf-16", 0,
       "\xFF\xFE" + utf16(expected, QStringConverter::Utf16LE), expected},
      {"Latin-1 in pieces", "STRING", 65536, text, latin1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlowOwner owner(display, {{c.target, c.bytes}}, c.piece, std::chrono::milliseconds(0));
    ASSERT_TRUE(owner.owns());
    std::optional<QString> read;
    test::TickWatch taken([] { return platform::clipboardProgress().taken; }, [&] { return !read; });
    test::TickWatch decoded([] { return platform::clipboardProgress().decoded; }, [&] { return !read; });
    QObject context;
    platform::readClipboardText(&context, [&](const platform::ClipboardText& got) { read = got.text; });
    ASSERT_TRUE(spinUntil([&] { return read.has_value(); }));
    taken.stop();
    decoded.stop();
    EXPECT_EQ(read->size(), c.expected.size());
    const auto differs = std::mismatch(read->cbegin(), read->cend(), c.expected.cbegin(), c.expected.cend());
    EXPECT_EQ(differs.first, read->cend()) << "first difference at " << (differs.first - read->cbegin());
    // Every byte went through the slices: the decode too came in several parts with turns
    // between them, and no turn took in a large part of the text.
    EXPECT_GE(decoded.slices, 4);
    EXPECT_LE(decoded.largestSlice, c.bytes.size() / 4);
    if (c.piece > 0) {
      EXPECT_GE(taken.slices, 4);
      EXPECT_LE(taken.largestSlice, c.bytes.size() / 4);
    }
  }
}

// Owners that offer the text in one of the usual forms, or in several, answering the question
// which forms they offer or not: the paste takes the best form offered, decodes it as it is named,
// and every address arrives, in order.
namespace {
// The main window on show with the Bookmarks view, storing addresses at once (no page is
// fetched), its pastes read from the X display given.
void showStoringAtOnce(const QString& display) {
  Tabs::Swap("Bookmarks");
  Main::get().Dryswitch->setValue(false);
  Main::get().show();
  platform::setClipboardDisplayForTesting(display);
}

}  // namespace

TEST(SlowClipboard, TheTextIsPastedInTheBestFormItsOwnerOffers) {
  const test::XServer x;
  if (!x.installed()) GTEST_SKIP() << "no Xvfb";
  const QString& display = x.display();
  ASSERT_FALSE(display.isEmpty());

  // Each form holds addresses of its own, told apart by their names: the best form offered
  // those named "a", which are to arrive, the others "b" and "c".
  constexpr int kAddresses = 3000;
  const auto lines = [](const char* name) {
    QString text;
    for (int i = 0; i < kAddresses; ++i) text += QString("http://%1%2.example.com/p\r\n").arg(name).arg(i);
    return text;
  };
  const auto le = [](const QString& text) { return utf16(text, QStringConverter::Utf16LE); };
  const QString a = lines("a"), b = lines("b"), c = lines("c");
  QStringList stored;  // a's, as the list stores them
  for (int i = 0; i < kAddresses; ++i) stored << QString("http://a%1.example.com/").arg(i);
  struct Case {
    const char* name;
    std::vector<Offer> offers;  // as the owner lists them
    Targets targets;
    std::size_t piece;
  };
  const Case cases[] = {
      {"UTF-16 with a mark", {{"text/plain;charset=utf-16", "\xFF\xFE" + le(a)}}, Targets::Listed, 4097},
      {"UTF-16 without a mark", {{"text/plain;charset=utf-16", le(a)}}, Targets::Listed, 4097},
      {"UTF-16 in one property", {{"text/plain;charset=utf-16", le(a)}}, Targets::Listed, 0},
      {"text/plain", {{"text/plain", a.toUtf8()}}, Targets::Listed, 4096},
      {"text/plain;charset=utf-8", {{"text/plain;charset=utf-8", a.toUtf8()}}, Targets::Listed, 0},
      {"STRING", {{"STRING", a.toLatin1()}}, Targets::Listed, 0},
      {"several, the worst listed first",
       {{"STRING", b.toLatin1()}, {"text/plain", c.toUtf8()}, {"text/plain;charset=utf-16", le(a)}},
       Targets::Listed,
       0},
      {"UTF8_STRING beside text/plain",
       {{"text/plain", b.toUtf8()}, {"UTF8_STRING", a.toUtf8()}},
       Targets::Listed,
       4096},
      {"UTF-16 and STRING, the list of forms refused",
       {{"STRING", b.toLatin1()}, {"text/plain;charset=utf-16", le(a)}},
       Targets::Refused,
       0},
      {"text/plain, the list of forms never given", {{"text/plain", a.toUtf8()}}, Targets::Unanswered, 0},
  };

  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_TRUE(program.start());
  showStoringAtOnce(display);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A category of its own, selected as it is made.
    ASSERT_TRUE(Dataflow::AddTable(row.name, "Bookmarks"));
    const QString table = Main::get().selectedTable();
    SlowOwner owner(display, row.offers, row.piece, std::chrono::milliseconds(0), row.targets);
    ASSERT_TRUE(owner.owns());
    const int told = answers.count();
    test::pasteIntoMain();
    EXPECT_TRUE(
        spinUntil([&] { return Main::get().BookmarkList->rowCount() == kAddresses || answers.count() > told; }));
    EXPECT_EQ(answers.texts().mid(told), QStringList());
    const QStringList arrived = addressesIn(table);
    EXPECT_TRUE(arrived == stored) << arrived.size() << " addresses, the first " << arrived.value(0).toStdString();
  }
  program.stop();
}

// The new-entry sheet's address field reads the clipboard as the list does: text offered in any of
// the usual forms, by an owner that lists its forms or not, arrives there too, one line a line,
// with Ctrl+V and with Paste in the field's menu, which is there whenever Ctrl+V pastes.
TEST(SlowClipboard, TheNewEntrySheetsAddressTakesTheFormsTheListTakes) {
  const test::XServer x;
  if (!x.installed()) GTEST_SKIP() << "no Xvfb";
  const QString& display = x.display();
  ASSERT_FALSE(display.isEmpty());
  const QString text = QString::fromUtf8("http://a.example.com/\u00e9\r\nhttp://b.example.com/p");
  const QString shown = QString::fromUtf8("http://a.example.com/\u00e9") + kLineMark + "http://b.example.com/p";
  const struct Case {
    const char* name;
    Offer offer;
    Targets targets = Targets::Listed;
  } cases[] = {
      {"UTF-16 with a mark", {"text/plain;charset=utf-16", "\xFE\xFF" + utf16(text, QStringConverter::Utf16BE)}},
      {"UTF-16 without a mark", {"text/plain;charset=utf-16", utf16(text, QStringConverter::Utf16LE)}},
      {"text/plain", {"text/plain", text.toUtf8()}},
      {"UTF8_STRING", {"UTF8_STRING", text.toUtf8()}},
      {"text/plain;charset=utf-8", {"text/plain;charset=utf-8", text.toUtf8()}},
      {"STRING", {"STRING", text.toLatin1()}},
      {"UTF-16, the list of forms refused",
       {"text/plain;charset=utf-16", utf16(text, QStringConverter::Utf16LE)},
       Targets::Refused},
      {"text/plain, the list of forms never given", {"text/plain", text.toUtf8()}, Targets::Unanswered},
  };
  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_TRUE(program.start());
  showStoringAtOnce(display);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    SlowOwner owner(display, {row.offer}, 0, std::chrono::milliseconds(0), row.targets);
    ASSERT_TRUE(owner.owns());
    Bookmark* sheet = openNewEntrySheet();
    ASSERT_NE(sheet, nullptr);
    QLineEdit* field = sheet->EditField1;
    test::input::click(field);
    test::input::keyToFocus(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(spinUntil([&] { return !field->text().isEmpty(); }));
    EXPECT_EQ(field->text(), shown);
    // Again, from the field's menu.
    test::input::keyToFocus(Qt::Key_A, Qt::ControlModifier);
    test::input::keyToFocus(Qt::Key_Delete);
    ASSERT_EQ(field->text(), QString());
    ASSERT_TRUE(test::input::chooseFieldMenuItem(field, "&Paste"));
    EXPECT_TRUE(spinUntil([&] { return !field->text().isEmpty(); }));
    EXPECT_EQ(field->text(), shown);
    if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();  // not input
    QPointer<Bookmark> gone = sheet;
    test::input::activateAsWindowManager(sheet);
    test::input::key(sheet, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return gone.isNull() || !gone->isVisible(); }));
  }
  EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(" | ").toStdString();
  program.stop();
}

constexpr char kXChild[] = "ZOL_CLIPBOARD_X_CHILD";

// What is copied or cut out of the new-entry sheet's address, and the X selection made of it,
// has real line ends where the field shows its marks: another program reads the lines. The
// program runs on an X server of the test's own, in a process of its own; xclip reads back.
TEST(SlowClipboardX, WhatLeavesTheNewEntrySheetsAddressHasRealLineEnds) {
  const test::XServer x;
  if (!x.installed()) GTEST_SKIP() << "no Xvfb";
  if (QStandardPaths::findExecutable("xclip").isEmpty()) GTEST_SKIP() << "no xclip";
  ASSERT_FALSE(x.display().isEmpty());
  const QByteArray display = x.display().toLocal8Bit();
  EXPECT_TRUE(test::passesAlone(kXChild, "SlowClipboard.WhatLeavesTheNewEntrySheetsAddressHasRealLineEnds", 4 * kHangMs,
                                {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display.constData()}}));
}

namespace {
// The X selection's text as another program reads it, answered by this one meanwhile.
QString readWithXclip(const char* selection) {
  QProcess xclip;
  xclip.start("xclip", {"-o", "-selection", selection});
  if (!xclip.waitForStarted(kHangMs)) return "(no xclip)";
  spinUntil([&] { return xclip.state() == QProcess::NotRunning; });
  return QString::fromUtf8(xclip.readAllStandardOutput());
}
}  // namespace

TEST(SlowClipboard, WhatLeavesTheNewEntrySheetsAddressHasRealLineEnds) {
  if (!std::getenv(kXChild)) GTEST_SKIP() << "runs under the test above, on an X server of its own";
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  enum class Out { CtrlC, CtrlX, MenuCopy, MenuCut, Selected };
  const struct Case {
    const char* name;
    Out out;
    const char* selection;  // read back from
    bool cut;               // the text leaves the field
  } cases[] = {
      {"Ctrl+C", Out::CtrlC, "clipboard", false},
      {"Ctrl+X", Out::CtrlX, "clipboard", true},
      {"menu Copy", Out::MenuCopy, "clipboard", false},
      {"menu Cut", Out::MenuCut, "clipboard", true},
      {"selected with the mouse", Out::Selected, "primary", false},
  };
  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_TRUE(program.start());
  Tabs::Swap("Bookmarks");
  Main::get().show();
  Bookmark* sheet = openNewEntrySheet();
  ASSERT_NE(sheet, nullptr);
  QLineEdit* field = sheet->EditField1;
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString lines = QString("http://row%1.example.com/a\nhttp://row%1.example.com/b\n").arg(++row);
    field->setText(lines);  // what was pasted before, not input
    ASSERT_EQ(field->text(), QString(lines).replace('\n', kLineMark));
    if (QGuiApplication::focusWindow() != sheet->windowHandle()) test::input::activateAsWindowManager(sheet);
    if (c.out == Out::Selected) {
      test::input::drag(field, {QPoint(2, field->height() / 2), QPoint(field->width() / 2, field->height() / 2),
                                QPoint(field->width() - 2, field->height() / 2)});
      ASSERT_EQ(field->selectedText(), field->text());
    } else {
      test::input::click(field);
      test::input::keyToFocus(Qt::Key_A, Qt::ControlModifier);
    }
    if (c.out == Out::CtrlC || c.out == Out::CtrlX) {
      test::input::keyToFocus(c.out == Out::CtrlX ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
    } else if (c.out == Out::MenuCopy || c.out == Out::MenuCut) {
      ASSERT_TRUE(test::input::chooseFieldMenuItem(field, c.out == Out::MenuCut ? "Cu&t" : "&Copy"));
    }
    EXPECT_EQ(readWithXclip(c.selection), lines);
    EXPECT_EQ(field->text(), c.cut ? QString() : QString(lines).replace('\n', kLineMark));
  }
  sheet->close();
  EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(" | ").toStdString();
  program.stop();
}

#ifndef ZOL_ADDRESS_SANITIZER
constexpr char kMemoryChild[] = "ZOL_CLIPBOARD_MEMORY_CHILD";

// A paste whose text does not fit in memory is refused and told, and the program goes on: the
// next paste is taken in. The memory runs out under a limit on the address space; the test runs
// in a process of its own.
TEST(SlowClipboardMemory, APasteThatCannotGetMemoryIsRefusedAndTold) {
  // Every thread allocates from one heap: a thread's heap of its own, made under the limit, would
  // take a part of it that the test does not count on.
  EXPECT_TRUE(test::passesAlone(kMemoryChild, "SlowClipboard.APasteThatCannotGetMemoryIsRefusedAndTold", 8 * kHangMs,
                                {{"GLIBC_TUNABLES", "glibc.malloc.arena_max=1"}}));
}

TEST(SlowClipboard, APasteThatCannotGetMemoryIsRefusedAndTold) {
  if (!std::getenv(kMemoryChild)) GTEST_SKIP() << "runs under the test above, in a process of its own";
  const test::XServer x;
  if (!x.installed()) GTEST_SKIP() << "no Xvfb";
  const QString& display = x.display();
  ASSERT_FALSE(display.isEmpty());
  // 100 MB, twice that as text: more than the limit leaves. Its size is not told, as xclip does
  // not tell it, so that the text grows as it comes.
  QByteArray text;
  text.reserve(100 << 20);
  for (int i = 0; text.size() < (100 << 20); ++i) {
    text += "http://www.example" + QByteArray::number(i) + ".com/a/rather/long/path/to/the/page.html\n";
  }
  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_TRUE(program.start());
  showStoringAtOnce(display);
  // Where the text is pasted with Ctrl+V, and what it holds then: the list, and the new-entry
  // sheet's address, which tells it as the list does.
  QPointer<Bookmark> sheet;
  QString table;
  const struct Where {
    const char* name;
    std::function<void()> open;
    std::function<void()> paste;
    std::function<QStringList()> holds;
    QStringList next;      // after the next paste
    QStringList andShort;  // after the short one
  } wheres[] = {
      {"the list",
       [&] {
         ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
         table = Main::get().selectedTable();
       },
       [] { test::pasteIntoMain(); },
       [&] { return addressesIn(table); },
       {"http://after.example.com/", "http://later.example.com/"},
       {"http://after.example.com/", "http://later.example.com/", "http://short.example.com/"}},
      {"the new-entry sheet's address",
       [&] {
         sheet = openNewEntrySheet();
         ASSERT_NE(sheet, nullptr);
         test::input::click(sheet->EditField1);
       },
       [] { test::input::keyToFocus(Qt::Key_V, Qt::ControlModifier); },
       [&] { return sheet ? linesOf(sheet->EditField1->text()).split('\n', Qt::SkipEmptyParts) : QStringList(); },
       {"http://after.example.com/x", "http://later.example.com/y"},
       {"http://after.example.com/x", "http://later.example.com/y", "http://short.example.com/z"}},
  };
  for (const Where& where : wheres) {
    SCOPED_TRACE(where.name);
    const int told = answers.count();
    where.open();
    SlowOwner owner(display, {{"UTF8_STRING", text}}, 256 * 1024, std::chrono::milliseconds(0), Targets::Listed, false);
    ASSERT_TRUE(owner.owns());
    {
      const test::AddressSpaceLimit limit(rlim_t(160) << 20);
      ASSERT_TRUE(limit.set());
      where.paste();
      ASSERT_TRUE(spinUntil([&] { return answers.count() > told; }, 4 * kHangMs));
      ASSERT_EQ(answers.count(), told + 1);
      EXPECT_EQ(answers.texts().last().trimmed(),
                "Out of memory: the clipboard's text could not all be read, and nothing was pasted.");
      EXPECT_EQ(where.holds(), QStringList());
      if (!sheet) {
        EXPECT_EQ(storedIn(table), 0);
      }
      // The program goes on, under the same limit: the next paste is taken in.
      SlowOwner next(display, "http://after.example.com/x\nhttp://later.example.com/y\n", 0,
                     std::chrono::milliseconds(0));
      ASSERT_TRUE(next.owns());
      if (sheet) test::input::activateAsWindowManager(sheet);
      where.paste();
      ASSERT_TRUE(spinUntil([&] { return where.holds().size() == 2 || answers.count() > told + 1; }));
      EXPECT_EQ(where.holds(), where.next);
      EXPECT_EQ(answers.count(), told + 1) << answers.texts().join(" | ").toStdString();
      // A short paste asks for no more room than the rest of the program: with less left than a
      // long text needs beside it, it is still taken in.
      const test::AddressSpaceLimit tight(rlim_t(24) << 20);
      ASSERT_TRUE(tight.set());
      SlowOwner short_(display, "http://short.example.com/z\n", 0, std::chrono::milliseconds(0));
      ASSERT_TRUE(short_.owns());
      where.paste();
      ASSERT_TRUE(spinUntil([&] { return where.holds().size() == 3 || answers.count() > told + 1; }));
      EXPECT_EQ(where.holds(), where.andShort);
      EXPECT_EQ(answers.count(), told + 1) << answers.texts().join(" | ").toStdString();
    }
  }
  if (sheet) sheet->close();
  program.stop();
}
#endif

// An owner that never answers, and a display without an owner: the paste says the clipboard
// could not be read, and makes nothing.
TEST(SlowClipboard, AClipboardWithoutAnOwnerIsTold) {
  const test::XServer x;
  if (!x.installed()) GTEST_SKIP() << "no Xvfb";
  const QString& display = x.display();
  ASSERT_FALSE(display.isEmpty());
  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_TRUE(program.start());
  Tabs::Swap("Bookmarks");
  ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
  Main::get().show();
  platform::setClipboardDisplayForTesting(display);
  test::pasteIntoMain();
  ASSERT_TRUE(spinUntil([&] { return answers.count() == 1; }));
  EXPECT_EQ(answers.texts().first(), "Oops, There's a Problem.\nThe clipboard could not be read: nothing was pasted.");
  EXPECT_EQ(Main::get().BookmarkList->rowCount(), 0);
  program.stop();
}
