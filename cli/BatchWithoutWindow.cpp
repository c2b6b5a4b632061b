#include "BatchWithoutWindow.h"

#include "Batch.h"
#include "EncodedBatchText.h"
#include "WindowlessBatch.h"

int RunBatchWithoutWindow(const std::vector<std::string>& parameters, BatchText* text) {
  // The plain form's reading: every line as the window's batch reads it.
  EncodedBatchText bytes(FileEncoding::Cp932, "\r\n", nullptr);
  return RunWindowlessBatch(parameters, text ? *text : bytes, BatchOptions());
}
