// A Wayland compositor of a test's own: weston on its headless backend, with
// a runtime folder of its own for its socket. Its debug protocol lets the test
// see the windows it shows (weston-debug scene-graph). The headless backend
// has no input seat, and so no clipboard; given an X server, weston runs on
// its x11 backend there instead, whose seat has a keyboard and a pointer.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include "DisplayProbe.h"

class HeadlessWayland {
 public:
  // xDisplay: the X server for the x11 backend; none for the headless one.
  explicit HeadlessWayland(const QString& xDisplay = QString()) {
    const QString program = QStandardPaths::findExecutable("weston");
    if (program.isEmpty() || !runtime_.isValid()) return;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    QStringList backend = {"--backend=headless-backend.so"};
    if (!xDisplay.isEmpty()) {
      env.insert("DISPLAY", xDisplay);
      backend = {"--backend=x11-backend.so", "--use-pixman", "--width=1024", "--height=768"};
    }
    compositor_.setProcessEnvironment(env);
    compositor_.setProcessChannelMode(QProcess::MergedChannels);
    compositor_.start(program, backend + QStringList{"--socket=" + socket(), "--idle-time=0", "--debug"});
    if (!compositor_.waitForStarted(5000)) return;
    QElapsedTimer timer;
    timer.start();
    while (compositor_.state() == QProcess::Running && timer.elapsed() < 20000) {
      if (Answers()) {
        running_ = true;
        return;
      }
      QThread::msleep(20);
    }
  }
  ~HeadlessWayland() {
    compositor_.terminate();
    if (!compositor_.waitForFinished(5000)) compositor_.kill();
  }
  HeadlessWayland(const HeadlessWayland&) = delete;
  HeadlessWayland& operator=(const HeadlessWayland&) = delete;

  bool available() const { return running_; }
  QString socket() const { return "quotio-test"; }
  QString runtimeDir() const { return runtime_.path(); }

  // The compositor's scene graph: its outputs, layers and the views on them,
  // each with its role, process id and title. A minimized window has no view
  // in them.
  QString sceneGraph() const {
    QProcess debug;
    startDebug(debug, "scene-graph");
    if (!debug.waitForFinished(10000)) debug.kill();
    return QString::fromUtf8(debug.readAllStandardOutput());
  }

  // Starts `dump` writing every request and event between the compositor and
  // its clients to its standard output, a line each, from now until it ends.
  void startProtocolDump(QProcess& dump) const {
    startDebug(dump, "proto");
    dump.waitForStarted(5000);
  }

 private:
  void startDebug(QProcess& debug, const QString& stream) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    env.insert("WAYLAND_DISPLAY", socket());
    debug.setProcessEnvironment(env);
    debug.start("weston-debug", {stream});
  }

  bool Answers() const { return UnixSocketAnswers((runtime_.path() + "/" + socket()).toLocal8Bit().toStdString()); }

  QTemporaryDir runtime_;  // made 0700, as a runtime folder must be
  QProcess compositor_;
  bool running_ = false;
};
