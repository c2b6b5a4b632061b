// Where the tests leave their pictures for a person to look at: the folder
// "quotio-screenshots" in the system's temporary folder, made when missing.
// Each run overwrites the pictures of the run before; the build tree and the
// sources stay as they were.
#pragma once

#include <QDir>
#include <QString>

#include "run_temp_folder.h"

inline QString ScreenshotPath(const QString& name) {
  // Not the run's own temporary folder, which goes when the run ends.
  const QString folder =
      QDir(qEnvironmentVariable(kLastingTempVariable, QDir::tempPath())).filePath(QStringLiteral("quotio-screenshots"));
  QDir().mkpath(folder);
  return QDir(folder).filePath(name);
}
