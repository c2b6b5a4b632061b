// quotio: the exact fraction calculator. Started with file names, it first
// evaluates the first file into the second (the batch mode), then works as
// the interactive calculator until its window is closed. Without a display
// it runs only the batch, on the command line. Its options (-e, -b, --help
// and the others) make it a command-line tool that never opens a window.
//
// This program itself links no Qt: the window and everything on Qt are a part
// it loads only when a window is about to open (WindowPart.h).
#include <unistd.h>

#include <cstdio>

#include "Batch.h"
#include "BatchWithoutWindow.h"
#include "CommandLine.h"
#include "CommandLineTool.h"
#include "DisplayProbe.h"
#include "Interactive.h"
#include "Translate.h"
#include "UserLocale.h"
#include "WindowPart.h"

int main(int argc, char** argv) {
  // Before anything opens a file: a closed standard stream must not be taken
  // by the next file the program opens (a font, the window system's socket).
  ReserveClosedStandardStreams();
  // The language of every text from here on, the command line's included.
  i18n::UseProgramCatalogs();
  const Invocation invocation = ParseCommandLine(argc, argv);
  using Mode = Invocation::Mode;
  // The command-line modes read the locale when their text first depends on
  // it (UserLocale.h), which for most of `quotio -e` is never.
  if (invocation.mode != Mode::Window && invocation.mode != Mode::PlainBatch) return RunWithoutWindow(invocation);
  // Qt would end the process when it cannot reach the display; a batch needs
  // no window, so over ssh or in a script it still runs. The probe comes
  // before Qt is loaded, as it also settles the platform Qt loads (X11 or
  // Wayland, whichever works here).
  if (!DisplayAvailable(argc, argv)) {
    UseUserLocale();  // the encoding of the messages
    if (invocation.mode == Mode::PlainBatch) {
      return RunBatchWithoutWindow(invocation.files, PlainBatchText(invocation).get());
    }
    // At a terminal with no display, the calculator is the interactive one.
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return RunInteractive(invocation);
    std::fprintf(stderr, "quotio: %s\n",
                 i18n::Text("no display available for the window (see quotio --help for use without one)").c_str());
    return 1;
  }
  return RunWindowPart(argc, argv);
}
