/*
 * Reads input in buffer-sized chunks and cuts it into lines. The constructor settles the
 * descriptor and its identity. NextLine then consumes the bytes between pos_ and len_, calling
 * Fill only once they are used up, and ended_ makes the end of input final.
 */
#include "BatchReader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "InOutError.h"
#include "PosixFile.h"

namespace {
constexpr unsigned char kCtrlZ = 26;

// A byte that ends a line: CR, LF, or the Ctrl-Z that ends the input. The
// terminator itself is left for the next blank skip (CR, LF) or ends the
// input there (Ctrl-Z).
bool EndsLine(char c) { return c == '\r' || c == '\n' || static_cast<unsigned char>(c) == kCtrlZ; }
}  // namespace

BatchReader::BatchReader(const std::string& name, std::size_t bufferSize)
    : buffer_(new char[std::max<std::size_t>(bufferSize, 1)]), capacity_(std::max<std::size_t>(bufferSize, 1)) {
  if (name.empty()) {
    const int flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY) throw EInOutError(io::kNotOpenForInput);
    fd_ = STDIN_FILENO;
  } else {
    fd_ = OpenFile(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    owned_ = true;
  }
  if (fstat(fd_, &identity_) != 0) {
    // Saved first, because close may overwrite errno. The destructor does not run when a
    // constructor throws, so the descriptor is closed here.
    const int err = errno;
    if (owned_) close(fd_);
    ThrowErrno(err);
  }
  if (S_ISDIR(identity_.st_mode)) {
    if (owned_) close(fd_);
    throw EInOutError(io::kAccessDenied);
  }
}

BatchReader::~BatchReader() {
  if (owned_ && fd_ >= 0) close(fd_);
}

bool BatchReader::Fill() {
  if (ended_) return false;
  for (;;) {
    const ssize_t n = read(fd_, buffer_.get(), capacity_);
    if (n > 0) {
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      ended_ = true;
      return false;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      WaitUntilReady(fd_, POLLIN);
    } else if (errno != EINTR) {
      ThrowErrno(errno);
    }
  }
}

bool BatchReader::NextLine(std::string& line) {
  for (;;) {
    if (pos_ == len_ && !Fill()) return false;
    const auto c = static_cast<unsigned char>(buffer_[pos_]);
    // Dropping the buffered rest and setting ended_ makes every later call return false without
    // another read.
    if (c == kCtrlZ) {
      ended_ = true;
      pos_ = len_ = 0;
      return false;
    }
    if (c > 32) break;
    ++pos_;
  }
  line.clear();
  for (;;) {
    const char* begin = buffer_.get() + pos_;
    const char* end = buffer_.get() + len_;
    const char* stop = std::find_if(begin, end, EndsLine);
    line.append(begin, stop);
    pos_ += static_cast<std::size_t>(stop - begin);
    // Running out of buffer is not the end of a line: with "1+2" closing one chunk and "+3\n"
    // opening the next, the loop appends both and returns "1+2+3". At the end of input, what was
    // gathered is still a line.
    if (stop != end || !Fill()) return true;
  }
}

void BatchReader::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared before closing, so that the destructor cannot close the same number again if this
  // throws.
  fd_ = -1;
  if (owned_ && close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
}
