#include "InOutError.h"

#include <cerrno>
#include <string_view>

#include "Messages.h"

std::string InOutErrorMessage(int code) {
  switch (code) {
    case io::kFileNotFound: return std::string(msg::kIoFileNotFound);
    case io::kPathNotFound: return std::string(msg::kIoBadFileName);
    case io::kTooManyOpenFiles: return std::string(msg::kIoTooManyFiles);
    case io::kAccessDenied: return std::string(msg::kIoAccessDenied);
    case io::kReadPastEnd: return std::string(msg::kIoReadPastEnd);
    case io::kDiskFull: return std::string(msg::kIoDiskFull);
    case io::kNotNumeric: return std::string(msg::kIoNotNumeric);
    case io::kInputShrank: return std::string(msg::kIoInputShrank);
    default: break;
  }
  std::string text(msg::kIoError);
  const auto at = text.find("%d");
  return text.replace(at, 2, std::to_string(code));
}

// The user sees the numbering of the original platform, so errno values are
// translated rather than shown raw (errno 5, EIO, would otherwise read as
// "access denied", and errno 32, EPIPE, as a sharing violation):
//
//   errno                                code   meaning
//   ENOENT                                  2   file not found
//   ENOTDIR, ENAMETOOLONG, ELOOP            3   path not found
//   EMFILE, ENFILE                          4   too many open files
//   EACCES, EPERM, EROFS, EISDIR            5   access denied
//   EBADF                                   6   invalid handle
//   ENOMEM                                  8   not enough memory
//   ENXIO, ENODEV                          21   device not ready
//   ETXTBSY, EBUSY                         32   sharing violation (file in use)
//   ENOSPC, EDQUOT, EFBIG                 101   disk full (the write could not complete)
//   EPIPE                                 109   broken pipe (the reader went away)
//   EIO                                  1117   device input/output error
//   anything else                          31   general failure
int InOutCodeFromErrno(int err) {
  switch (err) {
    case ENOENT: return io::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return io::kPathNotFound;
    case EMFILE:
    case ENFILE: return io::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return io::kAccessDenied;
    case EBADF: return io::kInvalidHandle;
    case ENOMEM: return io::kNotEnoughMemory;
    case ENXIO:
    case ENODEV: return io::kDeviceNotReady;
    case ETXTBSY:
    case EBUSY: return io::kSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return io::kDiskFull;
    case EPIPE: return io::kBrokenPipe;
    case EIO: return io::kDeviceIoError;
    default: return io::kGeneralFailure;
  }
}
