// The environment of a test program and of every process it starts, set by
// the test and never taken over from whoever runs it: a locale, HOME and the
// XDG folders inside the test's own temporary folder. A fresh machine has no
// locale set, a developer's desktop has a display, a session bus and a
// configuration; a test passes on both only when it depends on neither.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace test_env {

// The locales a test picks from: plain UTF-8 where no language is compared,
// Japanese where the programs' Japanese texts are (scripts/install-deps.sh
// compiles it).
inline constexpr char kPlainLocale[] = "C.UTF-8";
inline constexpr char kJapaneseLocale[] = "ja_JP.UTF-8";

// What a started process takes over from the test program: where programs
// are, the test's private bus, the run's temporary folder, and the options of
// the sanitizers a build runs under.
inline constexpr const char* kPassedOn[] = {
    "PATH", "DBUS_SESSION_BUS_ADDRESS", "TMPDIR", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"};

// Set in every environment ForProcess makes: a test program started with it
// (a helper a test runs, this program again) has its environment from its
// test already.
inline constexpr char kSetByTestVariable[] = "QUOTIO_TEST_ENVIRONMENT";

// HOME, the XDG base folders (https://specifications.freedesktop.org) and
// the runtime folder, all in `home`, which must be private (mode 0700, as a
// runtime folder must be; QTemporaryDir and mkdtemp make it so).
inline void InsertHome(QProcessEnvironment& env, const QString& home) {
  const QDir dir(home);
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral(".config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral(".local/share")));
  env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral(".local/state")));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral(".cache")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
}

// The whole environment of a process a test starts: the variables above, the
// locale, HOME and the XDG folders in `home`, and Qt's offscreen platform.
// No display, no desktop session: a test that wants one inserts it.
inline QProcessEnvironment ForProcess(const QString& home, const char* locale = kJapaneseLocale) {
  const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
  QProcessEnvironment env;
  for (const char* name : kPassedOn) {
    if (inherited.contains(QLatin1String(name))) env.insert(QLatin1String(name), inherited.value(QLatin1String(name)));
  }
  env.insert(QStringLiteral("LANG"), QLatin1String(locale));
  env.insert(QStringLiteral("LC_ALL"), QLatin1String(locale));
  InsertHome(env, home);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QLatin1String(kSetByTestVariable), QStringLiteral("1"));
  return env;
}

// The same for the test program itself, first thing in main() (after the
// run's temporary folder exists, in which `home` lies): what it reads of its
// environment in its own process, and what a process started without an
// environment of its own (by the code under test, say) inherits. Variables
// that point at a desktop (a display, a session, a configuration) go, the
// ones that choose how the run goes (QT_QPA_PLATFORM, the tests' own) stay.
// A helper started by a test keeps the environment its test gave it (its
// display, its compositor's runtime folder).
inline void UseForThisProgram(const QString& home, const char* locale) {
  if (qEnvironmentVariableIsSet(kSetByTestVariable)) return;
  QDir().mkpath(home);
  QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  for (const char* name : {"LANGUAGE", "LC_CTYPE", "LC_MESSAGES", "LC_NUMERIC", "DISPLAY", "WAYLAND_DISPLAY",
                           "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS",
                           "SESSION_MANAGER", "AT_SPI_BUS_ADDRESS", "QT_ACCESSIBILITY"})
    qunsetenv(name);
  qputenv("LANG", locale);
  qputenv("LC_ALL", locale);
  QProcessEnvironment env;
  InsertHome(env, home);
  for (const QString& name : env.keys()) qputenv(name.toLatin1().constData(), env.value(name).toLocal8Bit());
}

}  // namespace test_env
