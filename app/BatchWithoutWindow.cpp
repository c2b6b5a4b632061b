/*
 * Runs the batch with error boxes sent to standard error, turns an exception into exit code 1, and
 * restores the previous presenter either way.
 */
#include "BatchWithoutWindow.h"

#include "Batch.h"
#include "ErrorBox.h"

int RunBatchWithoutWindow(const std::vector<std::string>& parameters, BatchText* text) {
  const ErrorBoxPresenter previous = SetErrorBoxPresenter(WriteErrorBoxToStandardError);
  bool completed = true;
  try {
    RunBatch(parameters, text);
  } catch (...) {
    ShowCurrentException();
    completed = false;
  }
  SetErrorBoxPresenter(previous);
  return completed ? 0 : 1;
}
