// The main() of a Qt test program whose tests reach the session bus: a
// private bus started before anything can reach the developer's own (every
// process the tests start inherits it), then one QApplication for the whole
// run, on the offscreen platform unless the environment chooses another. The
// program's own locale is Japanese (the windows' texts the tests compare are),
// its HOME and XDG folders lie in the run's temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cstdio>

#include "private_bus.h"
#include "run_temp_folder.h"
#include "test_environment.h"

// setUp, when given, runs once the application exists (font substitutions,
// say). Temporary files go to the run's own folder (run_temp_folder.h).
inline int RunQtTestsOnPrivateBus(int argc, char** argv, void (*setUp)() = nullptr) {
  if (!UseRunTempFolder(argv[0])) {
    std::fprintf(stderr, "cannot make the run's temporary folder\n");
    return 1;
  }
  test_env::UseForThisProgram(QDir::temp().filePath(QStringLiteral("home")), test_env::kJapaneseLocale);
  PrivateSessionBus bus;
  if (bus.address().empty()) {
    std::fprintf(stderr, "cannot start a private dbus-daemon --session; is dbus-daemon installed?\n");
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (setUp) setUp();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
