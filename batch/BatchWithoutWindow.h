// The batch mode of a calculator that cannot open its window (no display: a
// script, an ssh session): the same run, with the error box's text written
// to standard error instead of shown, and the outcome as the exit status.
#pragma once

#include <string>
#include <vector>

class BatchText;

// Runs RunBatch over the parameters (and `text`, when given). A failure writes what the error box
// would show, in UTF-8 and with a line end, to standard error. Returns the
// program's exit status: 0 when the batch completed, 1 when it stopped with
// an error. A termination signal (SIGTERM, SIGINT, SIGHUP) ends the batch at
// a whole line of its output, and then the process, by that signal.
int RunBatchWithoutWindow(const std::vector<std::string>& parameters, BatchText* text = nullptr);
