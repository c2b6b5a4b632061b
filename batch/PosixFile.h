// The small POSIX pieces the batch reader and writer share: opening with the
// error code the user sees, writing whole, and waiting on a descriptor that
// would block.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

// Throws EInOutError for errno `err` of a failed operation.
[[noreturn]] void ThrowErrno(int err);

// Throws EInOutError for errno `err` of a failed open of `name`. A missing
// file in an existing directory is "file not found"; a missing directory on
// the way is "path not found", as the user's words for the two differ.
[[noreturn]] void ThrowOpenError(int err, const std::string& name);

// open(2), retried when interrupted by a signal. Throws as ThrowOpenError.
int OpenFile(const std::string& name, int flags, mode_t mode = 0);

// Blocks until `fd` is ready for `events` (POLLIN or POLLOUT): a standard
// stream inherited in non-blocking mode answers EAGAIN instead of waiting.
void WaitUntilReady(int fd, short events);

// Writes all of `bytes` to `fd`, retrying when interrupted and waiting where
// a non-blocking descriptor would block. Throws EInOutError at the first
// failed write.
void WriteAll(int fd, std::string_view bytes);

// True when `a` is the regular file `b`: same device and inode, so also
// through links and other spellings of its name. Only regular files count:
// reading and writing one terminal or pipe is no danger to anyone's data.
bool IsSameRegularFile(const struct stat& a, const struct stat& b);
