#include "WindowBounds.h"

#include <algorithm>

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

QRect PlaceOnScreen(const QRect& wanted, const QSize& fallback, const QList<QRect>& screens,
                    const QSize& frame) {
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
  const int left = std::clamp(bounds.x(), area.left(), std::max(area.left(), area.left() + area.width() - outer.width()));
  const int top = std::clamp(bounds.y(), area.top(), std::max(area.top(), area.top() + area.height() - outer.height()));
  bounds.moveTopLeft(QPoint(left, top));
  return bounds;
}
