// The bare Qt window that startup_bench compares the calculator with: a
// program on Qt Widgets alone that shows an empty window and ends after its
// first paint, writing the same step times as the benchmark's child.
#include <QApplication>
#include <QWidget>

#include "startup_steps.h"

using startup::FirstPaint;
using startup::Stamp;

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
