// The user's locale as the command line uses it: its character type (the
// terminal's encoding), its numbers (the floating form's decimal separator)
// and its messages (the language of the system's error texts).
//
// It is set up at the first call that needs it, not at start: loading it is
// a tenth of the CPU time of a `quotio -e` run, and a run whose text is ASCII
// throughout, with no floating form and no error, depends on none of it.
#pragma once

#include <string>

#include "FileEncoding.h"

// Sets the three categories from the environment, the first time only.
void UseUserLocale();

// The terminal's encoding: the locale's, set up first.
FileEncoding TerminalEncoding();

// strerror(error) in the user's language, the locale set up first.
std::string SystemErrorText(int error);
