// A test's own view of an X server, through libxcb: which windows a program
// has, where their frames are, the states a window manager gave them, and
// the window manager's close request, sent as a close button sends it.
#pragma once

#include <xcb/xcb.h>

#include <QByteArray>
#include <QRect>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "x_window_manager.h"

// The ICCCM window states (WM_STATE, and the initial state of WM_HINTS).
inline constexpr uint32_t kWithdrawnState = 0, kNormalState = 1, kIconicState = 3;

class XClient {
 public:
  explicit XClient(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    connection_ = xcb_connect(name.constData(), nullptr);
    if (xcb_connection_has_error(connection_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  ~XClient() { xcb_disconnect(connection_); }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool connected() const { return root_ != 0; }
  xcb_window_t root() const { return root_; }
  xcb_connection_t* connection() const { return connection_; }

  xcb_atom_t atom(const char* name) const {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

  // The 32-bit values of a window's property (at most `most` of them); empty
  // when it has none.
  std::vector<uint32_t> cardinals(xcb_window_t window, const char* property, uint32_t most = 64) const {
    std::vector<uint32_t> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, most),
        nullptr);
    if (reply && reply->format == 32) {
      const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
      values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
  }

  std::vector<xcb_window_t> children(xcb_window_t window) const {
    std::vector<xcb_window_t> result;
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
    if (reply) {
      const xcb_window_t* data = xcb_query_tree_children(reply);
      result.assign(data, data + xcb_query_tree_children_length(reply));
    }
    std::free(reply);
    return result;
  }

  xcb_window_t parent(xcb_window_t window) const {
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
    const xcb_window_t parent = reply ? reply->parent : xcb_window_t{XCB_WINDOW_NONE};
    std::free(reply);
    return parent;
  }

  // The program's top-level windows (those a window manager is asked to
  // manage: with WM_PROTOCOLS), found by the process id the program puts on
  // them (_NET_WM_PID), under any frames a manager put around them.
  std::vector<xcb_window_t> windowsOf(int64_t pid) const {
    std::vector<xcb_window_t> found;
    Collect(root_, pid, 0, found);
    return found;
  }

  // The window's rectangle on the screen, with its own border (inside any
  // frame).
  QRect geometry(xcb_window_t window) const {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
    QRect rect;
    if (geometry && origin) {
      const int border = geometry->border_width;
      rect = QRect(origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                   geometry->height + 2 * border);
    }
    std::free(geometry);
    std::free(origin);
    return rect;
  }

  // The outer rectangle: the topmost ancestor below the root (a manager's
  // frame), or the window itself when no one framed it.
  QRect frameGeometry(xcb_window_t window) const {
    xcb_window_t top = window;
    for (xcb_window_t up = parent(top); up != XCB_WINDOW_NONE && up != root_; up = parent(up)) top = up;
    return geometry(top);
  }

  bool viewable(xcb_window_t window) const {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return result;
  }

  // WM_STATE, which the window manager sets: Normal or Iconic once it has
  // taken the window on.
  std::optional<uint32_t> wmState(xcb_window_t window) const {
    const std::vector<uint32_t> state = cardinals(window, "WM_STATE");
    if (state.empty()) return std::nullopt;
    return state[0];
  }

  // The initial state the program asked for in WM_HINTS (StateHint set).
  std::optional<uint32_t> initialStateHint(xcb_window_t window) const {
    constexpr uint32_t kStateHint = 1u << 1;
    const std::vector<uint32_t> hints = cardinals(window, "WM_HINTS");
    if (hints.size() < 3 || !(hints[0] & kStateHint)) return std::nullopt;
    return hints[2];
  }

  // What a frame's close button does: WM_DELETE_WINDOW to the window.
  void requestClose(xcb_window_t window) const {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
  }

  // Whether some client (a window manager) redirects the root's map
  // requests: the event masks all clients selected on the root include it.
  bool managerRunning() const { return WindowManagerRunning(connection_, root_); }

 private:
  void Collect(xcb_window_t window, int64_t pid, int depth, std::vector<xcb_window_t>& found) const {
    for (xcb_window_t child : children(window)) {
      const std::vector<uint32_t> owner = cardinals(child, "_NET_WM_PID");
      if (!owner.empty() && owner[0] == pid && !cardinals(child, "WM_PROTOCOLS").empty()) {
        found.push_back(child);
      } else if (depth < 3) {
        Collect(child, pid, depth + 1, found);
      }
    }
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};
