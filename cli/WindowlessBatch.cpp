#include "WindowlessBatch.h"

#include <csignal>
#include <exception>
#include <string>

#include "CommandLineMessages.h"
#include "CommandLineOutput.h"
#include "Exception.h"
#include "InOutError.h"
#include "TerminationSignals.h"
#include "Translate.h"

namespace {

std::string SignalName(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return i18n::Text("a signal");
  }
}

}  // namespace

void ReportBatchCut(const std::string& input, int signal) {
  if (signal == 0) return;
  Complain(ShownFileName(input) + ": " +
           FillMessage(i18n::Text(cli_msg::kBatchCut),
                       {{"signal", SignalName(signal)}, {"line", std::to_string(LastBatchOutcome().linesDone + 1)}}));
}

int RunWindowlessBatch(const std::vector<std::string>& operands, BatchText& text, BatchOptions options) {
  // "-" names a standard stream, which RunBatch calls by the empty name.
  std::vector<std::string> files;
  for (std::size_t i = 0; i < operands.size() && i < 2; ++i) files.push_back(operands[i] == "-" ? "" : operands[i]);
  if (files.empty()) files.emplace_back();
  if (files.size() < 2) files.emplace_back();
  // A termination signal ends the batch at a whole line, then the process by
  // that signal.
  RecordTerminationSignals();
  options.stop = TerminationSignalFlag();
  int status = 1;
  try {
    const BatchOutcome outcome = RunBatch(files, &text, options);
    status = options.whole && outcome.failures > 0 ? 1 : 0;
  } catch (const EInOutError& e) {
    // The reader of a pipe went away (`quotio -b in - | head`): end as every
    // filter does, by the signal and without a word.
    if (e.code() == io::kBrokenPipe) {
      std::signal(SIGPIPE, SIG_DFL);
      std::raise(SIGPIPE);
    }
    Complain(FileErrorText(e));
    if (e.file() == files[0]) {
      if (const auto hint = ForgottenEvalHint(e, files[0])) Complain(ForTerminal(*hint));
    }
  } catch (const Exception& e) {
    Complain(ForTerminal(e.message()));
  } catch (const std::exception& e) {
    Complain(e.what());
  }
  ReportBatchCut(files[0], *TerminationSignalFlag());
  EndBySignalReceived();
  return status;
}
