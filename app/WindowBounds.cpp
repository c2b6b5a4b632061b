#include "WindowBounds.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

#include "IniFile.h"

namespace {

constexpr std::string_view kSection = "FORM";

// Whether windows know and choose their place on the screen. A Wayland client
// does not: the compositor places it, and Qt reports the place it last asked
// for, not where the window is.
bool WindowPlaceIsKnown() { return !QGuiApplication::platformName().startsWith(u"wayland"_qs); }

// The screens' available areas (without panels and docks).
QList<QRect> ScreenAreas() {
  QList<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.push_back(screen->availableGeometry());
  return areas;
}

// Whether the file's key holds value (value ^ 1 differs from it, so a missing
// key never matches).
bool Holds(const TIniFile& ini, std::string_view key, int value) {
  return ini.ReadInteger(kSection, key, value ^ 1) == value;
}

}  // namespace

QRect BoundsFromNumbers(int left, int top, int width, int height) {
  constexpr int kFar = 1'000'000;
  return QRect(std::clamp(left, -kFar, kFar), std::clamp(top, -kFar, kFar), std::clamp(width, 0, kFar),
               std::clamp(height, 0, kFar));
}

bool BoundsCanBeShown(const QRect& bounds, const QList<QRect>& screens) {
  if (bounds.width() < kMinimumWindowWidth || bounds.height() <= 0) return false;
  if (screens.isEmpty()) return true;
  int widest = 0, tallest = 0;
  bool overlaps = false;
  for (const QRect& screen : screens) {
    widest = std::max(widest, screen.width());
    tallest = std::max(tallest, screen.height());
    overlaps = overlaps || screen.intersects(bounds);
  }
  return overlaps && bounds.width() <= widest && bounds.height() <= tallest;
}

QRect PlaceOnScreen(const QRect& wanted, const QSize& fallback, const QList<QRect>& screens, const QSize& frame) {
  QRect bounds = wanted;
  if (bounds.width() < kMinimumWindowWidth) bounds.setWidth(fallback.width());
  if (bounds.height() <= 0) bounds.setHeight(fallback.height());
  if (screens.isEmpty()) return bounds;

  const QRect framed(bounds.topLeft(), bounds.size() + frame);
  const QRect* target = &screens.front();
  long long bestOverlap = -1;
  for (const QRect& screen : screens) {
    if (screen.contains(framed)) return bounds;
    const QRect common = screen.intersected(framed);
    const long long overlap = common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
    if (overlap > bestOverlap) {
      bestOverlap = overlap;
      target = &screen;
    }
  }
  const QRect& area = *target;
  bounds.setWidth(std::max(1, std::min(bounds.width(), area.width() - frame.width())));
  bounds.setHeight(std::max(1, std::min(bounds.height(), area.height() - frame.height())));
  const QSize outer = bounds.size() + frame;
  const int left =
      std::clamp(bounds.x(), area.left(), std::max(area.left(), area.left() + area.width() - outer.width()));
  const int top = std::clamp(bounds.y(), area.top(), std::max(area.top(), area.top() + area.height() - outer.height()));
  bounds.moveTopLeft(QPoint(left, top));
  return bounds;
}

WindowBounds::WindowBounds(QWidget& window, QString settingsFile) : window_(window), file_(std::move(settingsFile)) {}

void WindowBounds::Restore(const std::function<void()>& layOut) {
  const TIniFile ini(file_);
  const QRect stored =
      BoundsFromNumbers(ini.ReadInteger(kSection, "left", window_.x()), ini.ReadInteger(kSection, "top", window_.y()),
                        ini.ReadInteger(kSection, "width", window_.width()), window_.height());
  // The width first, then the layout for it, and only then the place: it is
  // the height the layout gives that has to fit on the screen.
  window_.resize(PlaceOnScreen(stored, window_.size(), ScreenAreas()).width(), window_.height());
  layOut();
  const QSize frame = window_.frameGeometry().size() - window_.size();
  const QRect bounds = PlaceOnScreen(QRect(stored.topLeft(), window_.size()), window_.size(), ScreenAreas(), frame);
  // Before the window system's window exists the corner is taken as the
  // frame's. No resize after its creation (before the manager has framed
  // it) may turn the corner into the client area's.
  window_.move(bounds.topLeft());
  if (bounds.size() != window_.size()) {
    window_.resize(bounds.width(), window_.height());
    layOut();
  }
  asked_ = bounds.topLeft();
  fitPending_ = true;
}

void WindowBounds::FitFrameOnce() {
  if (!fitPending_ || window_.frameGeometry() == window_.geometry()) return;
  fitPending_ = false;
  const QRect now(window_.pos(), window_.size());
  const QRect placed =
      PlaceOnScreen(now, window_.size(), ScreenAreas(), window_.frameGeometry().size() - window_.size());
  if (placed == now) return;
  window_.move(placed.topLeft());
  window_.resize(placed.width(), window_.height());
  asked_ = placed.topLeft();
}

QPoint WindowBounds::PlaceToStore() const {
  // pos() is the frame's corner once the manager has framed the window. At a
  // fractional scale Qt gives it as the client area's place less the frame's
  // margins, each rounded to its own scaled pixel, and so up to a pixel off
  // the place the window was asked to take and took. A place within that
  // rounding of the one asked for is the one asked for: a window no one moved
  // comes back to the same screen pixel start after start, rather than
  // creeping a pixel each time. (A move by the user of a single pixel at such
  // a scale is not kept.)
  const QPoint now = window_.pos();
  if (!asked_ || window_.devicePixelRatioF() == 1.0) return now;
  const QPoint off = now - *asked_;
  return std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1 ? *asked_ : now;
}

void WindowBounds::Save() const {
  if (window_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  // Bounds no one could see (a window never mapped) would make every later
  // start invisible as well.
  if (!BoundsCanBeShown(QRect(window_.pos(), window_.size()), ScreenAreas())) return;
  TIniFile ini(file_);
  const int width = window_.width(), height = window_.height();
  const bool sizeHeld = Holds(ini, "width", width) && Holds(ini, "height", height);
  // One rewrite of the file for the keys, in this order.
  if (WindowPlaceIsKnown()) {
    const QPoint place = PlaceToStore();
    if (sizeHeld && Holds(ini, "top", place.y()) && Holds(ini, "left", place.x())) return;
    ini.WriteIntegers(kSection, {{"top", place.y()}, {"left", place.x()}, {"width", width}, {"height", height}});
  } else if (!sizeHeld) {
    ini.WriteIntegers(kSection, {{"width", width}, {"height", height}});
  }
}
