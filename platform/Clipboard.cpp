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
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

namespace zol::platform {

namespace {

// An owner that hands over nothing more for this long has gone away; however long the whole
// transfer takes, each piece of it only has to come within this.
constexpr int kStillMs = 30000;
// An owner that has not said within this which forms it offers is asked for them one by one: a
// few never answer the question. One that answers late has its answer passed over.
constexpr int kTargetsMs = 3000;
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

// Left free beside the text: the heap grows by a step or two meanwhile, and a paste refused
// for memory still has to be told.
constexpr std::size_t kSpareRoom = 2 * kHeapStep;
// A text up to this many characters grows without that check, as a list this long is read
// without one: a short paste asks for no more than the rest of the program does.
constexpr qsizetype kUncheckedText = 64 * 1024;

enum class Encoding { Utf8, Utf16, Latin1 };

struct Form {
  const char* name;
  Encoding encoding;
};

// The text's usual forms on X, best first: UTF-8 loses no character, Latin-1 most. Text without
// a charset is what programs on Linux write, UTF-8.
constexpr Form kForms[] = {
    {"UTF8_STRING", Encoding::Utf8},
    {"text/plain;charset=utf-8", Encoding::Utf8},
    {"text/plain;charset=utf-16", Encoding::Utf16},
    {"text/plain", Encoding::Utf8},
    {"STRING", Encoding::Latin1},
};
constexpr int kFormCount = int(std::size(kForms));

// Each part of a text decodes as it would within the whole text: invalid bytes as they stand, a
// byte-order mark kept (decode() drops the one at the start).
constexpr QStringDecoder::Flags kDecoderFlags =
    QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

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
// owner is asked which forms it offers, then for the best of them, and the next when it refuses
// one; the text is taken whole or in the pieces of an incremental transfer. Each turn takes and
// decodes a bounded number of bytes; the text is decoded as its pieces come.
class XReader : public QObject {
 public:
  XReader(QObject* context, std::function<void(const ClipboardText&)> done)
      : context_(context), done_(std::move(done)) {}

  ~XReader() override {
    delete notifier_;
    if (c_) xcb_disconnect(c_);
  }

  void start(const QByteArray& display) {
    guarded([&] { connectTo(display); });
  }

 private:
  // Runs a step of the read. An allocation of the read that fails refuses the paste, which is
  // told, where it would end the program from the event loop; what done does is its own.
  template <typename Step>
  void guarded(Step step) {
    try {
      step();
    } catch (const std::bad_alloc&) {
      if (finished_) throw;
      finish({}, true);
    }
  }

  void connectTo(const QByteArray& display) {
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
    const char* names[4 + kFormCount] = {"CLIPBOARD", "TARGETS", "INCR", "ZOL_TARNQUILL_CLIPBOARD"};
    xcb_atom_t* atoms[4 + kFormCount] = {&clipboard_, &targets_, &incr_, &property_};
    for (int i = 0; i < kFormCount; ++i) {
      names[4 + i] = kForms[i].name;
      atoms[4 + i] = &forms_[i];
    }
    xcb_intern_atom_cookie_t cookies[4 + kFormCount];
    for (int i = 0; i < 4 + kFormCount; ++i) {
      cookies[i] = xcb_intern_atom(c_, 0, uint16_t(std::strlen(names[i])), names[i]);
    }
    for (int i = 0; i < 4 + kFormCount; ++i) {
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
    connect(&next_, &QTimer::timeout, this, [this] { guarded([this] { work(); }); });
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { next_.start(); });
    still_.setSingleShot(true);
    connect(&still_, &QTimer::timeout, this, [this] {
      guarded([this] {
        if (target_ == targets_) {
          chooseForms(nullptr);
        } else {
          finish({});
        }
      });
    });
    if (targets_ == XCB_ATOM_NONE) {
      chooseForms(nullptr);
      return;
    }
    target_ = targets_;
    convert(kTargetsMs);
  }

