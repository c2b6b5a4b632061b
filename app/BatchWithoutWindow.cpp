#include "BatchWithoutWindow.h"

#include "Batch.h"
#include "ErrorBox.h"

int RunBatchWithoutWindow(const std::vector<std::string>& parameters) {
  const ErrorBoxPresenter previous = SetErrorBoxPresenter(WriteErrorBoxToStandardError);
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
