// quotio as a command-line tool: help, version, evaluations and the
// windowless batch, for scripts and terminals. None of it needs a display or
// opens a window. Text on the standard streams is in the locale's encoding
// (or the one --encoding names), CP932 inside.
#pragma once

#include <memory>
#include <string>

#include "CommandLine.h"

// The text of --help, which the man page is also made from.
std::string HelpText();

// Runs an invocation of mode Help, Version, Error, Evaluate, Batch or
// Interactive and returns the exit status: 0 success; 1 when an expression
// of -e or a line of -b failed (unread text after the expression and a zero
// denominator are failures here), the batch stopped with an error or
// standard output could not be written; 2 for a command line in error (the
// one line and a hint on standard error).
// Call setlocale(LC_ALL, "") first: the locale gives the encoding and the
// decimal separator of the floating form.
int RunWithoutWindow(const Invocation& invocation);

// The batch text of the plain form IN OUT: files in CP932 unless --encoding
// names another, CR LF, a warning on standard error for an input file that
// is not valid in its encoding.
std::unique_ptr<BatchText> PlainBatchText(const Invocation& invocation);
