// What the start-up benchmark sees of an X server: the changes of the
// screen's contents, through the DAMAGE extension on the root window, whose
// damage takes in every window drawn on it (no compositor redirects them on
// Xvfb). Each change is timed when its event arrives here, on the monotonic
// clock the benchmark also times its children's start with.
#pragma once

#include <poll.h>
#include <time.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace startup {

// Seconds on the monotonic clock.
inline double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The changes seen in one watch: how many, the first and the last (0 when none).
struct Changes {
  int count = 0;
  double first = 0, last = 0;
};

class ScreenChanges {
 public:
  // Connects to `display` and asks for every damaged rectangle of the root
  // window. With `trace`, each change is written to standard error.
  ScreenChanges(const std::string& display, bool trace) : trace_(trace) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (extension == nullptr || !extension->present) return;
    xcb_damage_query_version_reply_t* version = xcb_damage_query_version_reply(
        connection_, xcb_damage_query_version(connection_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr);
    if (version == nullptr) return;
    std::free(version);
    notify_ = static_cast<uint8_t>(extension->first_event + XCB_DAMAGE_NOTIFY);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Raw rectangles: an event for every drawing, none merged into the
    // damage already reported, so no change goes unseen.
    xcb_damage_create(connection_, xcb_generate_id(connection_), root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(connection_);
  }
  ~ScreenChanges() { xcb_disconnect(connection_); }
  ScreenChanges(const ScreenChanges&) = delete;
  ScreenChanges& operator=(const ScreenChanges&) = delete;

  bool ok() const { return root_ != 0 && !xcb_connection_has_error(connection_); }
  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t root() const { return root_; }

  // Watches until the screen has stayed unchanged for `quiet` seconds after
  // its last change, or, with `firstChange`, after the first change once there
  // has been one; gives up `limit` seconds after the call. `origin` is
  // subtracted from the traced times.
  Changes WaitForQuiet(double quiet, double limit, bool firstChange, double origin) {
    Changes seen;
    const double start = Now();
    const int fd = xcb_get_file_descriptor(connection_);
    while (ok()) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7f) == notify_)
          Take(reinterpret_cast<xcb_damage_notify_event_t*>(event), seen, origin);
        std::free(event);
      }
      const double now = Now();
      if (now - start >= limit) break;
      if ((seen.count > 0 || !firstChange) && now - std::max(start, seen.last) >= quiet) break;
      const double until = seen.count > 0 || !firstChange ? std::max(start, seen.last) + quiet : start + limit;
      pollfd wait{fd, POLLIN, 0};
      poll(&wait, 1, std::max(1, static_cast<int>((std::min(until, start + limit) - now) * 1e3) + 1));
    }
    return seen;
  }

 private:
  void Take(const xcb_damage_notify_event_t* event, Changes& seen, double origin) const {
    const double now = Now();
    // A text caret's blink (every half second while a window has the
    // keyboard focus, as under a window manager) is no change of the frame.
    const bool caret = event->area.width <= kCaretWidest && event->area.height > event->area.width;
    if (trace_)
      std::fprintf(stderr, "  %8.2f ms  %4dx%-4d at %d,%d%s\n", (now - origin) * 1e3, event->area.width,
                   event->area.height, event->area.x, event->area.y, caret ? "  (a caret?)" : "");
    if (caret && seen.count > 0) return;
    if (seen.count++ == 0) seen.first = now;
    seen.last = now;
  }

  // The widest change still taken for a caret: a caret's few pixels and the
  // margin Qt repaints around it.
  static constexpr int kCaretWidest = 8;

  bool trace_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  uint8_t notify_ = 0;
};

}  // namespace startup
