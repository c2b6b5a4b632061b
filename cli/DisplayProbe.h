// Whether the program can open a window at all: the graphical platform Qt
// would load, whether its plugin is installed, and whether its display server
// answers. Qt itself ends the process (SIGABRT, "could not connect to
// display", "could not find the Qt platform plugin") when it cannot open a
// window, so the program asks first and runs without a window when it must.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// argv as main() received it, before QApplication has seen it. Call it before
// QApplication exists: it also settles which platform Qt loads.
//
// The platform is the one "-platform name" names, else QT_QPA_PLATFORM, else
// the desktop's own: X11 or Wayland. A platform counts when its plugin is
// installed and its server answers: X11 when a connection to $DISPLAY
// succeeds (libxcb, loaded at run time, as the xcb plugin itself needs it),
// Wayland when the compositor's socket accepts a connection. Every other
// platform (offscreen, minimal, vnc, eglfs...) counts as usable: it needs no
// display server. A list "a;b" counts when any entry does (Qt tries them in
// turn).
//
// Without a platform named on the command line, a session where only one of
// X11 and Wayland works runs on that one, whatever Qt would pick by itself: a
// Wayland-only session runs natively on Wayland, and a Wayland session without
// Qt's Wayland plugin falls back to X11 (XWayland) when there is one. So does
// a QT_QPA_PLATFORM naming nothing that works here. The choice is put into
// QT_QPA_PLATFORM for Qt (and for the programs the program starts, which then
// find the same display).
bool DisplayAvailable(int argc, const char* const* argv);

// The decision itself, apart from the system it looks at.
struct DisplayChoice {
  bool available = false;
  // When not empty: what QT_QPA_PLATFORM must say for Qt to load a platform
  // that works.
  std::string platform;
};
// requested: the platform list the command line or QT_QPA_PLATFORM names
// (empty for none); onCommandLine: it came from "-platform", which is the
// user's explicit choice and is never replaced. usable: whether one platform
// (a name without its ":options") works here.
DisplayChoice ChooseDisplay(std::string_view requested, bool onCommandLine,
                            const std::function<bool(std::string_view platform)>& usable);

// Whether a Unix stream socket at `path` accepts a connection (a display
// server's, a compositor's): connects, then closes at once.
bool UnixSocketAnswers(const std::string& path);
