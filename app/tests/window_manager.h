// A real window manager (openbox, twm) on a test's own X server, so that the
// window is tried as desktops frame, place and iconify it.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include "x_client.h"

class WindowManager {
 public:
  // Starts `program` ("openbox", "twm") on `display` and waits until it
  // manages the screen. available() tells whether it does.
  WindowManager(const QString& program, const QString& display) {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty() || display.isEmpty()) return;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments;
    if (program == "openbox") arguments = {"--sm-disable"};
    process_.start(path, arguments);
    if (!process_.waitForStarted(5000)) return;
    XClient x(display);
    QElapsedTimer timer;
    timer.start();
    while (x.connected() && process_.state() == QProcess::Running && timer.elapsed() < 20000) {
      if (x.managerRunning()) {
        running_ = true;
        return;
      }
      QThread::msleep(20);
    }
  }
  ~WindowManager() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool available() const { return running_; }

 private:
  QProcess process_;
  bool running_ = false;
};
