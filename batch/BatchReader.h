// The batch input: lines of bytes read from a file through a fixed buffer, so
// memory stays flat however long the file is (only the current line is held,
// in about its own size, and never more than kMaxLineBytes of it).
#pragma once

#include <sys/stat.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class BatchReader {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;
  // The longest line held: far beyond anything a person writes (a sum of a
  // million ones is 2 MB), and well inside what the evaluation's stream can
  // address. A longer line is passed on, not held (see LineCut).
  static constexpr std::size_t kMaxLineBytes = 256 << 20;

  // Opens the named file for reading; the empty name reads standard input.
  // Throws EInOutError: the file's code when it cannot be opened, access
  // denied for a directory, code 104 when standard input is not open for
  // reading. maxLineBytes is kMaxLineBytes but in tests.
  explicit BatchReader(const std::string& name, std::size_t bufferSize = kBufferSize,
                       std::size_t maxLineBytes = kMaxLineBytes);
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
  // Returns false too, without a partial line, once *stop (see StopWhen) is
  // non-zero.
  bool NextLine(std::string& line);

  // What the input starts with, for SkipByteOrderMark.
  enum class ByteOrderMark { None, Utf8, Utf16 };
  // Call before the first NextLine: looks at the first bytes. A UTF-8
  // byte-order mark (EF BB BF) is passed over and reported; a UTF-16 one
  // (FF FE or FE FF) is reported and left in place; anything else is left as
  // it is. Throws EInOutError when reading fails.
  ByteOrderMark SkipByteOrderMark();

  // The number (from 1) of the input line NextLine gave last, counting every
  // line of the input, blank ones included; a line ends at CR LF, a lone CR
  // or a lone LF.
  std::uint64_t LineNumber() const { return lineNumber_; }
  // The line ends passed so far: after the input has ended, the number of
  // its lines (a last line without an end not counted).
  std::uint64_t LinesEnded() const { return linesEnded_; }

  // From now on `beforeWait` runs whenever the reader is about to wait for
  // input that has not arrived yet (a pipe or a terminal): the batch writes
  // out what it holds, so a program at the other end gets each answer as
  // soon as its line is complete.
  void BeforeWait(std::function<void()> beforeWait) { beforeWait_ = std::move(beforeWait); }

  // True when the line NextLine gave is cut: it holds the first maxLineBytes
  // bytes, and the rest of that line is still to be passed.
  bool LineCut() const { return cut_; }
  // Hands the rest of a cut line to `sink`, piece by piece, up to its end;
  // false when the input was stopped first. Throws EInOutError when reading
  // fails.
  bool PassRestOfLine(const std::function<void(std::string_view)>& sink);

  // From now on the reader ends its input as soon as *stop is non-zero (set
  // by a signal handler): before each read, and every tenth of a second while
  // it waits for a pipe or a terminal.
  void StopWhen(const volatile std::sig_atomic_t* stop) { stop_ = stop; }

  // True once the input ended at a file's end that lay before what had been
  // read already: the regular file shrank under the reader.
  bool Shrank() const { return shrank_; }

  // What the opened file is (device, inode, type), so that the output can
  // refuse to be the same file.
  const struct stat& Identity() const { return identity_; }

  // Closes the file; throws EInOutError when that fails.
  void Close();

 private:
  // Refills the buffer from the file. False at the end of the input, or when
  // stopped.
  bool Fill();
  bool Stopped() const { return stop_ && *stop_ != 0; }
  // Blocks until the input has bytes (or its end) for a pipe or terminal,
  // running beforeWait_ first when nothing is there yet. False when stopped.
  bool AwaitInput();

  int fd_ = -1;
  bool owned_ = false;
  bool ended_ = false;
  bool cut_ = false;
  bool shrank_ = false;
  std::size_t maxLine_;
  const volatile std::sig_atomic_t* stop_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::uint64_t lineNumber_ = 0;
  std::uint64_t linesEnded_ = 0;
  bool afterCr_ = false;  // the last byte passed was a CR: an LF now ends no further line
  std::function<void()> beforeWait_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  struct stat identity_ {};
};
