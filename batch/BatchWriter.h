// The batch output: bytes written through a buffer, every write checked, so a
// full disk or a vanished reader is reported rather than silently lost.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>

class BatchWriter {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  // Opens the named file for writing, or standard output for the empty name.
  // A file of that name is replaced. When the target is the regular file
  // `input` itself (same device and inode: also through links or another
  // spelling of the path, or standard output redirected into it), it throws
  // EInOutError code 32 before anything is truncated or written. Other
  // failures throw EInOutError with the file's code; standard output that is
  // closed or open only for reading gives code 105.
  BatchWriter(const std::string& name, const struct stat& input, std::size_t bufferSize = kBufferSize);
  // Writes out what it can of the buffer, then closes the file (not standard
  // output), reporting nothing: the path of an exception, where the lines
  // written so far should stay.
  ~BatchWriter();
  BatchWriter(const BatchWriter&) = delete;
  BatchWriter& operator=(const BatchWriter&) = delete;

  // Appends bytes. Throws EInOutError when a write fails.
  void Write(std::string_view bytes);
  // Appends the line end (CR LF unless told). A terminal, pipe or socket receives each line as it ends;
  // a file is written buffer by buffer.
  void EndLine(std::string_view lineEnd = "\r\n");
  // Writes out the buffer and closes the file; standard output stays open.
  // Throws EInOutError when either fails.
  void Close();

 private:
  void Flush();

  int fd_ = -1;
  bool owned_ = false;
  bool lineByLine_ = false;
  std::string buffer_;
  std::size_t capacity_;
};
