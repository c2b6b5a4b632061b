// The real program in a Wayland session with no X server: it runs natively on
// Wayland, its window comes up, its service takes its name, and a termination
// signal ends it cleanly with its settings saved.
#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <cstdio>

#include "DdeServer.h"
#include "IniFile.h"
#include "headless_wayland.h"
#include "helper_output.h"
#include "quotio_copy.h"
#include "test_environment.h"
#include "virtual_x.h"
#include "window_support.h"

namespace {

using namespace std::string_literals;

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
  CopyQuotio(program.toStdString());
  {
    TIniFile ini(dir.filePath("quotio.ini"));
    ini.WriteInteger("FORM", "left", 300);
    ini.WriteInteger("FORM", "top", 200);
    ini.WriteInteger("FORM", "width", 500);
  }

  QProcess process;
  // A Wayland-only session, the platform left to the program.
  QProcessEnvironment env = test_env::ForProcess(dir.path());
  env.remove("QT_QPA_PLATFORM");
  env.insert("WAYLAND_DISPLAY", compositor.socket());
  env.insert("XDG_RUNTIME_DIR", compositor.runtimeDir());
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, {});
  ASSERT_TRUE(process.waitForStarted(10000));

  const QString title = "top-level window 'クオティオ'";
  const QString view = QString("role xdg_toplevel, PID %1,").arg(process.processId());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QString scene = compositor.sceneGraph();
        return scene.contains(view) && scene.contains(title);
      },
      20000))
      << compositor.sceneGraph().toStdString();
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

// Started for another program, the window asks the compositor to minimize it
// once its first frame is out (a compositor maps a window at that frame,
// whatever was asked before), and it does not keep the keyboard: weston on
// Xvfb (whose seat has a keyboard) shows no view of it, and the last the
// window heard of the keyboard is that it left.
TEST(Wayland, AMinimizedStartAsksTheCompositorAfterTheFirstFrameAndKeepsNoFocus) {
  VirtualX x;
  if (x.display().isEmpty()) GTEST_SKIP() << "no Xvfb";
  HeadlessWayland compositor(x.display());
  if (!compositor.available()) GTEST_SKIP() << "weston does not start on Xvfb";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString program = dir.filePath("quotio");
  CopyQuotio(program.toStdString());

  QProcess dump;
  compositor.startProtocolDump(dump);
  QByteArray traffic;
  const auto read = [&] { return !(traffic += dump.readAllStandardOutput()).isEmpty(); };
  // The dump's first line is its own subscription.
  ASSERT_TRUE(QTest::qWaitFor(read, 10000)) << "weston-debug proto says nothing";

  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "XDG_SESSION_TYPE", "XDG_CONFIG_HOME"}) env.remove(name);
  env.insert("QT_QPA_PLATFORM", "wayland");
  env.insert("WAYLAND_DISPLAY", compositor.socket());
  env.insert("XDG_RUNTIME_DIR", compositor.runtimeDir());
  env.insert("HOME", dir.path());
  env.insert("LC_ALL", "C.UTF-8");
  env.insert("QUOTIO_START_MINIMIZED", "1");
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, {});
  ASSERT_TRUE(process.waitForStarted(10000));

  // The client's lines, from the one that asks to be minimized.
  QList<QByteArray> lines;
  const auto minimizedAsked = [&] {
    read();
    const qsizetype at = traffic.indexOf(".set_minimized()");
    if (at < 0) return false;
    const qsizetype start = traffic.lastIndexOf('\n', at) + 1;
    const QByteArray line = traffic.mid(start, at - start);
    const QByteArray client = line.mid(line.indexOf(" client "), line.indexOf(" rq ") - line.indexOf(" client "));
    lines.clear();
    for (const QByteArray& l : traffic.split('\n'))
      if (l.contains(client)) lines.push_back(l);
    return true;
  };
  ASSERT_TRUE(QTest::qWaitFor(minimizedAsked, 20000)) << traffic.right(4000).toStdString();
  const auto first = [&](const char* what) {
    for (qsizetype i = 0; i < lines.size(); ++i)
      if (lines[i].contains(what)) return i;
    return qsizetype{-1};
  };
  const qsizetype frame = first(".attach(wl_buffer@"), minimize = first(".set_minimized()");
  EXPECT_GE(frame, 0) << "no frame before the request";
  EXPECT_LT(frame, minimize) << "asked before the first frame, when a compositor drops it";

  EXPECT_FALSE(compositor.sceneGraph().contains(QString("role xdg_toplevel, PID %1,").arg(process.processId())))
      << compositor.sceneGraph().toStdString();
  // The keyboard's last word to the window: it left (or it never came).
  const auto keyboardLeft = [&] {
    minimizedAsked();
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
      if (lines[i].contains(" ev wl_keyboard@") && lines[i].contains(".enter(")) return false;
      if (lines[i].contains(" ev wl_keyboard@") && lines[i].contains(".leave(")) return true;
    }
    return true;
  };
  EXPECT_TRUE(QTest::qWaitFor(keyboardLeft, 10000));

  process.terminate();
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 0);
  dump.kill();
  dump.waitForFinished(5000);
}

