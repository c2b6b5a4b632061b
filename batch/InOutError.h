// The input/output failure of the batch mode: a code in the numbering the
// user sees (system codes below 100, the run time's own from 100 up) and the
// message that goes with it.
#pragma once

#include <string>
#include <utility>

#include "Exception.h"

namespace io {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kDeviceNotReady = 21;
inline constexpr int kGeneralFailure = 31;
inline constexpr int kSharingViolation = 32;
inline constexpr int kReadPastEnd = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kNotOpenForInput = 104;
inline constexpr int kNotOpenForOutput = 105;
inline constexpr int kNotNumeric = 106;
inline constexpr int kBrokenPipe = 109;
inline constexpr int kDeviceIoError = 1117;
// The input file shrank under the reader: its end came before what had been
// read already. Not the platform's numbering: the batch's own.
inline constexpr int kInputShrank = 1000;
// A write that waited for a reader was given up on a termination signal.
inline constexpr int kStopped = 1001;
// The input starts with a UTF-16 byte-order mark, and the command line's
// batch reads no UTF-16.
inline constexpr int kUtf16Input = 1002;
}  // namespace io

// The message for an error code, CP932: the fixed texts of codes 2, 3, 4, 5,
// 100, 101, 106 and io::kInputShrank, and "I/O エラー (<code>)" for every
// other code.
std::string InOutErrorMessage(int code);

// The error code for an errno value of a failed file operation. ENOENT gives
// io::kFileNotFound; a caller that knows the path tells a missing directory
// apart (io::kPathNotFound). EINTR and EAGAIN are the caller's to retry.
int InOutCodeFromErrno(int err);

class EInOutError : public Exception {
 public:
  explicit EInOutError(int code) : Exception(InOutErrorMessage(code)), code_(code) {}
  // The code's error with a message of its own (the code's, and more).
  EInOutError(int code, std::string_view message) : Exception(message), code_(code) {}

  int code() const noexcept { return code_; }
  // The name of the file the error concerns, when the raiser knows it; empty
  // otherwise.
  const std::string& file() const noexcept { return file_; }
  void SetFile(std::string file) {
    file_ = std::move(file);
    fileKnown_ = true;
  }
  // True once SetFile named the file (the empty name too: a standard stream).
  bool fileKnown() const noexcept { return fileKnown_; }
  // The errno value of the failed system call behind the error, 0 when there
  // was none (a refusal of the batch's own): for messages in words.
  int systemError() const noexcept { return systemError_; }
  EInOutError& WithSystemError(int err) {
    systemError_ = err;
    return *this;
  }

 private:
  int code_;
  int systemError_ = 0;
  std::string file_;
  bool fileKnown_ = false;
};
