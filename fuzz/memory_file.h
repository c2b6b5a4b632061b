// A fuzzer's input as a file: a memory file holding the bytes, which the code
// under test opens by its /proc name like any other file.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>

// A new memory file holding `bytes` (its descriptor, which the caller
// closes). A failure stops the fuzzer: it is the machine's, not a finding.
inline int MemoryFile(std::string_view bytes) {
  const int fd = memfd_create("fuzz", MFD_CLOEXEC);
  if (fd < 0) __builtin_trap();
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) __builtin_trap();
    done += static_cast<std::size_t>(n);
  }
  return fd;
}

// The name that opens the file of descriptor `fd`.
inline std::string NameOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