// This test program again, running one helper as a client of the compositor.
void StartHelper(QProcess& process, const char* helper, const HeadlessWayland& compositor) {
  QProcessEnvironment env = test_env::ForProcess(QDir::homePath());
  env.insert("QT_QPA_PLATFORM", "wayland");
  env.insert("WAYLAND_DISPLAY", compositor.socket());
  env.insert("XDG_RUNTIME_DIR", compositor.runtimeDir());
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(
      QCoreApplication::applicationFilePath(),
      {QString("--gtest_filter=WaylandClipboardHelper.DISABLED_") + helper, "--gtest_also_run_disabled_tests"});
}

// AC on the line "DDE" in one client puts the item's text and its link on the
// clipboard; another client of the same compositor reads both back. weston
// runs on its x11 backend here (on Xvfb): the clipboard is an input seat's,
// and the headless backend has none.
TEST(Wayland, TheLinkOfAcOnDdeReachesAnotherClient) {
  VirtualX x;
  if (x.display().isEmpty()) GTEST_SKIP() << "no Xvfb";
  HeadlessWayland compositor(x.display());
  if (!compositor.available()) GTEST_SKIP() << "weston does not start on Xvfb";
  QProcess copier, reader;
  const auto stop = [](QProcess& p) {
    p.kill();
    p.waitForFinished(5000);
  };
  StartHelper(copier, "Copier", compositor);
  const QString copied = ReadTagged(copier, "copier ", 30000);
  EXPECT_TRUE(copied.startsWith(u"ready"_qs)) << copied.toStdString();
  StartHelper(reader, "Reader", compositor);
  const QString read = ReadTagged(reader, "read ", 30000);
  stop(reader);
  stop(copier);
  const std::string link = ServiceNameFromProgramFile(QCoreApplication::applicationFilePath()) + "\0DDE\0QTIO\0"s;
  EXPECT_EQ(read.toStdString(), QByteArray::fromStdString(link).toHex().toStdString() + " 5/6");
}

// Helpers, run only as children of the tests above.

// A calculator window that copies the link of its item (holding "5/6") by
// AC on the line "DDE", and keeps it on the clipboard.
TEST(WaylandClipboardHelper, DISABLED_Copier) {
  InstallFontSubstitutions();
  QTemporaryDir dir;
  ErrorBoxRecorder boxes;
  Tfquotio window(dir.filePath("quotio.ini"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The seat's keyboard focus, as a user's click or key would have given it.
  const bool focused = QTest::qWaitFor([&] { return window.isActiveWindow(); }, 10000);
  window.QTIO->SetText("5/6");
  window.setHistText("DDE");
  window.ac->click();
  const bool owns = QTest::qWaitFor([] { return QGuiApplication::clipboard()->ownsClipboard(); }, 5000);
  std::printf("copier %s focus %d owner %d boxes %zu\n", focused && owns && boxes.texts.empty() ? "ready" : "failed",
              focused, owns, boxes.texts.size());
  std::fflush(stdout);
  QTest::qWait(120000);  // owns the link until the test ends this process
}

// A window that, once it has the keyboard focus (and with it the clipboard),
// reports "read <the Link data in hex> <the text>".
TEST(WaylandClipboardHelper, DISABLED_Reader) {
  QWidget window;
  window.resize(200, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QByteArray link;
  QString text;
  const bool offered = QTest::qWaitFor(
      [&] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->formats().contains(u"Link"_qs)) return false;
        link = data->data(u"Link"_qs);
        text = data->text();
        return true;
      },
      20000);
  std::printf("read %s %s\n", offered ? link.toHex().constData() : "none", text.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace
