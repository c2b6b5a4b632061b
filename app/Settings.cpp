/*
 * Works out which ini file a run of the program reads and writes. DefaultSettingsFileName passes
 * the running program's path and the user's configuration folder to SettingsFileLocation, which
 * tries the file beside the program first and otherwise settles on the per-user one, making its
 * folder and seeding its contents on the way. Nothing is remembered between calls, so each call
 * looks at the disk afresh.
 */
#include "Settings.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Help.h"

namespace {

// access() rather than the permission bits: it also knows read-only mounts
// and the rights of the running user.
bool Writable(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

}  // namespace

QString SettingsFileNameFor(const QString& programPath) {
  const qsizetype nameStart = programPath.lastIndexOf(u'/') + 1;  // 0 when no "/"
  const qsizetype dot = programPath.lastIndexOf(u'.');
  // Strictly greater, so a leading "." is no extension: for /opt/.quotio both indexes are 5 and
  // the result is /opt/.quotio.ini.
  if (dot > nameStart) return programPath.left(dot + 1) + QStringLiteral("ini");
  return programPath + QStringLiteral(".ini");
}

QString UserConfigHome() {
  QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
  return QDir::homePath() + QStringLiteral("/.config");
}

bool IsInstalledProgram(const QString& programPath) {
  const QString programFolder = QFileInfo(programPath).absolutePath();
  return QFileInfo(QDir(programFolder).filePath(InstalledDataFolderFromProgram())).isDir();
}

QString SettingsFileLocation(const QString& programPath, const QString& configHome) {
  QString beside = SettingsFileNameFor(programPath);
  const QFileInfo besideInfo(beside);
  const bool besideExists = besideInfo.isFile();
  if (!IsInstalledProgram(programPath) && (besideExists ? Writable(beside) : Writable(besideInfo.absolutePath())))
    return beside;

  const QString folder = QDir(configHome).filePath(QStringLiteral("quotio"));
  QString user = QDir(folder).filePath(besideInfo.fileName());
  QDir().mkpath(folder);
  if (besideExists && !QFileInfo::exists(user)) {
    // The contents only: a copy would keep the read-only bits of the original.
    QFile from(beside), to(user);
    // The source is opened first, so an unreadable one leaves no empty file behind; NewOnly
    // refuses a file that has appeared since the check above.
    if (from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly | QIODevice::NewOnly)) to.write(from.readAll());
  }
  return user;
}

QString DefaultSettingsFileName() {
  return SettingsFileLocation(QCoreApplication::applicationFilePath(), UserConfigHome());
}
