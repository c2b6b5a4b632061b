#include "BatchReader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "InOutError.h"
#include "PosixFile.h"

namespace {
constexpr unsigned char kCtrlZ = 26;

// A byte that ends a line: CR, LF, or the Ctrl-Z that ends the input. The
// terminator itself is left for the next blank skip (CR, LF) or ends the
// input there (Ctrl-Z).
bool EndsLine(char c) { return c == '\r' || c == '\n' || static_cast<unsigned char>(c) == kCtrlZ; }

// A line is gathered in its string up to this size; beyond, in a Spill.
constexpr std::size_t kDirectBytes = 1 << 20;

// The part of a long line beyond its first kDirectBytes, in blocks mapped
// from the system one at a time. At the line's end it moves into its string,
// made exactly large enough at once, each block given back as soon as it is
// copied: the line costs its own size and a block, never the two copies a
// string that grows as it goes briefly holds.
class Spill {
 public:
  static constexpr std::size_t kBlock = 4 << 20;

  Spill() = default;
  ~Spill() { Clear(); }
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;

  std::size_t size() const { return size_; }

  void Append(const char* bytes, std::size_t n) {
    while (n > 0) {
      if (blocks_.empty() || used_ == kBlock) {
        void* block = mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) throw EInOutError(io::kNotEnoughMemory);
        blocks_.push_back(static_cast<char*>(block));
        used_ = 0;
      }
      const std::size_t k = std::min(n, kBlock - used_);
      std::memcpy(blocks_.back() + used_, bytes, k);
      used_ += k;
      size_ += k;
      bytes += k;
      n -= k;
    }
  }

  // Appends the bytes to `line`, which has room for them, and forgets them.
  void MoveInto(std::string& line) {
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
      line.append(blocks_[i], i + 1 == blocks_.size() ? used_ : kBlock);
      munmap(blocks_[i], kBlock);
    }
    blocks_.clear();
    size_ = used_ = 0;
  }

  void Clear() {
    for (char* block : blocks_) munmap(block, kBlock);
    blocks_.clear();
    size_ = used_ = 0;
  }

 private:
  std::vector<char*> blocks_;
  std::size_t used_ = 0;  // in the last block
  std::size_t size_ = 0;
};
}  // namespace

BatchReader::BatchReader(const std::string& name, std::size_t bufferSize, std::size_t maxLineBytes)
    : maxLine_(std::max<std::size_t>(maxLineBytes, 1)),
      buffer_(new char[std::max<std::size_t>(bufferSize, 1)]),
      capacity_(std::max<std::size_t>(bufferSize, 1)) {
  if (name.empty()) {
    const int flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY) throw EInOutError(io::kNotOpenForInput);
    fd_ = STDIN_FILENO;
  } else {
    fd_ = OpenFile(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    owned_ = true;
  }
  if (fstat(fd_, &identity_) != 0) {
    const int err = errno;
    if (owned_) close(fd_);
    ThrowErrno(err);
  }
  if (S_ISDIR(identity_.st_mode)) {
    if (owned_) close(fd_);
    throw EInOutError(io::kAccessDenied).WithSystemError(EISDIR);
  }
}

BatchReader::~BatchReader() {
  if (owned_ && fd_ >= 0) close(fd_);
}

bool BatchReader::AwaitInput() {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, 0) != 0) return true;  // ready, or an error read() will report
  if (beforeWait_) beforeWait_();
  // A pipe or a terminal may keep the reader waiting: it looks at the stop
  // request now and then. A file's read never waits long.
  if (!stop_) return true;
  const int ready = poll(&p, 1, 100);
  return !(ready == 0 || (ready < 0 && errno == EINTR));
}

