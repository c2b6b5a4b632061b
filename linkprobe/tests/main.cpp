// linkprobe's tests: one QApplication with the fonts the window is designed
// for, and a private session bus for the whole run.
#include "Fonts.h"
#include "japanese_messages.h"
#include "qt_test_main.h"

int main(int argc, char** argv) {
  UseJapaneseMessages();
  return RunQtTestsOnPrivateBus(argc, argv, InstallFontSubstitutions);
}
