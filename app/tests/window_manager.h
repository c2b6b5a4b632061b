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
  // manages windows. available() tells whether it does.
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
        running_ = ManagesAWindow(x, timer);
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
  // Redirecting map requests is not yet managing: openbox takes the redirect
  // early in its start, and what arrives until its main loop runs (a window
  // mapped meanwhile) sits read but unhandled until the next event reaches
  // it. So a probe window is mapped, and mapped again (each request of a
  // window still unmapped is another event for the manager) until the
  // manager has taken it on (WM_STATE); then the manager is in its loop.
  bool ManagesAWindow(const XClient& x, const QElapsedTimer& timer) {
    xcb_connection_t* c = x.connection();
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, x.root(), 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // A place of its own (USPosition, USSize in WM_NORMAL_HINTS): twm would
    // otherwise wait, the server grabbed, for someone to place it.
    const uint32_t hints[18] = {1 | 2, 0, 0, 10, 10};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
    bool managing = false;
    while (!managing && process_.state() == QProcess::Running && timer.elapsed() < 20000) {
      xcb_map_window(c, probe);
      xcb_flush(c);
      for (int i = 0; i < 10 && !(managing = x.wmState(probe).has_value()); ++i) QThread::msleep(20);
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return managing;
  }

  QProcess process_;
  bool running_ = false;
};
