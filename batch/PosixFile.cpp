/*
 * Calls interrupted by a signal are retried here, and other failures leave as EInOutError carrying
 * both the translated code and the raw errno.
 */
#include "PosixFile.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "InOutError.h"

void ThrowErrno(int err) { throw EInOutError(InOutCodeFromErrno(err)).WithSystemError(err); }

void ThrowOpenError(int err, const std::string& name) {
  if (err == ENOENT) {
    const auto slash = name.rfind('/');
    if (slash != std::string::npos) {
      // For "/x.txt" the slash is at 0, and the empty prefix would name no directory, so "/" is
      // used; "a/b.txt" gives "a".
      const std::string directory = slash == 0 ? std::string("/") : name.substr(0, slash);
      struct stat st;
      if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw EInOutError(io::kPathNotFound).WithSystemError(err);
    }
  }
  ThrowErrno(err);
}

int OpenFile(const std::string& name, int flags, mode_t mode) {
  for (;;) {
    const int fd = open(name.c_str(), flags, mode);
    if (fd >= 0) return fd;
    if (errno != EINTR) ThrowOpenError(errno, name);
  }
}

void WaitUntilReady(int fd, short events) {
  pollfd p{fd, events, 0};
  // A hang-up or error also ends the wait; the caller's next write then reports it.
  while (poll(&p, 1, -1) < 0) {
    if (errno != EINTR) ThrowErrno(errno);
  }
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n >= 0) {
      // A short write is no failure: after 3 of 10 bytes, the other 7 go next round.
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      WaitUntilReady(fd, POLLOUT);
    } else if (errno != EINTR) {
      ThrowErrno(errno);
    }
  }
}

bool IsSameRegularFile(const struct stat& a, const struct stat& b) {
  return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
