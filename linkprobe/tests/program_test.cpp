// The program without a display: one line on standard error and status 1,
// as quotio, rather than Qt's abort.
#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(LinkprobeWithoutADisplay, SaysSoInOneLineAndFails) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) env.remove(name);
  env.insert("LC_ALL", "C.UTF-8");
  env.insert("HOME", dir.path());
  env.insert("XDG_RUNTIME_DIR", dir.path());
  QProcess linkprobe;
  linkprobe.setProcessEnvironment(env);
  linkprobe.start(QString::fromUtf8(LINKPROBE_EXE), {});
  ASSERT_TRUE(linkprobe.waitForFinished(60000));
  EXPECT_EQ(linkprobe.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(linkprobe.exitCode(), 1);
  EXPECT_EQ(linkprobe.readAllStandardError().toStdString(), "linkprobe: no display available for the window\n");
  EXPECT_EQ(linkprobe.readAllStandardOutput().toStdString(), "");
}

}  // namespace
