// The termination signals of a desktop session (SIGTERM, SIGINT, SIGHUP) end
// the event loop the way closing the main window does, so the program still
// runs its destructors: the calculator saves its settings on the way out.
#pragma once

// Call once, after the QApplication exists and before its event loop runs.
// A signal that arrives later makes QCoreApplication::quit run on the event
// loop's thread (the handler itself only writes one byte to a socket).
void QuitOnTerminationSignals();
