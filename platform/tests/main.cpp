// The desktop layer's tests: one QApplication and a private session bus for
// the whole run.
#include "qt_test_main.h"

int main(int argc, char** argv) { return RunQtTestsOnPrivateBus(argc, argv); }
