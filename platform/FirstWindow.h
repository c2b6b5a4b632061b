// How a program's first window comes up. A program started by another to
// serve it (the DDE client starts a server that does not answer) is asked
// through its environment to stay out of the way: with QUOTIO_START_MINIMIZED
// set to 1, its first window is shown minimized and does not take the focus.
#pragma once

class QWidget;

// The environment variable, and the value that asks for a minimized start.
inline constexpr char kStartMinimizedVariable[] = "QUOTIO_START_MINIMIZED";

// Shows the program's first window: minimized and without activating it when
// the environment asks for that, normally otherwise. The request is taken out
// of the environment, so it applies to this one window and reaches no program
// started later.
void ShowFirstWindow(QWidget& window);
