#include "platform/Clipboard.h"

#include "platform/Memory.h"
#include "platform/RunState.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <xcb/xcb.h>

namespace zol::platform {

namespace {

// An owner that hands over nothing more for this long has gone away; however long the whole
// transfer takes, each piece of it only has to come within this.
constexpr int kStillMs = 30000;
// Far beyond any list of addresses a user pastes.
constexpr qsizetype kMaxText = qsizetype(512) << 20;
// The bytes taken from the owner and decoded at one turn of the event loop, give or take one
// piece: a few milliseconds' work, then the window has its turn. A big paste comes in pieces
// that follow each other at once, and decoding all of it at the end held the window for seconds.
constexpr qsizetype kTurnBytes = qsizetype(1) << 20;

// The room an incremental transfer's text starts with, in bytes: a block this large gets a
// mapping of its own from the allocator, which then grows it without moving it, however long the
// text. Nothing of it is resident until the text fills it.
constexpr qsizetype kMappedRoom = qsizetype(32) << 20;

struct TestDisplay {
  QString name;
};

// Where UTF-8 bytes up to `end` can be cut without splitting a character: before a lead byte
// among the last three, whose sequence may go on past the end. A cut before a byte that continues
// no sequence decodes each side exactly as the whole would, invalid bytes included.
qsizetype wholeCharacters(const char* bytes, qsizetype from, qsizetype end) {
  for (qsizetype i = end - 1; i >= from && i >= end - 3; --i) {
    const auto b = uchar(bytes[i]);
    if (b < 0x80) return end;
    if (b >= 0xC0) return i;
  }
  return end;
}

// One read of the clipboard over an X connection of its own, answered from the event loop: the
// selection asked for as UTF-8 text (else as Latin-1 text), taken whole or in the pieces of an
// incremental transfer. Each turn takes and decodes a bounded number of bytes; the text is
// decoded as its pieces come.
class XReader : public QObject {
 public:
  XReader(QObject* context, std::function<void(const QString&)> done) : context_(context), done_(std::move(done)) {}

  ~XReader() override {
    delete notifier_;
    if (c_) xcb_disconnect(c_);
  }

  void start(const QByteArray& display) {
    c_ = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (xcb_connection_has_error(c_)) {
      finish({});
      return;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    if (!screen) {
      finish({});
      return;
    }
    window_ = xcb_generate_id(c_);
    const uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, XCB_CW_EVENT_MASK, events);
    const char* names[] = {"CLIPBOARD", "UTF8_STRING", "STRING", "INCR", "ZOL_TARNQUILL_CLIPBOARD"};
    xcb_intern_atom_cookie_t cookies[5];
    for (int i = 0; i < 5; ++i) cookies[i] = xcb_intern_atom(c_, 0, uint16_t(std::strlen(names[i])), names[i]);
    xcb_atom_t* atoms[] = {&clipboard_, &utf8_, &string_, &incr_, &property_};
    for (int i = 0; i < 5; ++i) {
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c_, cookies[i], nullptr);
      *atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
      std::free(reply);
    }
    if (property_ == XCB_ATOM_NONE || clipboard_ == XCB_ATOM_NONE) {
      finish({});
      return;
    }
    // Events already read in wait in the connection's queue, where the notifier does not see
    // them: a turn that stops early comes back at the next one.
    next_.setSingleShot(true);
    next_.setInterval(0);
    connect(&next_, &QTimer::timeout, this, [this] { work(); });
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { next_.start(); });
    still_.setSingleShot(true);
    still_.setInterval(kStillMs);
    connect(&still_, &QTimer::timeout, this, [this] { finish({}); });
    ask(utf8_);
  }

