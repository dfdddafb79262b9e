#pragma once

// The bench's own window manager on an X server of its own, which feels the program's window wait
// as the window system does: it pings the window (_NET_WM_PING) and times the answers.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <xcb/xcb.h>

namespace zol::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

inline xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

// An X server of the bench's own: its display, empty when it did not start.
inline QString startXvfb(QProcess& server) {
  server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x900x24"});
  if (!server.waitForStarted(30000)) return {};
  QByteArray number;
  QElapsedTimer clock;
  clock.start();
  while (!number.endsWith('\n') && clock.elapsed() < 30000) {
    server.waitForReadyRead(100);
    number += server.readAllStandardOutput();
  }
  return number.endsWith('\n') ? ":" + QString::fromLatin1(number.trimmed()) : QString();
}

// The top-level window of the process that shows on the screen, the largest if several; 0 when none.
inline xcb_window_t windowOf(xcb_connection_t* c, xcb_window_t root, qint64 pid) {
  const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return 0;
  xcb_window_t found = 0;
  int largest = 0;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    const xcb_window_t w = children[i];
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool ours = p && xcb_get_property_value_length(p) == 4 &&
                      *static_cast<const uint32_t*>(xcb_get_property_value(p)) == uint32_t(pid);
    std::free(p);
    if (!ours) continue;
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const int area = g ? g->width * g->height : 0;
    std::free(g);
    if (shown && area > largest) {
      largest = area;
      found = w;
    }
  }
  std::free(tree);
  return found;
}

// The window manager of the bench's X server, from a thread and a connection of its own: it maps
// and places windows as they ask, and pings one window as window managers do (_NET_WM_PING), the
// next ping a millisecond after the window answered the last one. The longest time from a ping
// to its answer is the longest wait; a ping still unanswered when it stops has waited until then.
// An answer goes to the root window, to the client that manages its children: the bench.
class WindowManager {
 public:
  explicit WindowManager(const QString& display) {
    c_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    protocols_ = atom(c_, "WM_PROTOCOLS");
    ping_ = atom(c_, "_NET_WM_PING");
    const uint32_t mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_generic_error_t* error =
        xcb_request_check(c_, xcb_change_window_attributes_checked(c_, root_, XCB_CW_EVENT_MASK, mask));
    managing_ = !error;
    std::free(error);
    if (managing_) thread_ = std::thread([this] { run(); });
  }
  ~WindowManager() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    xcb_disconnect(c_);
  }
  bool managing() const { return managing_; }
  // Pings this window from now on; a ping to the window before, still unanswered, is forgotten.
  void ping(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    target_ = window;
    outstanding_ = false;
  }
  // One more ping answered: the window's event loop has turned since this call.
  bool roundTrip(int timeoutMs) const {
    const int before = answered_;
    const auto start = Clock::now();
    while (answered_ <= before + 1 && msSince(start) < timeoutMs) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return answered_ > before + 1;
  }
  // The waits count from now on; those over 50 ms are kept with their end.
  void measureFrom(Clock::time_point start) {
    std::lock_guard lock(mutex_);
    start_ = start;
    measuring_ = true;
    longest_ = 0;
    measured_ = 0;
    longWaits_.clear();
  }
  // Stops measuring: a ping not answered yet has waited until now.
  void stopMeasuring() {
    std::lock_guard lock(mutex_);
    if (outstanding_) noteLocked(msSince(sentAt_), Clock::now());
    measuring_ = false;
  }
  double longestMs() const {
    std::lock_guard lock(mutex_);
    return longest_;
  }
  // Pings answered while measuring.
  int measured() const {
    std::lock_guard lock(mutex_);
    return measured_;
  }
  std::vector<std::pair<double, double>> longWaits() const {
    std::lock_guard lock(mutex_);
    return longWaits_;
  }

 private:
  void noteLocked(double wait, Clock::time_point at) {
    if (!measuring_) return;
    longest_ = std::max(longest_, wait);
    if (wait > 50) longWaits_.emplace_back(wait, std::chrono::duration<double, std::milli>(at - start_).count());
  }

  void send(xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols_;
    event.data.data32[0] = ping_;
    event.data.data32[1] = ++serial_;
    event.data.data32[2] = window;
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c_);
  }

  void handle(const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
      case XCB_MAP_REQUEST:
        xcb_map_window(c_, reinterpret_cast<const xcb_map_request_event_t*>(event)->window);
        break;
      case XCB_CONFIGURE_REQUEST: {
        // Every window gets the place and size it asks for.
        const auto* request = reinterpret_cast<const xcb_configure_request_event_t*>(event);
        uint32_t values[7];
        int n = 0;
        const uint16_t mask = request->value_mask;
        if (mask & XCB_CONFIG_WINDOW_X) values[n++] = uint32_t(request->x);
        if (mask & XCB_CONFIG_WINDOW_Y) values[n++] = uint32_t(request->y);
        if (mask & XCB_CONFIG_WINDOW_WIDTH) values[n++] = request->width;
        if (mask & XCB_CONFIG_WINDOW_HEIGHT) values[n++] = request->height;
        if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values[n++] = request->border_width;
        if (mask & XCB_CONFIG_WINDOW_SIBLING) values[n++] = request->sibling;
        if (mask & XCB_CONFIG_WINDOW_STACK_MODE) values[n++] = request->stack_mode;
        xcb_configure_window(c_, request->window, mask, values);
        break;
      }
      case XCB_CLIENT_MESSAGE: {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (m->type != protocols_ || m->data.data32[0] != ping_ || m->data.data32[1] != serial_) break;
        std::lock_guard lock(mutex_);
        if (!outstanding_) break;
        outstanding_ = false;
        answeredAt_ = Clock::now();
        noteLocked(std::chrono::duration<double, std::milli>(answeredAt_ - sentAt_).count(), answeredAt_);
        ++answered_;
        if (measuring_) ++measured_;
        break;
      }
      default:
        break;
    }
  }

  void run() {
    pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
    while (!stopping_ && !xcb_connection_has_error(c_)) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        handle(event);
        std::free(event);
      }
      xcb_flush(c_);
      const xcb_window_t target = target_;
      {
        std::lock_guard lock(mutex_);
        if (target && !outstanding_ && msSince(answeredAt_) >= 1) {
          outstanding_ = true;
          sentAt_ = Clock::now();
          send(target);
        }
      }
      ::poll(&fd, 1, 1);
    }
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t protocols_ = XCB_ATOM_NONE;
  xcb_atom_t ping_ = XCB_ATOM_NONE;
  bool managing_ = false;
  std::atomic<xcb_window_t> target_{0};
  std::atomic<bool> stopping_{false};
  std::atomic<int> answered_{0};
  uint32_t serial_ = 0;
  mutable std::mutex mutex_;
  bool outstanding_ = false;
  Clock::time_point sentAt_;
  Clock::time_point answeredAt_;
  bool measuring_ = false;
  Clock::time_point start_;
  double longest_ = 0;
  int measured_ = 0;
  std::vector<std::pair<double, double>> longWaits_;  // wait, and when it ended
  std::thread thread_;
};
}  // namespace zol::bench
