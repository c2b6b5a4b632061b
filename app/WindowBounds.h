// The window's bounds from the settings file, checked against the screens:
// a file with garbage, absurd or stale numbers (a width of 0, a position on a
// screen that is gone) must still give a window that comes up whole, and
// bounds that could not be shown must never be written back.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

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
QRect PlaceOnScreen(const QRect& wanted, const QSize& fallback, const QList<QRect>& screens, const QSize& frame = {});

// A top-level window's bounds, kept in a settings file (section FORM: top,
// left, width, height) from one start to the next. Top and left are the
// window's outer corner: its frame's, where a window manager draws one. The
// height is written for the file's readers, but the window's layout decides
// it: it is not read back.
class WindowBounds {
 public:
  // Nothing is read or written yet.
  WindowBounds(QWidget& window, QString settingsFile);

  // Before the window's first show (the window system's window does not
  // exist yet): the stored width and place, each left alone when its key is
  // missing or not an integer, the window moved whole onto a screen with the
  // height that `layOut` (the window's layout, run at once after each
  // change of the width) gives it. So the window is created with its final
  // size, and moved no further than that size needs.
  void Restore(const std::function<void()>& layOut);
  // Restore fits the window on a screen before the window system has framed
  // it, when the frame's size is not known yet. Once it is (call at every
  // move, resize and show), a window whose frame does not lie whole on a
  // screen is placed once more, moved as little as that takes; a window that
  // fits is left where it is.
  void FitFrameOnce();
  // The bounds to the file, unless the window is minimized, maximized or full
  // screen, or its bounds could not be shown again. Where the window system
  // does not let a window know or choose its place (Wayland), top and left
  // are left as the file has them. A file that already holds every value is
  // not rewritten. Throws Exception "%s に書き込めません" when it cannot write.
  void Save() const;

 private:
  // Where the window's frame is, as the file keeps it (see the .cpp).
  QPoint PlaceToStore() const;

  QWidget& window_;
  const QString file_;
  // The place Restore asked for, once it has.
  std::optional<QPoint> asked_;
  // True from Restore until FitFrameOnce has seen the frame.
  bool fitPending_ = false;
};
