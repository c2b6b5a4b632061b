/*
 * The handler only stores the signal's number and may write a wake-up byte; ordinary code polls
 * that number and ends the process when ready.
 */
#include "TerminationSignals.h"

#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t wakeUpFd = -1;  // written by the handler when set
volatile std::sig_atomic_t receivedSignal = 0;
bool handlerInstalled = false;

void OnSignal(int signal) {
  // write may change errno, which the interrupted code could be about to read.
  const int saved = errno;
  receivedSignal = signal;
  if (wakeUpFd != -1) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakeUpFd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

void RecordTerminationSignals() {
  if (handlerInstalled) return;
  handlerInstalled = true;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void WakeOnTerminationSignals(int fd) {
  // Stored before the handler is installed, so that the first signal caught finds the descriptor.
  wakeUpFd = fd;
  RecordTerminationSignals();
}

const volatile std::sig_atomic_t* TerminationSignalFlag() { return &receivedSignal; }

bool TerminationRequested() { return receivedSignal != 0; }

void EndBySignalReceived() {
  const int signal = receivedSignal;
  if (signal == 0) return;
  // With OnSignal still installed, raise would only record the signal again and return.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
