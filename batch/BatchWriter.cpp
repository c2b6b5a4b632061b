#include "BatchWriter.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "InOutError.h"
#include "PosixFile.h"

BatchWriter::BatchWriter(const std::string& name, const struct stat& input, std::size_t bufferSize)
    : capacity_(bufferSize) {
  struct stat st;
  if (name.empty()) {
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) throw EInOutError(io::kNotOpenForOutput);
    if (fstat(STDOUT_FILENO, &st) != 0) ThrowErrno(errno);
    if (IsSameRegularFile(st, input)) throw EInOutError(io::kSharingViolation);
    fd_ = STDOUT_FILENO;
  } else {
    // Checked before the open, so that a refused name is never created or
    // truncated, and again on the opened file, which closes the gap between
    // the two. The truncation waits for the second check.
    if (stat(name.c_str(), &st) == 0 && IsSameRegularFile(st, input)) throw EInOutError(io::kSharingViolation);
    const int fd = OpenFile(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    int err = 0;
    if (fstat(fd, &st) != 0) {  // NOLINT(bugprone-branch-clone): two calls, each failing with its errno
      err = errno;
    } else if (IsSameRegularFile(st, input)) {
      close(fd);
      throw EInOutError(io::kSharingViolation);
    } else if (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
      err = errno;
    }
    if (err != 0) {
      close(fd);
      ThrowErrno(err);
    }
    fd_ = fd;
    owned_ = true;
  }
  lineByLine_ = S_ISCHR(st.st_mode) && isatty(fd_);
  isPipe_ = S_ISFIFO(st.st_mode);
  buffer_.reserve(capacity_);
}

BatchWriter::~BatchWriter() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (const EInOutError&) {
    // Already failing: the first error is the one reported.
  }
  if (owned_) close(fd_);
  if (stoppable_ >= 0) close(stoppable_);
}

void BatchWriter::StopWhen(const volatile std::sig_atomic_t* stop) {
  stop_ = stop;
  if (stop_ && isPipe_ && stoppable_ < 0) {
    // A blocking write into a full pipe would hold the process until the
    // reader reads, deaf to the stop request.
    stoppable_ = open(("/proc/self/fd/" + std::to_string(fd_)).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  }
}

void BatchWriter::WriteOut(std::string_view bytes) {
  if (stoppable_ < 0) {
    WriteAll(fd_, bytes);
    return;
  }
  while (!bytes.empty()) {
    const ssize_t n = write(stoppable_, bytes.data(), bytes.size());
    if (n >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Only a write that waits gives up: while the reader reads, the batch
      // ends at a whole line as ever.
      if (stop_ && *stop_ != 0) throw EInOutError(io::kStopped);
      pollfd p{stoppable_, POLLOUT, 0};
      poll(&p, 1, 100);
    } else if (errno != EINTR) {
      ThrowErrno(errno);
    }
  }
}

void BatchWriter::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > capacity_) {
    Flush();
    if (bytes.size() > capacity_) {
      WriteOut(bytes);
      return;
    }
  }
  buffer_.append(bytes);
}

void BatchWriter::EndLine(std::string_view lineEnd) {
  Write(lineEnd);
  if (lineByLine_) Flush();
}

void BatchWriter::Flush() {
  if (buffer_.empty()) return;
  try {
    WriteOut(buffer_);
  } catch (const EInOutError&) {
    buffer_.clear();  // so that the destructor does not write it again
    throw;
  }
  buffer_.clear();
}

void BatchWriter::Close() {
  if (fd_ < 0) return;
  Flush();
  const int fd = fd_;
  fd_ = -1;
  // close() reports what a network or quota-checked file system noticed
  // only at the end. EINTR leaves the descriptor closed on Linux.
  if (stoppable_ >= 0) close(stoppable_);
  stoppable_ = -1;
  if (owned_ && close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
}
