// Which platform the program runs on: what the user named, else the desktop's
// X11 or Wayland, whichever works; and no display when nothing does.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DisplayProbe.h"

// Each row gives ChooseDisplay a request, where it came from and the set of platforms that work,
// then checks both whether a display is available and which platform is to be set. No real display
// is needed, since the probe is a lambda over the row's set.
TEST(ChooseDisplay, TakesWhatWorksAndNamesItWhenQtMightNotFindIt) {
  struct Case {
    const char* name;
    const char* requested;
    // Decides whether a fallback is allowed: with only xcb working, a request for "wayland" gives
    // "xcb" when this is false, but no display when it is true.
    bool onCommandLine;
    std::set<std::string> working;  // the platforms that work here
    bool available;
    const char* platform;  // QT_QPA_PLATFORM to set, "" to leave it
  };
  const Case cases[] = {
      {"X11 session", "", false, {"xcb"}, true, "xcb"},
      {"Wayland-only session", "", false, {"wayland"}, true, "wayland"},
      {"both: Qt picks by the session", "", false, {"xcb", "wayland"}, true, ""},
      {"Wayland plugin missing, XWayland there", "", false, {"xcb"}, true, "xcb"},
      {"Wayland plugin missing, no X", "", false, {}, false, ""},
      {"nothing", "", false, {}, false, ""},
      {"named and working", "wayland", false, {"wayland", "xcb"}, true, ""},
      {"a list: any entry", "wayland;xcb", false, {"xcb"}, true, ""},
      {"options after the name", "xcb:nograb", false, {"xcb"}, true, ""},
      {"offscreen needs no server", "offscreen", false, {"offscreen"}, true, ""},
      {"environment names a missing plugin: X instead", "wayland", false, {"xcb"}, true, "xcb"},
      {"environment names nothing that works, both do", "eglfs", false, {"xcb", "wayland"}, true, "xcb;wayland"},
      {"environment names nothing that works, nothing does", "wayland", false, {}, false, ""},
      {"the command line's choice is kept", "wayland", true, {"xcb"}, false, ""},
      {"the command line's working choice", "xcb", true, {"xcb"}, true, ""},
  };
  for (const Case& c : cases) {
    // Names the row in a failure's message, since the loop goes on after a failed EXPECT.
    SCOPED_TRACE(c.name);
    // The probe gets one bare platform name at a time: for "xcb:nograb" the set holds just "xcb",
    // so the options must be cut off before the call.
    const DisplayChoice choice = ChooseDisplay(c.requested, c.onCommandLine, [&c](std::string_view platform) {
      return c.working.count(std::string(platform)) > 0;
    });
    EXPECT_EQ(choice.available, c.available);
    EXPECT_EQ(choice.platform, c.platform);
  }
}
