// Where the tests leave their pictures for a person to look at: the folder
// "quotio-screenshots" in the system's temporary folder, made when missing.
// Each run overwrites the pictures of the run before; the build tree and the
// sources stay as they were.
#pragma once

#include <QDir>
#include <QString>

inline QString ScreenshotPath(const QString& name) {
  const QString folder = QDir::temp().filePath(QStringLiteral("quotio-screenshots"));
  QDir().mkpath(folder);
  return QDir(folder).filePath(name);
}