  void convert(int stillMs) {
    xcb_delete_property(c_, window_, property_);
    xcb_convert_selection(c_, window_, clipboard_, target_, property_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    still_.start(stillMs);
    next_.start();
  }

  // The forms to ask for, best first: those of the owner's list of targets, or every one when
  // it gave none (no answer, or a list without any of them). Frees the list.
  void chooseForms(xcb_get_property_reply_t* targets) {
    asking_.clear();
    if (targets && targets->format == 32) {
      const auto* offered = static_cast<const xcb_atom_t*>(xcb_get_property_value(targets));
      const auto end = offered + xcb_get_property_value_length(targets) / 4;
      for (int i = 0; i < kFormCount; ++i) {
        if (forms_[i] != XCB_ATOM_NONE && std::find(offered, end, forms_[i]) != end) asking_.push_back(i);
      }
    }
    std::free(targets);
    if (asking_.empty()) {
      for (int i = 0; i < kFormCount; ++i) {
        if (forms_[i] != XCB_ATOM_NONE) asking_.push_back(i);
      }
    }
    askNext();
  }

  // Asks for the next form chosen; nothing could be read when none is left.
  void askNext() {
    if (asking_.empty()) {
      finish({});
      return;
    }
    const int form = asking_.front();
    asking_.erase(asking_.begin());
    target_ = forms_[form];
    encoding_ = kForms[form].encoding;
    text_ = QString();
    bytes_ = QByteArray();
    decoded_ = 0;
    taken_ = 0;
    begun_ = false;
    // UTF-16's byte order is settled when its first bytes have come.
    decoder_ =
        QStringDecoder(encoding_ == Encoding::Latin1 ? QStringDecoder::Latin1 : QStringDecoder::Utf8, kDecoderFlags);
    convert(kStillMs);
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
          lost();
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
        if (incremental_ || ended_ || notify->requestor != window_ || notify->selection != clipboard_ ||
            notify->target != target_) {
          return 0;
        }
        if (target_ == targets_) {
          xcb_get_property_reply_t* list = notify->property == XCB_ATOM_NONE ? nullptr : take();
          if (!finished_) chooseForms(list);
          return 0;
        }
        if (notify->property == XCB_ATOM_NONE) {
          // Refused in this form: the next one.
          askNext();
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
    if (characters > text_.capacity() && fits(characters)) text_.reserve(characters);
  }

  // Whether a text of this many characters leaves the program the room it needs beside it.
  static bool fits(qsizetype characters) {
    return characters <= kUncheckedText || roomFor(std::size_t(characters) * sizeof(QChar) + kSpareRoom);
  }

  // Reads and deletes the property; null (and finished) when it cannot be read.
  xcb_get_property_reply_t* take() {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c_, cookie, nullptr);
    if (!reply) lost();
    return reply;
  }

  // The connection has failed: for want of memory for what the owner handed over, or it has gone.
  void lost() {
    if (xcb_connection_has_error(c_) == XCB_CONN_CLOSED_MEM_INSUFFICIENT) throw std::bad_alloc();
    finish({});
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
    if (!begun_ && encoding_ != Encoding::Latin1) {
      // A byte-order mark at the start is no part of the text; elsewhere it is. UTF-16's says
      // its byte order; without one it is little-endian, as programs on X write it.
      const QByteArrayView head = QByteArrayView(bytes_).sliced(decoded_);
      if (encoding_ == Encoding::Utf8) {
        constexpr QByteArrayView kMark = "\xEF\xBB\xBF";
        if (head.size() < kMark.size() && !ended_ && kMark.startsWith(head)) return 0;
        if (head.startsWith(kMark)) decoded_ += kMark.size();
      } else {
        if (head.size() < 2 && !ended_) return 0;
        const bool big = head.startsWith("\xFE\xFF");
        if (big || head.startsWith("\xFF\xFE")) decoded_ += 2;
        decoder_ = QStringDecoder(big ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE, kDecoderFlags);
      }
    }
    begun_ = true;
    qsizetype end = decoded_ + std::min(most - (decoded_ - from), bytes_.size() - decoded_);
    const bool last = ended_ && end == bytes_.size();
    // Cut between whole characters, or whole UTF-16 code units: a pair of surrogates may be
    // cut, as each half decodes to itself.
    if (encoding_ == Encoding::Utf8 && !last) end = wholeCharacters(bytes_.constData(), decoded_, end);
    if (encoding_ == Encoding::Utf16 && !last) end -= (end - decoded_) % 2;
    if (const qsizetype count = end - decoded_; count > 0) {
      const qsizetype size = text_.size();
      const qsizetype room = size + decoder_.requiredSpace(count);
      if (room > text_.capacity()) {
        // Grown by doubling, so that the text is moved a few times in all, not once a turn; by
        // less where memory is short. Where even that has no room the paste is refused.
        const qsizetype doubled = std::max(room, 2 * text_.capacity());
        const qsizetype least = std::max(room, text_.capacity() + text_.capacity() / 8);
        if (fits(doubled)) {
          text_.reserve(doubled);
        } else if (fits(least)) {
          text_.reserve(least);
        } else {
          throw std::bad_alloc();
        }
      }
      text_.resize(room);
      const QChar* written =
          decoder_.appendToBuffer(text_.data() + size, QByteArrayView(bytes_.constData() + decoded_, count));
      text_.resize(written - text_.constData());
      decoded_ = end;
    }
    RunState::of<ClipboardProgress>().decoded += decoded_ - from;
    return decoded_ - from;
  }

  void finish(QString text, bool outOfMemory = false) {
    if (finished_) return;
    finished_ = true;
    still_.stop();
    next_.stop();
    if (notifier_) notifier_->setEnabled(false);
    // What is held of a refused text goes before it is told.
    bytes_ = QByteArray();
    text_ = QString();
    deleteLater();
    if (context_) done_({std::move(text), outOfMemory});
  }

  QPointer<QObject> context_;
  std::function<void(const ClipboardText&)> done_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_atom_t clipboard_ = XCB_ATOM_NONE;
  xcb_atom_t targets_ = XCB_ATOM_NONE;
  xcb_atom_t incr_ = XCB_ATOM_NONE;
  xcb_atom_t property_ = XCB_ATOM_NONE;
  xcb_atom_t forms_[kFormCount] = {};   // kForms' atoms
  xcb_atom_t target_ = XCB_ATOM_NONE;   // asked for: the list of targets or one of the forms
  Encoding encoding_ = Encoding::Utf8;  // of the form asked for
  std::vector<int> asking_;             // the forms to ask for next, best first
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

void readClipboardText(QObject* context, std::function<void(const ClipboardText&)> done) {
  QString display = RunState::of<TestDisplay>().name;
  QClipboard* clipboard = QGuiApplication::clipboard();
  const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  // The program's own text is at hand; asked of the X server it would have to answer itself.
  if (display.isEmpty() && (!x11 || clipboard->ownsClipboard())) {
    ClipboardText read;
    try {
      read.text = clipboard->text();
    } catch (const std::bad_alloc&) {
      read.outOfMemory = true;
    }
    done(read);
    return;
  }
  if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
  auto* reader = new XReader(context, std::move(done));
  reader->start(display.toLocal8Bit());
}

}  // namespace zol::platform
