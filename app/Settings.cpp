#include "Settings.h"

#include <QCoreApplication>

QString SettingsFileNameFor(const QString& programPath) {
  const qsizetype nameStart = programPath.lastIndexOf(u'/') + 1;  // 0 when no "/"
  const qsizetype dot = programPath.lastIndexOf(u'.');
  if (dot > nameStart) return programPath.left(dot + 1) + QStringLiteral("ini");
  return programPath + QStringLiteral(".ini");
}

QString DefaultSettingsFileName() {
  return SettingsFileNameFor(QCoreApplication::applicationFilePath());
}
