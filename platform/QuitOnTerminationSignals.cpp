#include "QuitOnTerminationSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

void QuitOnTerminationSignals() {
  static int signalSockets[2] = {-1, -1};  // [0] written by the handler, [1] read by the loop
  if (signalSockets[0] != -1) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) return;

  auto* notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char byte;
    [[maybe_unused]] const auto read = ::read(signalSockets[1], &byte, 1);
    // exit(), not quit(): quit() does nothing before the main loop runs, and
    // exit() leaves every running loop, a modal box's as well as the main
    // one. A loop started afterwards (another box) returns at once.
    QCoreApplication::exit(0);
  });
  WakeOnTerminationSignals(signalSockets[0]);
}
