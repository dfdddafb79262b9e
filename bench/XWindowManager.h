#pragma once

// The window system's side of a bench that runs the built program on X: an Xvfb of the bench's
// own, the X server's window manager, which pings the program's window as window managers do
// (_NET_WM_PING) and times the answers, and keys sent to a window as the keyboard's would come.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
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

inline double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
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

// Whether the window carries this process id as its _NET_WM_PID.
inline bool windowOfProcess(xcb_connection_t* c, xcb_window_t w, qint64 pid) {
  const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
  xcb_get_property_reply_t* p =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  const bool ours = p && xcb_get_property_value_length(p) == 4 &&
                    *static_cast<const uint32_t*>(xcb_get_property_value(p)) == uint32_t(pid);
  std::free(p);
  return ours;
}

// The top-level window of the process that shows on the screen, the largest if several; 0 when none.
inline xcb_window_t windowOf(xcb_connection_t* c, xcb_window_t root, qint64 pid) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return 0;
  xcb_window_t found = 0;
  int largest = 0;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    const xcb_window_t w = children[i];
    if (!windowOfProcess(c, w, pid)) continue;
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
// and places windows as they ask, and pings one window as window managers do (_NET_WM_PING):
// either the next ping a millisecond after the window answered the last one, or one ping every
// `everyMs` whether the window answered or not. The longest time from a ping to its answer is the
// longest wait; a ping still unanswered when it stops has waited until then. An answer goes to
// the root window, to the client that manages its children: the bench.
class WindowManager {
 public:
  explicit WindowManager(const QString& display, int everyMs = 0) : everyMs_(everyMs) {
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
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool managing() const { return managing_; }
  // Pings this window from now on; 0 stops the pings.
  void ping(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    pingLocked(window);
  }
  // Pings the first window of this process that asks to be mapped, from the moment it asks,
  // and measures the waits from then on.
  void pingFirstMapOf(qint64 pid) {
    std::lock_guard lock(mutex_);
    pingLocked(0);
    mappedPid_ = pid;
    mappedAt_.reset();
  }
  // When the window of pingFirstMapOf asked to be mapped, if it has.
  std::optional<Clock::time_point> mappedAt() const {
    std::lock_guard lock(mutex_);
    return mappedAt_;
  }
  xcb_window_t target() const { return target_; }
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
    measureLocked(start);
  }
  // Stops measuring: a ping not answered yet has waited until now.
  void stopMeasuring() {
    std::lock_guard lock(mutex_);
    if (!outstanding_.empty()) noteLocked(msSince(outstanding_.front().second), Clock::now());
    measuring_ = false;
  }
  double longestMs() const {
    std::lock_guard lock(mutex_);
    return longest_;
  }
  // When the longest wait ended, from the start of the measure.
  double longestEndMs() const {
    std::lock_guard lock(mutex_);
    return longestEnd_;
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
  void pingLocked(xcb_window_t window) {
    target_ = window;
    outstanding_.clear();
  }

  void measureLocked(Clock::time_point start) {
    start_ = start;
    measuring_ = true;
    longest_ = 0;
    longestEnd_ = 0;
    measured_ = 0;
    longWaits_.clear();
  }

  void noteLocked(double wait, Clock::time_point at) {
    if (!measuring_) return;
    const double end = msBetween(start_, at);
    if (wait > longest_) {
      longest_ = wait;
      longestEnd_ = end;
    }
    if (wait > 50) longWaits_.emplace_back(wait, end);
  }

  void send(xcb_window_t window, uint32_t serial) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols_;
    event.data.data32[0] = ping_;
    event.data.data32[1] = serial;
    event.data.data32[2] = window;
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c_);
  }

  void mapRequested(xcb_window_t window) {
    xcb_map_window(c_, window);
    std::lock_guard lock(mutex_);
    if (!mappedPid_ || target_ || !windowOfProcess(c_, window, mappedPid_)) return;
    mappedAt_ = Clock::now();
    measureLocked(*mappedAt_);
    pingLocked(window);
  }

  void handle(const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
      case XCB_MAP_REQUEST:
        mapRequested(reinterpret_cast<const xcb_map_request_event_t*>(event)->window);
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
        if (m->type != protocols_ || m->data.data32[0] != ping_) break;
        const uint32_t serial = m->data.data32[1];
        std::lock_guard lock(mutex_);
        // Answers come in the order of their pings; one for a ping no longer waited for is passed over.
        while (!outstanding_.empty() && int32_t(outstanding_.front().first - serial) < 0) outstanding_.pop_front();
        if (outstanding_.empty() || outstanding_.front().first != serial) break;
        const Clock::time_point now = Clock::now();
        noteLocked(msBetween(outstanding_.front().second, now), now);
        outstanding_.pop_front();
        answeredAt_ = now;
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
      {
        std::lock_guard lock(mutex_);
        const Clock::time_point now = Clock::now();
        const bool due = everyMs_ > 0 ? msBetween(sentAt_, now) >= everyMs_
                                      : outstanding_.empty() && msBetween(answeredAt_, now) >= 1;
        if (target_ && due) {
          sentAt_ = now;
          outstanding_.emplace_back(++serial_, now);
          send(target_, serial_);
        }
      }
      ::poll(&fd, 1, 1);
    }
  }

  const int everyMs_;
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
  std::deque<std::pair<uint32_t, Clock::time_point>> outstanding_;  // pings sent, not answered yet
  Clock::time_point sentAt_;
  Clock::time_point answeredAt_;
  qint64 mappedPid_ = 0;
  std::optional<Clock::time_point> mappedAt_;
  bool measuring_ = false;
  Clock::time_point start_;
  double longest_ = 0;
  double longestEnd_ = 0;
  int measured_ = 0;
  std::vector<std::pair<double, double>> longWaits_;  // wait, and when it ended
  std::thread thread_;
};

// A key to the window that has the keyboard, as the keyboard's own key would come: its press
// and release, with the given modifiers held. False when no key gives that symbol.
inline bool pressKey(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_keysym_t symbol,
                     uint16_t modifiers = 0) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* map =
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
  if (!map) return false;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
  xcb_keycode_t code = 0;
  for (int k = 0; k < count && !code; ++k) {
    for (int s = 0; s < map->keysyms_per_keycode; ++s) {
      if (syms[k * map->keysyms_per_keycode + s] == symbol) code = xcb_keycode_t(setup->min_keycode + k);
    }
  }
  std::free(map);
  if (!code) return false;
  for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
    xcb_key_press_event_t key{};
    key.response_type = type;
    key.detail = code;
    key.time = XCB_CURRENT_TIME;
    key.root = root;
    key.event = window;
    key.child = XCB_NONE;
    key.event_x = key.event_y = 20;
    key.state = modifiers;
    key.same_screen = 1;
    xcb_send_event(c, 0, window, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                   reinterpret_cast<const char*>(&key));
  }
  xcb_flush(c);
  return true;
}

}  // namespace zol::bench
