// Qt tests need one QApplication for the whole run, on the offscreen
// platform unless the environment chooses another, in a Japanese locale with
// HOME and the XDG folders in the run's temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "run_temp_folder.h"
#include "test_environment.h"

int main(int argc, char** argv) {
  if (UseRunTempFolder(argv[0]))
    test_env::UseForThisProgram(QDir::temp().filePath(QStringLiteral("home")), test_env::kJapaneseLocale);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
