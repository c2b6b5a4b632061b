#include "BatchWithoutWindow.h"

#include "Batch.h"
#include "ErrorBox.h"
#include "TerminationSignals.h"

int RunBatchWithoutWindow(const std::vector<std::string>& parameters, BatchText* text) {
  const ErrorBoxPresenter previous = SetErrorBoxPresenter(WriteErrorBoxToStandardError);
  // A termination signal ends the batch at a whole line, then the process.
  RecordTerminationSignals();
  bool completed = true;
  try {
    RunBatch(parameters, text, TerminationSignalFlag());
  } catch (...) {
    ShowCurrentException();
    completed = false;
  }
  SetErrorBoxPresenter(previous);
  EndBySignalReceived();
  return completed ? 0 : 1;
}
