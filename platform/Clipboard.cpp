#include "platform/Clipboard.h"

#include "platform/RunState.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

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

struct TestDisplay {
  QString name;
};

// One read of the clipboard over an X connection of its own, answered from the event loop: the
// selection asked for as UTF-8 text (else as Latin-1 text), taken whole or in the pieces of an
// incremental transfer.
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
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { pump(); });
    still_.setSingleShot(true);
    still_.setInterval(kStillMs);
    connect(&still_, &QTimer::timeout, this, [this] { finish({}); });
    ask(utf8_);
  }

 private:
  void ask(xcb_atom_t target) {
    target_ = target;
    xcb_delete_property(c_, window_, property_);
    xcb_convert_selection(c_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    still_.start();
    pump();
  }

  // Every event that has come, also those read in while a reply was awaited.
  void pump() {
    while (!finished_) {
      xcb_generic_event_t* event = xcb_poll_for_event(c_);
      if (!event) break;
      handle(event);
      std::free(event);
    }
    if (!finished_ && xcb_connection_has_error(c_)) finish({});
    if (!finished_) xcb_flush(c_);
  }

  void handle(const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
      case XCB_SELECTION_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (incremental_ || notify->requestor != window_ || notify->selection != clipboard_) return;
        if (notify->property == XCB_ATOM_NONE) {
          // Refused in this form: Latin-1 text next, then nothing.
          if (target_ == utf8_ && string_ != XCB_ATOM_NONE) {
            ask(string_);
          } else {
            finish({});
          }
          return;
        }
        QByteArray bytes;
        xcb_atom_t type = XCB_ATOM_NONE;
        if (!take(&bytes, &type)) return;
        if (type == incr_) {
          // Its deletion asked the owner for the first piece.
          incremental_ = true;
          still_.start();
          return;
        }
        finish(decode(bytes));
        return;
      }
      case XCB_PROPERTY_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (!incremental_ || notify->window != window_ || notify->atom != property_ ||
            notify->state != XCB_PROPERTY_NEW_VALUE) {
          return;
        }
        QByteArray bytes;
        xcb_atom_t type = XCB_ATOM_NONE;
        if (!take(&bytes, &type)) return;
        still_.start();
        // An empty piece ends the transfer.
        if (bytes.isEmpty()) {
          finish(decode(data_));
        } else if (data_.size() + bytes.size() > kMaxText) {
          finish({});
        } else {
          data_ += bytes;
        }
        return;
      }
      default:
        return;
    }
  }

  // Reads and deletes the property; false (and finished) when it cannot be read.
  bool take(QByteArray* bytes, xcb_atom_t* type) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c_, cookie, nullptr);
    if (!reply) {
      finish({});
      return false;
    }
    *type = reply->type;
    *bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return true;
  }

  QString decode(const QByteArray& bytes) const {
    return target_ == utf8_ ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
  }

  void finish(const QString& text) {
    if (finished_) return;
    finished_ = true;
    still_.stop();
    if (notifier_) notifier_->setEnabled(false);
    data_ = QByteArray();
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
  bool finished_ = false;
  QByteArray data_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer still_;
};

}  // namespace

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
