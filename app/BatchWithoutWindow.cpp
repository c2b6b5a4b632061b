#include "BatchWithoutWindow.h"

#include <unistd.h>

#include <QByteArray>

#include "Batch.h"
#include "Cp932.h"
#include "ErrorBox.h"

namespace {

void WriteToStandardError(const std::string&, const std::string& text) {
  QByteArray line = FromCp932(text).toUtf8();
  line += '\n';
  const char* data = line.constData();
  qsizetype left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, data, static_cast<std::size_t>(left));
    if (n <= 0) return;  // nowhere left to tell
    data += n;
    left -= n;
  }
}

}  // namespace

int RunBatchWithoutWindow(const std::vector<std::string>& parameters) {
  const ErrorBoxPresenter previous = SetErrorBoxPresenter(WriteToStandardError);
  bool completed = true;
  try {
    RunBatch(parameters);
  } catch (...) {
    ShowCurrentException();
    completed = false;
  }
  SetErrorBoxPresenter(previous);
  return completed ? 0 : 1;
}
