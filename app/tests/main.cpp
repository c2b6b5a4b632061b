// Qt tests need one QApplication for the whole run, on the offscreen
// platform unless the environment chooses another, and a private session bus
// started before anything can reach the developer's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

#include "private_bus.h"

int main(int argc, char** argv) {
  PrivateSessionBus bus;
  if (bus.address().empty()) {
    std::fprintf(stderr, "cannot start a private dbus-daemon --session; is dbus-daemon installed?\n");
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
