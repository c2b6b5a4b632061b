#include "Batch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "BatchReader.h"
#include "BatchWriter.h"
#include "CommandLineMessages.h"
#include "InOutError.h"
#include "Messages.h"
#include "requests.h"
#include "whole_requests.h"

namespace {
// While the batch runs, a reader that has gone away (SIGPIPE) or a file-size
// limit (SIGXFSZ) must become a reported write error, not the end of the
// calculator: both signals are ignored, and the old handling restored after.
class WriteSignalsAsErrors {
 public:
  WriteSignalsAsErrors() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &oldPipe_);
    sigaction(SIGXFSZ, &ignore, &oldFileSize_);
  }
  ~WriteSignalsAsErrors() {
    sigaction(SIGPIPE, &oldPipe_, nullptr);
    sigaction(SIGXFSZ, &oldFileSize_, nullptr);
  }
  WriteSignalsAsErrors(const WriteSignalsAsErrors&) = delete;
  WriteSignalsAsErrors& operator=(const WriteSignalsAsErrors&) = delete;

 private:
  struct sigaction oldPipe_ {};
  struct sigaction oldFileSize_ {};
};

// f(), with an input/output error it raises marked as one of `file`.
template <class F>
decltype(auto) OnFile(const std::string& file, F&& f) {
  try {
    return std::forward<F>(f)();
  } catch (EInOutError& e) {
    // The innermost knows best: an output error raised while the input
    // waited (the flush before the wait) stays the output's.
    if (!e.fileKnown()) e.SetFile(file);
    throw;
  }
}

// Puts /dev/null, opened with `mode`, on `fd` when it is closed.
void OccupyIfClosed(int fd, int mode) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  const int placeholder = open("/dev/null", mode | O_CLOEXEC);
  if (placeholder < 0 || placeholder == fd) return;
  dup3(placeholder, fd, O_CLOEXEC);
  close(placeholder);
}
}  // namespace

void ReserveClosedStandardStreams() {
  OccupyIfClosed(STDIN_FILENO, O_WRONLY);
  OccupyIfClosed(STDOUT_FILENO, O_RDONLY);
  // Qt's diagnostics go to descriptor 2: into /dev/null, not into whatever
  // file would otherwise take the slot.
  OccupyIfClosed(STDERR_FILENO, O_WRONLY);
}

namespace {
BatchOutcome& LastOutcome() {
  static BatchOutcome outcome;
  return outcome;
}

// The result text of an expression line, CP932; counts a failure.
std::string ResultOf(std::string&& cp932, const BatchOptions& options, BatchOutcome& outcome) {
  if (!options.whole) return EvaluateOwnedToText(std::move(cp932));
  WholeEvaluation value = EvaluateWhole(std::move(cp932), options.form);
  if (value.ok) {
    if (options.plainEllipsis) PlainEllipsis(value.text);
    return std::move(value.text);
  }
  ++outcome.failures;
  return FailureText(value);
}
}  // namespace

void PlainEllipsis(std::string& value) {
  constexpr std::string_view kEllipsis = "\x81\x63";  // "…" in CP932
  for (std::size_t at = value.find(kEllipsis); at != std::string::npos; at = value.find(kEllipsis, at))
    value.replace(at, kEllipsis.size(), "...");
}

std::string FailureText(const WholeEvaluation& failed) {
  if (failed.leftoverColumn != 0) return UnreadTextMessage(failed.leftoverColumn, failed.leftover);
  return failed.text.empty() ? std::string(msg::kUnknownError) : failed.text;
}

std::optional<std::string> ForgottenEvalHint(const EInOutError& e, const std::string& name) {
  if (e.code() != io::kFileNotFound && e.code() != io::kPathNotFound) return std::nullopt;
  if (name.empty() || name.find('\'') != std::string::npos ||
      !EvaluateWhole(std::string(name), ResultForm::Fraction).ok)
    return std::nullopt;
  return FillMessage(cli_msg::kForgotEval, {{"expression", name}});
}

namespace {
// The batch's input. A missing one gets the suggestion to use -e, if any,
// on a line under the error's message, for the window's box.
BatchReader OpenInput(const std::string& name) {
  try {
    return BatchReader(name);
  } catch (const EInOutError& e) {
    const auto hint = ForgottenEvalHint(e, name);
    if (!hint) throw;
    throw EInOutError(e.code(), e.message() + "\n" + *hint).WithSystemError(e.systemError());
  }
}
}  // namespace

std::string UnreadTextMessage(std::size_t column, std::string_view rest) {
  return FillMessage(cli_msg::kUnreadText, {{"column", std::to_string(column)}, {"rest", rest}});
}

