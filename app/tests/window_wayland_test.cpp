// The real program in a Wayland session with no X server: it runs natively on
// Wayland, its window comes up, its service takes its name, and a termination
// signal ends it cleanly with its settings saved.
#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "IniFile.h"
#include "headless_wayland.h"
#include "window_support.h"

namespace {

// Whether the process has the Wayland platform plugin loaded.
bool RunsOnWayland(qint64 pid) {
  QFile maps(QString("/proc/%1/maps").arg(pid));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libqwayland");
}

TEST(Wayland, WindowComesUpNativelyAndATerminationSignalSavesTheSettings) {
  HeadlessWayland compositor;
  if (!compositor.available()) GTEST_SKIP() << "weston does not start";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString program = dir.filePath("quotio");
  ASSERT_TRUE(QFile::copy(QUOTIO_EXE, program));
  {
    TIniFile ini(dir.filePath("quotio.ini"));
    ini.WriteInteger("FORM", "left", 300);
    ini.WriteInteger("FORM", "top", 200);
    ini.WriteInteger("FORM", "width", 500);
  }

  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // A Wayland-only session, the platform left to the program.
  for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) env.remove(name);
  env.insert("WAYLAND_DISPLAY", compositor.socket());
  env.insert("XDG_RUNTIME_DIR", compositor.runtimeDir());
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, {});
  ASSERT_TRUE(process.waitForStarted(10000));

  const QString title = "top-level window 'クオティオ'";
  const QString view = QString("role xdg_toplevel, PID %1,").arg(process.processId());
  EXPECT_TRUE(QTest::qWaitFor([&] {
    const QString scene = compositor.sceneGraph();
    return scene.contains(view) && scene.contains(title);
  }, 20000)) << compositor.sceneGraph().toStdString();
  EXPECT_TRUE(RunsOnWayland(process.processId()));
  EXPECT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered("org.quotio.dde.quotio").value());

  process.terminate();
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  const TIniFile ini(dir.filePath("quotio.ini"));
  EXPECT_EQ(ini.ReadInteger("FORM", "width", -1), 500);
  // A Wayland client neither knows nor chooses its place: the place an X11
  // session stored is kept for it.
  EXPECT_EQ(ini.ReadInteger("FORM", "left", -1), 300);
  EXPECT_EQ(ini.ReadInteger("FORM", "top", -1), 200);
}

}  // namespace
