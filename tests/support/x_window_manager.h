// Whether a window manager runs on an X server: one holds the root window's
// substructure redirect. Only asked, so that a manager starting meanwhile
// never finds the redirect taken by the question.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>

inline bool WindowManagerRunning(xcb_connection_t* connection, xcb_window_t root) {
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr);
  const bool redirected = reply && (reply->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
  std::free(reply);
  return redirected;
}
