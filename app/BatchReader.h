// The batch input: lines of bytes read from a file through a fixed buffer, so
// memory stays flat however long the file is (only the current line is held).
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>

class BatchReader {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  // Opens the named file for reading; the empty name reads standard input.
  // Throws EInOutError: the file's code when it cannot be opened, access
  // denied for a directory, code 104 when standard input is not open for
  // reading.
  explicit BatchReader(const std::string& name, std::size_t bufferSize = kBufferSize);
  // Closes the file (not standard input) without reporting errors: the path
  // of an exception. Call Close() to have them reported.
  ~BatchReader();
  BatchReader(const BatchReader&) = delete;
  BatchReader& operator=(const BatchReader&) = delete;

  // Skips every byte 0 to 32 except 26 (so blank lines and leading blanks),
  // then reads into `line` the bytes up to the next CR, LF or Ctrl-Z (26) or
  // the end: a line ends at CR LF, a lone CR and a lone LF alike. Trailing
  // blanks stay in the line. Returns false, with `line` untouched, when the
  // input has ended: at its physical end or at a Ctrl-Z byte, after which
  // nothing more is read. Throws EInOutError when reading fails.
  bool NextLine(std::string& line);

  // What the opened file is (device, inode, type), so that the output can
  // refuse to be the same file.
  const struct stat& Identity() const { return identity_; }

  // Closes the file; throws EInOutError when that fails.
  void Close();

 private:
  // Refills the buffer from the file. False at the end of the input.
  bool Fill();

  int fd_ = -1;
  bool owned_ = false;
  bool ended_ = false;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  struct stat identity_ {};
};
