/*
 * Reads expressions at a prompt until the input ends or quit or exit is typed, and prints each
 * value to standard output or passes the failure to Complain. A line is trimmed, stored in the
 * history and its file, then converted to CP932 and evaluated, so a failing expression can be
 * recalled too. The history file is loaded once before the first prompt and rewritten after each
 * entry.
 */
#include "Interactive.h"

#include <editline/readline.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Batch.h"
#include "CommandLineMessages.h"
#include "CommandLineOutput.h"
#include "Translate.h"
#include "whole_requests.h"

namespace {

constexpr int kHistoryEntries = 1000;
constexpr const char* kPrompt = "> ";

// Creates each missing folder of `path` (not its last part), private to the user.
void MakeFoldersFor(const std::string& path) {
  // The search starts at 1 to skip the root slash: /a/b/c makes /a, then /a/b. Results of mkdir
  // are ignored, since it also fails for a folder that exists; a real failure shows when the
  // history is written.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0700);
}

std::string Trimmed(const char* line) {
  std::string text(line);
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

struct FreeLine {
  void operator()(char* line) const { std::free(line); }
};

}  // namespace

std::string HistoryFile() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // Only an absolute path counts; otherwise HOME is tried, and an empty result leaves the history
  // in memory only.
  if (state && state[0] == '/') return std::string(state) + "/quotio/history";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/state/quotio/history";
  return {};
}

int RunInteractive(const Invocation& invocation) {
  const FileEncoding encoding = invocation.encoding.value_or(LocaleFileEncoding());
  const std::string history = HistoryFile();
  rl_readline_name = "quotio";  // the name ~/.editrc settings are given under
  using_history();
  stifle_history(kHistoryEntries);
  if (!history.empty()) read_history(history.c_str());
  bool historyWarned = false;

  for (;;) {
    const std::unique_ptr<char, FreeLine> line(readline(kPrompt));
    if (!line) break;  // Ctrl-D, or the input's end
    const std::string text = Trimmed(line.get());
    if (text.empty()) continue;
    if (text == "quit" || text == "exit") break;
    add_history(text.c_str());
    if (!history.empty()) {
      MakeFoldersFor(history);
      if (write_history(history.c_str()) != 0 && !historyWarned) {
        historyWarned = true;
        Complain(FillMessage(i18n::Text(cli_msg::kHistoryNotSaved), {{"file", history}, {"reason", std::strerror(errno)}}));
      }
    }
    WholeEvaluation value = EvaluateWhole(ConvertText(text, encoding, FileEncoding::Cp932), invocation.form);
    if (value.ok) {
      // A failed write ends the session with 1, while a failed evaluation is reported and the
      // prompt returns.
      if (!WriteOut(STDOUT_FILENO, ValueText(value.text, invocation.encoding) + "\n")) return 1;
    } else {
      Complain(ConvertText(text, encoding, LocaleFileEncoding()) + ": " + ForTerminal(FailureText(value)));
    }
  }
  // The line after the prompt that Ctrl-D left open.
  if (isatty(STDOUT_FILENO)) WriteOut(STDOUT_FILENO, "\n");
  return 0;
}
