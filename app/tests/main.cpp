// The window's, the batch's and the service's tests: one QApplication and a
// private session bus for the whole run.
#include "japanese_messages.h"
#include "qt_test_main.h"

int main(int argc, char** argv) {
  UseJapaneseMessages();
  return RunQtTestsOnPrivateBus(argc, argv);
}
