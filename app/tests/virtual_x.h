// An X server of a test's own (Xvfb), for what the offscreen platform does
// not have: the X11 clipboard, a real display to probe.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// An X server of the test's own, on a display number it picks itself.
class VirtualX {
 public:
  VirtualX() {
    const QString program = QStandardPaths::findExecutable("Xvfb");
    if (program.isEmpty()) return;
    // -displayfd 1: the server writes the number it took to its standard output.
    server_.start(program, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    if (!server_.waitForStarted(5000)) return;
    QElapsedTimer timer;
    timer.start();
    while (!server_.canReadLine() && timer.elapsed() < 20000 && server_.state() == QProcess::Running)
      server_.waitForReadyRead(100);
    if (server_.canReadLine()) display_ = ":" + QString::fromLatin1(server_.readLine()).trimmed();
  }
  ~VirtualX() {
    server_.terminate();
    if (!server_.waitForFinished(5000)) server_.kill();
  }
  const QString& display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};
