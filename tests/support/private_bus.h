// A private session bus for a test program: a dbus-daemon of its own, so the
// tests never reach the developer's session bus. Start it first thing in
// main(), before anything can open a bus connection; it points
// DBUS_SESSION_BUS_ADDRESS at itself, which every child process inherits.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    // The socket goes in the temporary folder (the run's own, which takes a
    // socket a killed daemon leaves behind away with it), unless its path
    // would not fit a socket address.
    const char* tmp = std::getenv("TMPDIR");
    const std::string address =
        std::string("--address=unix:tmpdir=") + (tmp && *tmp && std::strlen(tmp) < 64 ? tmp : "/tmp");
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // the bus ends with the test program
      close(fds[0]);
      const std::string printAddress = "--print-address=" + fd;
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", address.c_str(),
             printAddress.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      return;
    }
    char buffer[512];
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(sizeof buffer)) {
      const ssize_t n = read(fds[0], buffer + got, sizeof buffer - got);
      if (n <= 0) break;
      got += n;
      if (buffer[got - 1] == '\n') break;
    }
    close(fds[0]);
    address_.assign(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
    if (!address_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  }

  ~PrivateSessionBus() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  // The bus's address; empty when the daemon could not be started.
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};
