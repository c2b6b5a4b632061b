#include "Batch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "BatchReader.h"
#include "BatchWriter.h"
#include "InOutError.h"
#include "Messages.h"
#include "requests.h"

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
    e.SetFile(file);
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

void RunBatch(const std::vector<std::string>& parameters, BatchText* text,
              const volatile std::sig_atomic_t* stop) {
  if (parameters.empty()) return;
  const std::string& inputName = parameters[0];
  const std::string outputName = parameters.size() > 1 ? parameters[1] : std::string();
  const auto stopped = [stop] { return stop && *stop != 0; };

  WriteSignalsAsErrors signalGuard;
  BatchReader input = OnFile(inputName, [&] { return BatchReader(inputName); });
  input.StopWhen(stop);
  BatchWriter output = OnFile(outputName, [&] { return BatchWriter(outputName, input.Identity()); });
  const std::string_view lineEnd = text ? text->LineEnd() : "\r\n";
  const auto write = [&](std::string_view bytes) { OnFile(outputName, [&] { output.Write(bytes); }); };
  const auto writeResult = [&](const std::string& cp932) { write(text ? text->Output(cp932) : cp932); };
  std::string line;
  while (!stopped() && OnFile(inputName, [&] { return input.NextLine(line); })) {
    const bool comment = line.front() == '#';
    if (text) text->ReadLine(line);
    write(line);
    if (input.LineCut()) {
      // The rest is passed on, not held; an error of the output while it is
      // passed is the output's, any other the input's.
      line = std::string();
      bool writing = false;
      try {
        input.PassRestOfLine([&](std::string_view part) {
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
        if (!writing) e.SetFile(inputName);
        throw;
      }
      if (!comment) {
        write(" = ");
        writeResult(std::string(msg::kLineTooLong));
      }
    } else if (!comment) {
      write(" = ");
      // The line is echoed already: the evaluation takes it over, uncopied.
      std::optional<std::string> converted = text ? text->Evaluated(line) : std::nullopt;
      writeResult(EvaluateOwnedToText(std::move(converted ? *converted : line)));
    }
    OnFile(outputName, [&] { output.EndLine(lineEnd); });
  }
  OnFile(inputName, [&] { input.Close(); });
  OnFile(outputName, [&] { output.Close(); });
  if (input.Shrank()) OnFile(inputName, [] { throw EInOutError(io::kInputShrank); });
}
