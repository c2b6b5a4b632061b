// Qt tests need one QApplication for the whole run, on the offscreen
// platform unless the environment chooses another.
#include <gtest/gtest.h>

#include <QApplication>

#include "run_temp_folder.h"

int main(int argc, char** argv) {
  UseRunTempFolder(argv[0]);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