 private:
  void ask(xcb_atom_t target) {
    target_ = target;
    text_ = QString();
    bytes_ = QByteArray();
    decoded_ = 0;
    taken_ = 0;
    begun_ = false;
    // Each part decodes as it would within the whole text: invalid bytes as they stand, a
    // byte-order mark kept (decode() drops the one at the start).
    decoder_ = QStringDecoder(target == utf8_ ? QStringDecoder::Utf8 : QStringDecoder::Latin1,
                              QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    xcb_delete_property(c_, window_, property_);
    xcb_convert_selection(c_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    still_.start();
    next_.start();
  }

  // One turn's work: the text read so far decoded, then the events that have come, up to the
  // turn's bytes.
  void work() {
    qsizetype budget = kTurnBytes;
    while (!finished_ && budget > 0) {
      const qsizetype decoded = decode(budget);
      budget -= decoded;
      if (ended_) {
        if (decoded_ == bytes_.size()) {
          finish(std::exchange(text_, QString()));
          return;
        }
        // A character cut at the end of the turn's bytes: the rest at the next turn.
        if (decoded == 0) break;
        continue;
      }
      if (finished_ || budget <= 0) break;
      xcb_generic_event_t* event = xcb_poll_for_event(c_);
      if (!event) {
        // Nothing more for now: the notifier tells when something comes.
        if (xcb_connection_has_error(c_)) {
          finish({});
        } else {
          xcb_flush(c_);
        }
        return;
      }
      budget -= handle(event);
      std::free(event);
    }
    if (finished_) return;
    xcb_flush(c_);
    next_.start();
  }

  // The bytes taken by the event.
  qsizetype handle(const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
      case XCB_SELECTION_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (incremental_ || ended_ || notify->requestor != window_ || notify->selection != clipboard_) return 0;
        if (notify->property == XCB_ATOM_NONE) {
          // Refused in this form: Latin-1 text next, then nothing.
          if (target_ == utf8_ && string_ != XCB_ATOM_NONE) {
            ask(string_);
          } else {
            finish({});
          }
          return 0;
        }
        xcb_get_property_reply_t* reply = take();
        if (!reply) return 0;
        if (reply->type == incr_) {
          // Its deletion asked the owner for the first piece. It holds the text's size, or at
          // least a lower bound of it, when the owner gives one.
          const qsizetype size = xcb_get_property_value_length(reply) >= 4
                                     ? *static_cast<const uint32_t*>(xcb_get_property_value(reply))
                                     : 0;
          makeRoom(std::max(size, kMappedRoom));
          std::free(reply);
          incremental_ = true;
          still_.start();
          return 0;
        }
        ended_ = true;
        still_.stop();
        makeRoom(xcb_get_property_value_length(reply));
        return keep(reply);
      }
      case XCB_PROPERTY_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (!incremental_ || ended_ || notify->window != window_ || notify->atom != property_ ||
            notify->state != XCB_PROPERTY_NEW_VALUE) {
          return 0;
        }
        xcb_get_property_reply_t* reply = take();
        if (!reply) return 0;
        // An empty piece ends the transfer.
        if (xcb_get_property_value_length(reply) == 0) {
          ended_ = true;
          still_.stop();
        } else {
          still_.start();
        }
        return keep(reply);
      }
      default:
        return 0;
    }
  }

  // Room for a text of this many bytes, made once where the size is known: grown as it comes
  // in the heap, a long text is moved into new memory at each doubling, the last move of a big
  // paste alone a wait of a second. A byte gives one character at most.
  void makeRoom(qsizetype bytes) {
    const qsizetype characters = std::min(bytes, kMaxText) + 4;
    if (characters > text_.capacity() && roomFor(std::size_t(characters) * sizeof(QChar))) text_.reserve(characters);
  }

  // Reads and deletes the property; null (and finished) when it cannot be read.
  xcb_get_property_reply_t* take() {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c_, cookie, nullptr);
    if (!reply) finish({});
    return reply;
  }

  // Adds the reply's bytes to those to decode and frees it: how many, 0 (and finished) when
  // the text would grow past its bound.
  qsizetype keep(xcb_get_property_reply_t* reply) {
    const qsizetype size = xcb_get_property_value_length(reply);
    if (taken_ + size > kMaxText) {
      std::free(reply);
      finish({});
      return 0;
    }
    // What is decoded already goes first, so that the bytes kept stay about a piece long.
    if (decoded_ > 0) {
      bytes_.remove(0, decoded_);
      decoded_ = 0;
    }
    bytes_.append(static_cast<const char*>(xcb_get_property_value(reply)), size);
    std::free(reply);
    taken_ += size;
    RunState::of<ClipboardProgress>().taken += size;
    return size;
  }

  // Decodes up to `most` of the bytes taken and not decoded yet, never splitting a character
  // before the transfer has ended: how many were decoded.
  qsizetype decode(qsizetype most) {
    const qsizetype from = decoded_;
    if (!begun_ && target_ == utf8_) {
      // A byte-order mark at the start is no part of the text; elsewhere it is.
      constexpr QByteArrayView kMark = "\xEF\xBB\xBF";
      const QByteArrayView head = QByteArrayView(bytes_).sliced(decoded_);
      if (head.size() < kMark.size() && !ended_ && kMark.startsWith(head)) return 0;
      if (head.startsWith(kMark)) decoded_ += kMark.size();
    }
    begun_ = true;
    qsizetype end = decoded_ + std::min(most - (decoded_ - from), bytes_.size() - decoded_);
    const bool last = ended_ && end == bytes_.size();
    if (target_ == utf8_ && !last) end = wholeCharacters(bytes_.constData(), decoded_, end);
    if (const qsizetype count = end - decoded_; count > 0) {
      const qsizetype size = text_.size();
      const qsizetype room = size + decoder_.requiredSpace(count);
      // Grown by doubling, so that the text is moved a few times in all, not once a turn.
      if (room > text_.capacity()) text_.reserve(std::max(room, 2 * text_.capacity()));
      text_.resize(room);
      const QChar* written =
          decoder_.appendToBuffer(text_.data() + size, QByteArrayView(bytes_.constData() + decoded_, count));
      text_.resize(written - text_.constData());
      decoded_ = end;
    }
    RunState::of<ClipboardProgress>().decoded += decoded_ - from;
    return decoded_ - from;
  }

  void finish(QString text) {
    if (finished_) return;
    finished_ = true;
    still_.stop();
    next_.stop();
    if (notifier_) notifier_->setEnabled(false);
    bytes_ = QByteArray();
    text_ = QString();
    deleteLater();
    if (context_) done_(text);
  }

  QPointer<QObject> context_;
  std::function<void(const QString&)> done_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_atom_t clipboard_ = XCB_ATOM_NONE;
  xcb_atom_t utf8_ = XCB_ATOM_NONE;
  xcb_atom_t string_ = XCB_ATOM_NONE;
  xcb_atom_t incr_ = XCB_ATOM_NONE;
  xcb_atom_t property_ = XCB_ATOM_NONE;
  xcb_atom_t target_ = XCB_ATOM_NONE;
  bool incremental_ = false;
  bool ended_ = false;  // every byte has come
  bool begun_ = false;  // decoding has begun
  bool finished_ = false;
  QByteArray bytes_;  // taken and, from decoded_ on, not decoded yet
  qsizetype decoded_ = 0;
  qsizetype taken_ = 0;  // of the whole text
  QStringDecoder decoder_;
  QString text_;  // decoded so far
  QSocketNotifier* notifier_ = nullptr;
  QTimer next_;  // the next turn's work
  QTimer still_;
};

}  // namespace

ClipboardProgress clipboardProgress() { return RunState::of<ClipboardProgress>(); }

void setClipboardDisplayForTesting(const QString& display) { RunState::of<TestDisplay>().name = display; }

void readClipboardText(QObject* context, std::function<void(const QString&)> done) {
  QString display = RunState::of<TestDisplay>().name;
  QClipboard* clipboard = QGuiApplication::clipboard();
  const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  // The program's own text is at hand; asked of the X server it would have to answer itself.
  if (display.isEmpty() && (!x11 || clipboard->ownsClipboard())) {
    done(clipboard->text());
    return;
  }
  if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
  auto* reader = new XReader(context, std::move(done));
  reader->start(display.toLocal8Bit());
}

}  // namespace zol::platform
