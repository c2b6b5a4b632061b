#include "Batch.h"

// Placeholder until the batch reader lands: the window can already call it.
void RunBatch(const std::vector<std::string>& /*parameters*/) {}
