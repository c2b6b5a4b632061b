// What the start-up benchmark's child and the bare window it is compared with
// both do: write each step's time, and end once the window is first painted.
#pragma once

#include <time.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace startup {

// Seconds on the monotonic clock, which both processes share.
inline double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One line "<step> <time>" on standard output, which the benchmark reads.
inline void Stamp(const char* step) { std::printf("%s %.9f\n", step, Now()); }

// Ends the event loop once the widget has been painted for the first time:
// the paint is then flushed to the X server before the loop runs again.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QWidget& w) { w.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return false;
  }

 private:
  bool seen_ = false;
};

}  // namespace startup
