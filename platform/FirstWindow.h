// How a program's first window comes up. A program started by another to
// serve it (the DDE client starts a server that does not answer) is asked
// through its environment to stay out of the way: with QUOTIO_START_MINIMIZED
// set to 1, its first window maps iconic and does not take the focus.
#pragma once

class QWidget;

// The environment variable, and the value that asks for a minimized start.
inline constexpr char kStartMinimizedVariable[] = "QUOTIO_START_MINIMIZED";

// Shows the program's first window: iconic and without activating it when
// the environment asks for that, normally otherwise. The request is taken out
// of the environment, so it applies to this one window and reaches no program
// started later.
//
// An iconic start is a start state the window system is given before the
// window is mapped (on X11 the initial state of WM_HINTS, which window
// managers honour; a state asked for after the map is a request they may
// ignore). The state is set at the window's show event, after the window's
// own first-show work (its place and size) and just before the map: the xcb
// platform creates the window-system window when a state is set, and drops
// the start state again when the window's geometry changes after that.
//
// Wayland has no start state: a compositor maps the window at its first
// frame. The window asks the compositor to minimize it (xdg-shell's
// set_minimized) right after that frame; a compositor may honour it late,
// give the window the keyboard focus in between, or ignore it (one without
// minimized windows). The window never asks for the focus itself.
void ShowFirstWindow(QWidget& window);
