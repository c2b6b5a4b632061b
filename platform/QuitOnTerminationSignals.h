// The termination signals of a desktop session (SIGTERM, SIGINT, SIGHUP) end
// the program the way closing the main window does, so it still runs its
// destructors: the calculator saves its settings on the way out.
#pragma once

#include "TerminationSignals.h"

// Call once, after the QApplication exists and before its event loop runs.
// A signal that arrives later ends every event loop that is running, the
// nested loop of a modal box included, on the event loop's thread (the
// handler itself only writes one byte to a socket), and is remembered, so a
// signal that ends a box before the main loop has started is not forgotten.
void QuitOnTerminationSignals();
