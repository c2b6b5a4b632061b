#include "Batch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "BatchReader.h"
#include "BatchWriter.h"
#include "InOutError.h"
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

void RunBatch(const std::vector<std::string>& parameters, BatchText* text) {
  if (parameters.empty()) return;
  const std::string& inputName = parameters[0];
  const std::string outputName = parameters.size() > 1 ? parameters[1] : std::string();

  WriteSignalsAsErrors signalGuard;
  BatchReader input = OnFile(inputName, [&] { return BatchReader(inputName); });
  BatchWriter output = OnFile(outputName, [&] { return BatchWriter(outputName, input.Identity()); });
  const std::string_view lineEnd = text ? text->LineEnd() : "\r\n";
  const auto write = [&](std::string_view bytes) { OnFile(outputName, [&] { output.Write(bytes); }); };
  std::string line, evaluated, echo;
  while (OnFile(inputName, [&] { return input.NextLine(line); })) {
    if (text) text->ReadLine(line, evaluated, echo);
    write(text ? echo : line);
    if (line.front() != '#') {
      write(" = ");
      const std::string result = EvaluateToText(text ? evaluated : line);
      write(text ? text->Output(result) : result);
    }
    OnFile(outputName, [&] { output.EndLine(lineEnd); });
  }
  OnFile(inputName, [&] { input.Close(); });
  OnFile(outputName, [&] { output.Close(); });
}
