// The termination signals of a session (SIGTERM, SIGINT, SIGHUP): work under
// way stops at its next step, and the process then ends by the signal, or
// (the window, see QuitOnTerminationSignals.h) the way closing it does. Plain
// C++, no Qt.
#pragma once

#include <csignal>

// Installs the handler: a termination signal is recorded in
// TerminationSignalFlag(), for the work under way to stop at its next step.
// Calling it again is harmless.
void RecordTerminationSignals();

// Installs the handler, which from now on also writes one byte to `fd` (a
// socket an event loop watches) for each signal. `fd` stays open for the
// process's life.
void WakeOnTerminationSignals(int fd);

// The number of the termination signal received, 0 while there is none. Set
// by the signal handler itself, so work that does not return to an event
// loop (a batch) can ask between its steps.
const volatile std::sig_atomic_t* TerminationSignalFlag();

// True once a termination signal has arrived. The program block asks before
// it enters the main loop: a signal taken while the first show ran (a batch,
// an error box) then ends the program at once.
bool TerminationRequested();

// Ends the process by the signal received, with its default action, so that
// whoever waits for the process sees it end by that signal; does nothing when
// none was received.
void EndBySignalReceived();
