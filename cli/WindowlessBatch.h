// The one batch runner without a window, for `quotio -b IN [OUT]` and for
// the plain form `quotio IN [OUT]` where no display is available: the same
// messages (program, file, reason in words), the same ends (a reader that
// goes away ends it as a closed pipe ends any filter; a termination signal
// ends it at a whole line, says where, and ends the process by the signal).
#pragma once

#include <string>
#include <vector>

#include "Batch.h"

// Runs the batch over `operands` (IN [OUT]; "-" or a missing OUT is a
// standard stream) and returns the exit status: 0 when it ran to its end
// (and, with options.whole, no line failed), 1 otherwise. Does not return
// when the output's reader went away (SIGPIPE) or a termination signal cut
// the batch. options.stop is set here.
int RunWindowlessBatch(const std::vector<std::string>& operands, BatchText& text, BatchOptions options);

// Says on standard error that the batch over `input` was cut by `signal`,
// and at which input line (after LastBatchOutcome().linesDone); nothing when
// `signal` is 0.
void ReportBatchCut(const std::string& input, int signal);
