// The batch mode of a calculator that cannot open its window (no display: a
// script, an ssh session): the same run, with the error box's text written
// to standard error instead of shown, and the outcome as the exit status.
#pragma once

#include <string>
#include <vector>

class BatchText;

// Runs the plain form's batch over the parameters (and `text`, when given)
// with RunWindowlessBatch: a failure is said on standard error as
// "quotio: FILE: reason"; the exit status is 0 when the batch completed, 1
// when it stopped with an error. A termination signal (SIGTERM, SIGINT,
// SIGHUP) ends the batch at a whole line of its output, says so, and then
// ends the process by that signal; a reader that went away, by SIGPIPE.
int RunBatchWithoutWindow(const std::vector<std::string>& parameters, BatchText* text = nullptr);
