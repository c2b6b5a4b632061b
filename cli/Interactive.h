// The interactive mode (`quotio -i`, and plain `quotio` at a terminal with
// no display): expressions read with line editing (libedit) and a history
// kept across runs, each value printed as it is entered.
#pragma once

#include <string>

#include "CommandLine.h"

// Reads expressions until end of input (Ctrl-D) or a line "quit" (or
// "exit"), printing each value in invocation.form on standard output and each
// failure on standard error, and goes on after a failure. The history lives
// in HistoryFile(). Returns the exit status: 0, or 1 when standard output
// could not be written.
int RunInteractive(const Invocation& invocation);

// $XDG_STATE_HOME/quotio/history, or ~/.local/state/quotio/history when
// XDG_STATE_HOME is unset or not absolute; empty when neither can be found.
std::string HistoryFile();
