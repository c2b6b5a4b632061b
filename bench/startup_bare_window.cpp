// The bare Qt window that startup_bench compares the calculator with: a
// program on Qt Widgets alone that shows an empty window and ends after its
// first paint, writing the same step times as the benchmark's child.
#include <time.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

void Stamp(const char* step) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  std::printf("%s %.9f\n", step, static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9);
}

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

}  // namespace

int main(int argc, char** argv) {
  Stamp("main");
  QApplication application(argc, argv);
  Stamp("application");
  QWidget window;
  window.resize(400, 300);
  FirstPaint painted(window);
  window.show();
  Stamp("window");
  QApplication::exec();
  Stamp("painted");
  return 0;
}