const BatchOutcome& LastBatchOutcome() { return LastOutcome(); }

void RunBatch(const std::vector<std::string>& parameters, BatchText* text, const volatile std::sig_atomic_t* stop) {
  BatchOptions options;
  options.stop = stop;
  RunBatch(parameters, text, options);
}

namespace {
BatchOutcome RunBatchBody(const std::vector<std::string>& parameters, BatchText* text, const BatchOptions& options,
                          BatchOutcome& outcome) {
  if (parameters.empty()) return outcome;
  const std::string& inputName = parameters[0];
  const std::string outputName = parameters.size() > 1 ? parameters[1] : std::string();
  const volatile std::sig_atomic_t* stop = options.stop;
  const auto stopped = [stop] { return stop && *stop != 0; };

  WriteSignalsAsErrors signalGuard;
  BatchReader input = OnFile(inputName, [&] { return OpenInput(inputName); });
  input.StopWhen(stop);
  if (options.byteOrderMark) {
    const auto mark = OnFile(inputName, [&] { return input.SkipByteOrderMark(); });
    if (mark == BatchReader::ByteOrderMark::Utf16) OnFile(inputName, [] { throw EInOutError(io::kUtf16Input); });
  }
  BatchWriter output = OnFile(outputName, [&] { return BatchWriter(outputName, input.Identity()); });
  output.StopWhen(stop);
  // Whoever feeds the input through a pipe gets the answers so far before
  // the batch waits for more.
  input.BeforeWait([&] { OnFile(outputName, [&] { output.Flush(); }); });
  const std::string_view lineEnd = text ? text->LineEnd() : "\r\n";
  const auto write = [&](std::string_view bytes) { OnFile(outputName, [&] { output.Write(bytes); }); };
  const auto writeResult = [&](const std::string& cp932) { write(text ? text->Output(cp932) : cp932); };
  const auto endLine = [&] { OnFile(outputName, [&] { output.EndLine(lineEnd); }); };
  // The terse form: one output line for every input line, blank ones too.
  std::uint64_t linesOut = 0;
  const auto blankLinesUpTo = [&](std::uint64_t line) {
    for (; linesOut + 1 < line; ++linesOut) endLine();
    linesOut = line;
  };
  std::string line;
  while (!stopped() && OnFile(inputName, [&] { return input.NextLine(line); })) {
    const bool comment = line.front() == '#';
    if (options.terse) blankLinesUpTo(input.LineNumber());
    if (text) text->ReadLine(line);
    if (!options.terse) write(line);
    if (input.LineCut()) {
      // The rest is passed on, not held; an error of the output while it is
      // passed is the output's, any other the input's.
      line = std::string();
      bool writing = false;
      try {
        input.PassRestOfLine([&](std::string_view part) {
          if (options.terse) return;
          writing = true;
          if (text) {
            std::string piece(part);
            text->ReadLine(piece);
            write(piece);
          } else {
            write(part);
          }
          writing = false;
        });
      } catch (EInOutError& e) {
        if (!writing && !e.fileKnown()) e.SetFile(inputName);
        throw;
      }
      if (!comment) {
        if (!options.terse) write(" = ");
        ++outcome.failures;
        writeResult(std::string(msg::kLineTooLong));
      }
    } else if (!comment) {
      if (!options.terse) write(" = ");
      // The line is echoed already: the evaluation takes it over, uncopied
      // (converted in its own storage when it is not CP932).
      if (text) text->ToEvaluated(line);
      writeResult(ResultOf(std::move(line), options, outcome));
      line = std::string();
    }
    endLine();
    outcome.linesDone = input.LineNumber();
  }
  if (stopped()) {
    outcome.cutBySignal = static_cast<int>(*stop);
  } else if (options.terse) {
    blankLinesUpTo(input.LinesEnded() + 1);
  }
  OnFile(inputName, [&] { input.Close(); });
  OnFile(outputName, [&] { output.Close(); });
  if (input.Shrank()) OnFile(inputName, [] { throw EInOutError(io::kInputShrank); });
  return outcome;
}
}  // namespace

BatchOutcome RunBatch(const std::vector<std::string>& parameters, BatchText* text, const BatchOptions& options) {
  BatchOutcome& outcome = LastOutcome();
  outcome = BatchOutcome();
  try {
    return RunBatchBody(parameters, text, options, outcome);
  } catch (const EInOutError& e) {
    // A write that waited for a reader, given up on the stop request: the
    // batch was cut there, as between two lines.
    if (e.code() != io::kStopped || !options.stop || *options.stop == 0) throw;
    outcome.cutBySignal = static_cast<int>(*options.stop);
    return outcome;
  }
}
