// Whether the program can open a window at all: the graphical platform Qt
// would load, and whether its display server answers. Qt itself ends the
// process (SIGABRT, "could not connect to display") when it cannot connect,
// so the program asks first and runs without a window when it must.
#pragma once

// argv as main() received it, before QApplication has seen it. The platform
// is the one "-platform name" names, else QT_QPA_PLATFORM, else the desktop's
// own (X11 or Wayland); a list "a;b" counts when any entry works. X11 counts
// when a connection to $DISPLAY succeeds (libxcb, loaded at run time, as the
// xcb platform plugin itself needs it), Wayland when its socket accepts a
// connection. Every other platform (offscreen, minimal, vnc, eglfs...)
// counts as usable: it needs no display server.
bool DisplayAvailable(int argc, const char* const* argv);
