// The termination signals of a desktop session (SIGTERM, SIGINT, SIGHUP) end
// the program the way closing the main window does, so it still runs its
// destructors: the calculator saves its settings on the way out.
#pragma once

#include <csignal>

// Call once, after the QApplication exists and before its event loop runs.
// A signal that arrives later ends every event loop that is running, the
// nested loop of a modal box included, on the event loop's thread (the
// handler itself only writes one byte to a socket), and is remembered, so a
// signal that ends a box before the main loop has started is not forgotten.
void QuitOnTerminationSignals();

// For a program without an event loop (the batch without a window): a
// termination signal is only recorded in TerminationSignalFlag(), for the
// work under way to stop at its next step.
void RecordTerminationSignals();

// The number of the termination signal received, 0 while there is none. Set
// by the signal handler itself, so work that does not return to the event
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
