// A paste from an X clipboard whose owner hands a big text over slowly, in the pieces of an
// incremental transfer: the whole text arrives and every address is taken in. The owner is an X
// client of its own on an X server the test starts.
#include "app/Dataflow.h"
#include "platform/Clipboard.h"
#include "tests/retrieval/TickWatch.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "tests/support/XServer.h"
#include "tests/ui/MainFixture.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Switchex.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include <poll.h>
#include <xcb/xcb.h>

using namespace zol;
using test::kHangMs;
using test::spinUntil;
using test::startDisplay;

namespace {

// Owns the X clipboard and hands its text over as UTF-8 in pieces, resting before each, as a
// busy program does, or with pieces of 0 in one property at once; a thread of its own serves it.
class SlowOwner {
 public:
  SlowOwner(const QString& display, QByteArray text, std::size_t piece, std::chrono::milliseconds rest)
      : text_(std::move(text)), piece_(piece), rest_(rest) {
    c_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c_)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    clipboard_ = atom("CLIPBOARD");
    utf8_ = atom("UTF8_STRING");
    incr_ = atom("INCR");
    targets_ = atom("TARGETS");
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
        if (request.target == targets_) {
          const xcb_atom_t targets[] = {targets_, utf8_};
          xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, targets);
          notify(request, property);
        } else if (request.target == utf8_ && piece_ == 0) {
          xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, utf8_, 8, uint32_t(text_.size()),
                              text_.constData());
          ++pieces_;
          notify(request, property);
        } else if (request.target == utf8_) {
          // The text goes in pieces, each once the requestor has taken the one before.
          const uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
          xcb_change_window_attributes(c_, request.requestor, XCB_CW_EVENT_MASK, events);
          const auto size = uint32_t(text_.size());
          xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, incr_, 32, 1, &size);
          requestor_ = request.requestor;
          property_ = property;
          sent_ = 0;
          done_ = false;
          notify(request, property);
        } else {
          notify(request, XCB_ATOM_NONE);
        }
        return;
      }
      case XCB_PROPERTY_NOTIFY: {
        const auto& change = *reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (done_ || change.window != requestor_ || change.atom != property_ || change.state != XCB_PROPERTY_DELETE)
          return;
        std::this_thread::sleep_for(rest_);
        const std::size_t n = std::min(piece_, std::size_t(text_.size()) - sent_);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor_, property_, utf8_, 8, uint32_t(n),
                            text_.constData() + sent_);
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

  QByteArray text_;
  std::size_t piece_;
  std::chrono::milliseconds rest_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_atom_t clipboard_ = XCB_ATOM_NONE, utf8_ = XCB_ATOM_NONE, incr_ = XCB_ATOM_NONE, targets_ = XCB_ATOM_NONE;
  bool owns_ = false;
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

}  // namespace

// 50 MB of addresses handed over in 64 KB pieces, each after a rest: far longer in all than a
// reader that gives up after a few seconds allows. Every address is stored, in order.
TEST(SlowClipboard, ABigTextHandedOverSlowlyIsPastedWhole) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) GTEST_SKIP() << "no Xvfb";
  QProcess server;
  const QString display = startDisplay(server, xvfb);
  ASSERT_FALSE(display.isEmpty());

  constexpr int kAddresses = 630000;
  QByteArray text;
  text.reserve(kAddresses * 80);
  for (int i = 0; i < kAddresses; ++i) {
    text += QByteArrayLiteral("http://www.example") + QByteArray::number(i).rightJustified(6, '0') +
            QByteArrayLiteral(".com/a/rather/long/path/to/one/of/the/pages/") + QByteArray::number(i) + ".html\n";
  }
  ASSERT_GE(text.size(), 50 * 1000 * 1000);

  test::ModalAnswerer answers;
  test::Program program;
  ASSERT_TRUE(program.start());
  Tabs::Swap("Bookmarks");
  ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
  Main::get().Dryswitch->setValue(false);  // stored at once, no page is fetched
  const QString table = Main::get().selectedTable();
  Main::get().show();
  platform::setClipboardDisplayForTesting(display);

  SlowOwner owner(display, text, 64 * 1024, std::chrono::milliseconds(10));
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
  EXPECT_GT(owner.pieces(), 700);
  decoded.stop();
  EXPECT_GE(decoded.slices, 8);
  EXPECT_LE(decoded.largestSlice, text.size() / 8);
  EXPECT_EQ(storedIn(table), kAddresses);
  auto ends = Dataflow::MaxDB()->select("SELECT fAddress FROM " + table + " ORDER BY rowid LIMIT 1");
  ASSERT_TRUE(ends && !ends->eof());
  EXPECT_EQ(ends->idxField(0).toString(), "http://www.example000000.com/");
  ends = Dataflow::MaxDB()->select("SELECT fAddress FROM " + table + " ORDER BY rowid DESC LIMIT 1");
  ASSERT_TRUE(ends && !ends->eof());
  EXPECT_EQ(ends->idxField(0).toString(), "http://www.example629999.com/");
  EXPECT_EQ(answers.count(), 0) << answers.texts().join(" | ").toStdString();
  program.stop();
  server.terminate();
  server.waitForFinished(kHangMs);
}

