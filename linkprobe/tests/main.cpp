// The window's tests run with one QApplication on the offscreen platform
// (unless the environment chooses another) and a private session bus started
// before anything can reach the developer's own; every process they start
// inherits that bus.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

#include "Fonts.h"
#include "private_bus.h"

int main(int argc, char** argv) {
  PrivateSessionBus bus;
  if (bus.address().empty()) {
    std::fprintf(stderr, "cannot start a private dbus-daemon --session; is dbus-daemon installed?\n");
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallFontSubstitutions();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