BatchReader::ByteOrderMark BatchReader::SkipByteOrderMark() {
  if (capacity_ < 3) {
    std::unique_ptr<char[]> larger(new char[3]);
    std::memcpy(larger.get(), buffer_.get() + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
    buffer_ = std::move(larger);
    capacity_ = 3;
  }
  // Gathers the first three bytes (fewer at the input's end) at the buffer's start.
  if (pos_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
  }
  while (len_ < 3 && !ended_) {
    if (Stopped()) return ByteOrderMark::None;
    if (!S_ISREG(identity_.st_mode) && !AwaitInput()) continue;
    const ssize_t n = read(fd_, buffer_.get() + len_, 3 - len_);
    if (n > 0) {
      len_ += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      WaitUntilReady(fd_, POLLIN);
    } else if (errno != EINTR) {
      ThrowErrno(errno);
    }
  }
  const auto* b = reinterpret_cast<const unsigned char*>(buffer_.get());
  if (len_ >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    pos_ = 3;
    return ByteOrderMark::Utf8;
  }
  if (len_ >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) return ByteOrderMark::Utf16;
  return ByteOrderMark::None;
}

bool BatchReader::Fill() {
  if (ended_) return false;
  for (;;) {
    if (Stopped()) {
      ended_ = true;
      pos_ = len_ = 0;
      return false;
    }
    if (!S_ISREG(identity_.st_mode) && !AwaitInput()) continue;
    const ssize_t n = read(fd_, buffer_.get(), capacity_);
    if (n > 0) {
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      ended_ = true;
      if (S_ISREG(identity_.st_mode)) {
        struct stat now;
        const off_t at = lseek(fd_, 0, SEEK_CUR);
        shrank_ = at >= 0 && fstat(fd_, &now) == 0 && now.st_size < at;
      }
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
  cut_ = false;
  for (;;) {
    if (pos_ == len_ && !Fill()) return false;
    const auto c = static_cast<unsigned char>(buffer_[pos_]);
    if (c == kCtrlZ) {
      ended_ = true;
      pos_ = len_ = 0;
      return false;
    }
    if (c > 32) break;
    if (c == '\r' || (c == '\n' && !afterCr_)) ++linesEnded_;
    afterCr_ = c == '\r';
    ++pos_;
  }
  afterCr_ = false;
  lineNumber_ = linesEnded_ + 1;
  // The last line's storage goes when it was large: each line is held alone.
  if (line.capacity() > kDirectBytes) std::string().swap(line);
  line.clear();
  Spill spill;
  for (;;) {
    const char* begin = buffer_.get() + pos_;
    const char* end = buffer_.get() + len_;
    const char* stop = std::find_if(begin, end, EndsLine);
    // Never more than maxLine_ held: a line that goes on beyond is cut there.
    const std::size_t room = maxLine_ - (line.size() + spill.size());
    if (static_cast<std::size_t>(stop - begin) > room) {
      stop = begin + room;
      cut_ = true;
    }
    const auto n = static_cast<std::size_t>(stop - begin);
    if (line.size() + n <= kDirectBytes && spill.size() == 0) {
      line.append(begin, n);
    } else {
      spill.Append(begin, n);
    }
    pos_ += n;
    if (cut_ || stop != end || !Fill()) {
      if (Stopped()) return false;
      if (spill.size() > 0) {
        line.reserve(line.size() + spill.size() + 1);  // and a byte for the evaluation's ";"
        spill.MoveInto(line);
      }
      return true;
    }
  }
}

bool BatchReader::PassRestOfLine(const std::function<void(std::string_view)>& sink) {
  cut_ = false;
  for (;;) {
    if (pos_ == len_ && !Fill()) return !Stopped();
    const char* begin = buffer_.get() + pos_;
    const char* end = buffer_.get() + len_;
    const char* stop = std::find_if(begin, end, EndsLine);
    if (stop != begin) sink(std::string_view(begin, static_cast<std::size_t>(stop - begin)));
    pos_ += static_cast<std::size_t>(stop - begin);
    if (stop != end) return true;
  }
}

void BatchReader::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (owned_ && close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
}
