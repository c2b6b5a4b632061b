#include "Batch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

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

void RunBatch(const std::vector<std::string>& parameters, const volatile std::sig_atomic_t* stop) {
  if (parameters.empty()) return;
  const std::string& inputName = parameters[0];
  const std::string outputName = parameters.size() > 1 ? parameters[1] : std::string();
  const auto stopped = [stop] { return stop && *stop != 0; };

  WriteSignalsAsErrors signalGuard;
  BatchReader input(inputName);
  input.StopWhen(stop);
  BatchWriter output(outputName, input.Identity());
  std::string line;
  while (!stopped() && input.NextLine(line)) {
    const bool comment = line.front() == '#';
    output.Write(line);
    if (input.LineCut()) {
      line = std::string();  // the rest is passed on, not held
      input.PassRestOfLine([&](std::string_view part) { output.Write(part); });
      if (!comment) {
        output.Write(" = ");
        output.Write(msg::kLineTooLong);
      }
    } else if (!comment) {
      output.Write(" = ");
      // The line is echoed already: the evaluation takes it over, uncopied.
      output.Write(EvaluateOwnedToText(std::move(line)));
    }
    output.EndLine();
  }
  input.Close();
  output.Close();
  if (input.Shrank()) throw EInOutError(io::kInputShrank);
}
