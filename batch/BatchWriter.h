// The batch output: bytes written through a buffer, every write checked, so a
// full disk or a vanished reader is reported rather than silently lost.
#pragma once

#include <sys/stat.h>

#include <csignal>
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
  // Appends the line end (CR LF unless told). A terminal receives each line
  // as it ends; a file, pipe or socket is written buffer by buffer (Flush
  // before waiting for more input).
  void EndLine(std::string_view lineEnd = "\r\n");
  // Writes out the buffer. Throws EInOutError when that fails.
  void Flush();

  // From now on a write that waits for a reader (a full pipe nobody reads)
  // gives up as soon as *stop is non-zero (set by a signal handler), with
  // EInOutError io::kStopped.
  void StopWhen(const volatile std::sig_atomic_t* stop);
  // Writes out the buffer and closes the file; standard output stays open.
  // Throws EInOutError when either fails.
  void Close();

 private:
  void WriteOut(std::string_view bytes);

  int fd_ = -1;
  bool owned_ = false;
  bool lineByLine_ = false;
  bool isPipe_ = false;
  // A second, non-blocking description of an output pipe (its own, so the
  // flag touches no one else's), written while a stop can come; -1 if none.
  int stoppable_ = -1;
  const volatile std::sig_atomic_t* stop_ = nullptr;
  std::string buffer_;
  std::size_t capacity_;
};
