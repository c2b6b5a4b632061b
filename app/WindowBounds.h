// The window's bounds from the settings file, checked against the screens:
// a file with garbage, absurd or stale numbers (a width of 0, a position on a
// screen that is gone) must still give a window that comes up whole, and
// bounds that could not be shown must never be written back.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Narrower than this the window's buttons and labels no longer fit beside
// one another, and the edit line would have no width left.
inline constexpr int kMinimumWindowWidth = 120;

// Bounds from the four numbers of a settings file, each first brought into a
// range far beyond any screen (a million pixels either way), so that no edge
// of the rectangle overflows an int; the checks below then reject them.
QRect BoundsFromNumbers(int left, int top, int width, int height);

// True when `bounds` (position and client size) can be shown: at least
// kMinimumWindowWidth wide, a positive height, no wider or taller than the
// largest screen, and overlapping some screen. Without screens any bounds
// of a sound size count.
bool BoundsCanBeShown(const QRect& bounds, const QList<QRect>& screens);

// Bounds are the window's position (its frame's top-left corner, as the
// settings file keeps it) and its client size.
//
// Where to show a window that asks for `wanted`: wanted itself when it lies
// whole on one of the screens (their available areas). Otherwise its width,
// or fallback's when wanted's is not sound (below kMinimumWindowWidth), capped
// at the screen's, and the position moved as little as it takes to put the
// whole window on the screen it overlaps most (the first screen when it
// overlaps none). `frame` is what the window system's frame adds to the
// client size; the whole framed window must fit.
QRect PlaceOnScreen(const QRect& wanted, const QSize& fallback, const QList<QRect>& screens,
                    const QSize& frame = {});
