// A de_DE locale, whose decimal separator is a comma, compiled with localedef
// into a folder of its own (for LOCPATH), once for the whole run of the test
// program (it takes seconds) and removed at its end; for machines that have
// no such locale installed.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class CompiledCommaLocale {
 public:
  static const CompiledCommaLocale& Get() {
    static const CompiledCommaLocale compiled;
    return compiled;
  }
  CompiledCommaLocale(const CompiledCommaLocale&) = delete;
  CompiledCommaLocale& operator=(const CompiledCommaLocale&) = delete;
  ~CompiledCommaLocale() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  // The folder for LOCPATH, which holds `Name()`; empty when localedef failed.
  const std::string& dir() const { return dir_; }
  static const char* Name() { return "de_DE.UTF-8"; }

 private:
  CompiledCommaLocale() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quotio-locale-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    const std::string command = "localedef -i de_DE -f UTF-8 " + pattern + "/" + Name() + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {  // 1: warnings only
      std::error_code ignored;
      std::filesystem::remove_all(pattern, ignored);
      return;
    }
    dir_ = pattern;
  }
  std::string dir_;
};
