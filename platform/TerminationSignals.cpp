#include "TerminationSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>

namespace {

int signalSockets[2] = {-1, -1};  // [0] written by the handler, [1] read by the loop
bool terminationRequested = false;
volatile std::sig_atomic_t receivedSignal = 0;
bool handlerInstalled = false;

void OnSignal(int signal) {
  const int saved = errno;
  receivedSignal = signal;
  if (signalSockets[0] != -1) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalSockets[0], &byte, 1);
  }
  errno = saved;
}

void InstallHandler() {
  if (handlerInstalled) return;
  handlerInstalled = true;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

void QuitOnTerminationSignals() {
  if (signalSockets[0] != -1) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) return;

  auto* notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char byte;
    [[maybe_unused]] const auto read = ::read(signalSockets[1], &byte, 1);
    terminationRequested = true;
    // exit(), not quit(): quit() does nothing before the main loop runs, and
    // exit() leaves every running loop, a modal box's as well as the main
    // one. A loop started afterwards (another box) returns at once.
    QCoreApplication::exit(0);
  });
  InstallHandler();
}

void RecordTerminationSignals() { InstallHandler(); }

const volatile std::sig_atomic_t* TerminationSignalFlag() { return &receivedSignal; }

bool TerminationRequested() { return terminationRequested || receivedSignal != 0; }

void EndBySignalReceived() {
  const int signal = receivedSignal;
  if (signal == 0) return;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
