// The window, the evaluation service and everything else on Qt live in a
// part of their own, a shared library the program loads only when a window is
// about to open: the command-line modes never load Qt, ICU, D-Bus or
// fontconfig.
#pragma once

// The part's file name, and the function of it the program calls.
inline constexpr const char* kWindowPartFile = "quotio-window.so";
inline constexpr const char* kWindowPartEntry = "quotio_window_main";

// The entry's type: main()'s arguments as the program received them; returns
// the exit status.
using WindowPartEntry = int (*)(int argc, char** argv);

// Loads the window's part and runs it: the calculator's window, after the
// plain form's batch when the command line names files. Call it once a
// display is known to answer. The part is looked for where the installed
// tree puts it, relative to the program's own file, then beside the program
// (the build tree, a portable copy). Returns the exit status; 1, with a line
// on standard error, when the part cannot be loaded.
int RunWindowPart(int argc, char** argv);
