#include "LineEditor.h"

#include <dlfcn.h>
#include <editline/readline.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

// libedit's functions, looked up by name; the types are its header's.
struct LineEditor::Library {
  // decltype only takes the type and does not evaluate the name, so these members leave no
  // reference for the linker to resolve.
  decltype(&::readline) readline = nullptr;
  decltype(&::add_history) add_history = nullptr;
  decltype(&::read_history) read_history = nullptr;
  decltype(&::write_history) write_history = nullptr;
  decltype(&::using_history) using_history = nullptr;
  decltype(&::stifle_history) stifle_history = nullptr;
  // A variable of libedit, not a function: dlsym gives its address, and the name is stored through
  // it.
  decltype(&::rl_readline_name) readline_name = nullptr;
};

namespace {

// For what libedit and getline(3) allocate.
struct Free {
  void operator()(char* line) const { std::free(line); }
};

template <class T>
bool Find(void* handle, const char* name, T& to) {
  to = reinterpret_cast<T>(dlsym(handle, name));
  return to != nullptr;
}

}  // namespace

LineEditor::LineEditor(const char* programName, int historyEntries) : library_(nullptr) {
  // Never closed: its state (the terminal's settings, the history) lives to
  // the program's end.
  void* handle = dlopen("libedit.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return;
  // Static, because library_ keeps pointing at it after the constructor returns.
  static Library library;
  const bool complete =
      Find(handle, "readline", library.readline) && Find(handle, "add_history", library.add_history) &&
      Find(handle, "read_history", library.read_history) && Find(handle, "write_history", library.write_history) &&
      Find(handle, "using_history", library.using_history) && Find(handle, "stifle_history", library.stifle_history) &&
      Find(handle, "rl_readline_name", library.readline_name);
  // A partly filled table is never used: library_ stays null and lines are read plainly.
  if (!complete) return;
  library_ = &library;
  *library_->readline_name = const_cast<char*>(programName);
  library_->using_history();
  library_->stifle_history(historyEntries);
}

std::optional<std::string> LineEditor::Read(const char* prompt) {
  if (library_) {
    const std::unique_ptr<char, Free> line(library_->readline(prompt));
    if (!line) return std::nullopt;
    return std::string(line.get());
  }
  if (isatty(STDIN_FILENO)) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
  }
  // getline(3), not std::cin: the C++ streams' set-up would cost every run of
  // the program at its start, not only the interactive one.
  char* read = nullptr;
  std::size_t capacity = 0;
  const ssize_t length = getline(&read, &capacity, stdin);
  const std::unique_ptr<char, Free> owned(read);
  if (length < 0) return std::nullopt;
  std::string line(read, static_cast<std::size_t>(length));
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

void LineEditor::AddHistory(const std::string& line) {
  if (library_) library_->add_history(line.c_str());
}

void LineEditor::ReadHistory(const std::string& file) {
  if (library_) library_->read_history(file.c_str());
}

bool LineEditor::WriteHistory(const std::string& file) {
  if (!library_) return true;
  // Cleared first, so that a failure that sets no errno does not show an older cause.
  errno = 0;
  return library_->write_history(file.c_str()) == 0;
}