// The text as it was handed over, taken and decoded a bounded part at each turn of the event loop:
// in pieces of an incremental transfer, whose ends fall inside every kind of UTF-8 sequence and
// between CR and LF, and in one property, which is decoded in parts. The text is the one the
// whole bytes decode to, invalid bytes and a byte-order mark included.
TEST(SlowClipboard, ABigTextIsReadInSlicesBetweenTurnsAndArrivesTheSame) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) GTEST_SKIP() << "no Xvfb";
  QProcess server;
  const QString display = startDisplay(server, xvfb);
  ASSERT_FALSE(display.isEmpty());
  platform::setClipboardDisplayForTesting(display);

  // 17 bytes: characters of one to four bytes, CR LF, a cut sequence, a byte that is never text
  // and a lone continuation byte. Pieces of 65,536 bytes end one byte further into it each time.
  const QByteArray unit = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\r\n\xE2\x82x\xFF\x80";
  ASSERT_EQ(unit.size(), 17);
  QByteArray text = "\xEF\xBB\xBF";
  while (text.size() < 6 * 1000 * 1000) text += unit;
  const QString expected = QString::fromUtf8(text);

  struct Case {
    const char* name;
    std::size_t piece;  // 0: the whole text in one property
  };
  for (const Case& c : {Case{"pieces", 65536}, Case{"one property", 0}}) {
    SCOPED_TRACE(c.name);
    SlowOwner owner(display, text, c.piece, std::chrono::milliseconds(0));
    ASSERT_TRUE(owner.owns());
    std::optional<QString> read;
    test::TickWatch taken([] { return platform::clipboardProgress().taken; }, [&] { return !read; });
    test::TickWatch decoded([] { return platform::clipboardProgress().decoded; }, [&] { return !read; });
    QObject context;
    platform::readClipboardText(&context, [&](const QString& got) { read = got; });
    ASSERT_TRUE(spinUntil([&] { return read.has_value(); }));
    taken.stop();
    decoded.stop();
    ASSERT_EQ(read->size(), expected.size());
    const auto differs = std::mismatch(read->cbegin(), read->cend(), expected.cbegin());
    EXPECT_EQ(differs.first, read->cend()) << "first difference at " << (differs.first - read->cbegin());
    // Every byte went through the slices: the decode too came in several parts with turns
    // between them, and no turn took in a large part of the text.
    EXPECT_GE(decoded.slices, 4);
    EXPECT_LE(decoded.largestSlice, text.size() / 4);
    if (c.piece > 0) {
      EXPECT_GE(taken.slices, 4);
      EXPECT_LE(taken.largestSlice, text.size() / 4);
    }
  }
  server.terminate();
  server.waitForFinished(kHangMs);
}

// An owner that never answers, and a display without an owner: the paste says the clipboard
// could not be read, and makes nothing.
TEST(SlowClipboard, AClipboardWithoutAnOwnerIsTold) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) GTEST_SKIP() << "no Xvfb";
  QProcess server;
  const QString display = startDisplay(server, xvfb);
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
  server.terminate();
  server.waitForFinished(kHangMs);
}
