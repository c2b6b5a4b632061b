/*
 * Runs a read, evaluate and print loop over one LineEditor. Each line is trimmed, stored in the
 * history, converted from the user's encoding and evaluated; values go to standard output and
 * failures to standard error. The locale is set before the first read, since the editor depends on
 * it.
 */
#include "Interactive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "Batch.h"
#include "CommandLineMessages.h"
#include "CommandLineOutput.h"
#include "LineEditor.h"
#include "Translate.h"
#include "UserLocale.h"
#include "whole_requests.h"

namespace {

constexpr int kHistoryEntries = 1000;
constexpr const char* kPrompt = "> ";

// Creates each missing folder of `path` (not its last part), private to the user.
void MakeFoldersFor(const std::string& path) {
  // Starting at 1 skips the root's slash: "/a/b/history" makes "/a", then "/a/b". Results of mkdir
  // are ignored, as existing folders fail too; a real failure shows when the history is written.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0700);
}

std::string Trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::string HistoryFile() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/quotio/history";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/state/quotio/history";
  return {};
}

int RunInteractive(const Invocation& invocation) {
  // The line editor reads the terminal in the locale's encoding.
  UseUserLocale();
  const std::string history = HistoryFile();
  LineEditor editor("quotio", kHistoryEntries);
  if (!history.empty()) editor.ReadHistory(history);
  bool historyWarned = false;

  for (;;) {
    const std::optional<std::string> line = editor.Read(kPrompt);
    if (!line) break;  // Ctrl-D, or the input's end
    const std::string text = Trimmed(*line);
    if (text.empty()) continue;
    if (text == "quit" || text == "exit") break;
    // Stored before evaluation, so a failing expression can be recalled and corrected.
    editor.AddHistory(text);
    if (!history.empty()) {
      MakeFoldersFor(history);
      // Written after every line, so an abrupt end keeps earlier entries; the flag limits the
      // warning to one per session.
      if (!editor.WriteHistory(history) && !historyWarned) {
        historyWarned = true;
        Complain(FillMessage(i18n::Text(cli_msg::kHistoryNotSaved),
                             {{"file", history}, {"reason", SystemErrorText(errno)}}));
      }
    }
    WholeEvaluation value = EvaluateWhole(FromUser(text, invocation.encoding), invocation.form);
    if (value.ok) {
      // Only failed output ends the loop with 1; a failed expression leaves the status at 0.
      if (!WriteOut(STDOUT_FILENO, ValueText(value.text, invocation.encoding) + "\n")) return 1;
    } else {
      Complain(EchoedToUser(text, invocation.encoding) + ": " + ForTerminal(FailureText(value)));
    }
  }
  // The line after the prompt that Ctrl-D left open.
  if (isatty(STDOUT_FILENO)) WriteOut(STDOUT_FILENO, "\n");
  return 0;
}
