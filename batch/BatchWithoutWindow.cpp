#include "BatchWithoutWindow.h"

#include "Batch.h"
#include "ErrorText.h"
#include "TerminationSignals.h"

int RunBatchWithoutWindow(const std::vector<std::string>& parameters, BatchText* text) {
  // A termination signal ends the batch at a whole line, then the process.
  RecordTerminationSignals();
  bool completed = true;
  try {
    RunBatch(parameters, text, TerminationSignalFlag());
  } catch (...) {
    WriteToStandardError(ErrorBoxText(CurrentExceptionMessage()));
    completed = false;
  }
  EndBySignalReceived();
  return completed ? 0 : 1;
}
