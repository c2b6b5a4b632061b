// One temporary folder for a whole run of a test program, removed once the
// program has ended, however it ended. Tests make their folders with
// QTemporaryDir or mkdtemp and rely on destructors to remove them; a program
// killed at a timeout or by Ctrl-C runs none, and its folders would stay in
// /tmp. So TMPDIR points into this folder for the run (the test program's own
// folders and those of every process it starts land there), and a small
// process that outlives the program removes it: it waits on a pipe whose
// writing end only the program holds, which the kernel closes at the
// program's end, a SIGKILL included.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

// The temporary folder as it was before the run's own: for what a person is
// meant to look at after the run (screenshots), which must outlive it.
inline const char* const kLastingTempVariable = "QUOTIO_TEST_LASTING_TMPDIR";

// Makes the run's folder in the system's temporary folder, named after
// `program`, and points TMPDIR at it. Call first thing in main(), before any
// thread or temporary file exists. Without a folder (mkdtemp fails) nothing
// changes, and the result is false. The folder is 0711: a test that gives its rights up (runs as
// "nobody") still reaches the folders it was lent inside.
inline bool UseRunTempFolder(const char* program) {
  const std::filesystem::path outer = std::filesystem::temp_directory_path();
  std::string pattern = (outer / (std::filesystem::path(program).filename().string() + "-run-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return false;
  chmod(pattern.c_str(), 0711);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    rmdir(pattern.c_str());
    return false;
  }
  const pid_t remover = fork();
  if (remover == 0) {
    setsid();  // out of the program's process group: a Ctrl-C or a group kill leaves it
    close(fds[1]);
    const int devNull = open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2}) dup2(devNull, fd);  // no runner waits on its output
    for (char byte;;) {
      const ssize_t n = read(fds[0], &byte, 1);
      if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    // Folders a test made read-only are opened up first, so that a user
    // other than root can empty them.
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(pattern, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(pattern, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(pattern, ignored);
    _exit(0);
  }
  close(fds[0]);
  if (remover < 0) {
    close(fds[1]);
    rmdir(pattern.c_str());
    return false;
  }
  // fds[1] stays open until the program ends: that end is the signal.
  setenv(kLastingTempVariable, outer.c_str(), 0);
  setenv("TMPDIR", pattern.c_str(), 1);
  return true;
}
