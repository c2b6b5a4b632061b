// quotio: the exact fraction calculator. Started with file names, it first
// evaluates the first file into the second (the batch mode), then works as
// the interactive calculator until its window is closed. Without a display
// it runs only the batch, on the command line. Its options (-e, -b, --help
// and the others) make it a command-line tool that never opens a window.
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <optional>

#include "Batch.h"
#include "CalculatorService.h"
#include "BatchWithoutWindow.h"
#include "CommandLine.h"
#include "CommandLineTool.h"
#include "Cp932.h"
#include "DdeServer.h"
#include "DisplayProbe.h"
#include "ErrorBox.h"
#include "FirstWindow.h"
#include "Fonts.h"
#include "Help.h"
#include "Messages.h"
#include "Quotiol.h"
#include "TerminationSignals.h"

int main(int argc, char** argv) {
  // Before anything opens a file: a closed standard stream must not be taken
  // by the next file the program opens (a font, the window system's socket).
  ReserveClosedStandardStreams();
  const Invocation invocation = ParseCommandLine(argc, argv);
  using Mode = Invocation::Mode;
  if (invocation.mode != Mode::Window && invocation.mode != Mode::PlainBatch) {
    std::setlocale(LC_ALL, "");  // the encoding of the text, as QApplication would set it
    return RunWithoutWindow(invocation);
  }
  // Overlaps the rest of the start-up; the window's first font waits for it.
  StartLoadingFontConfiguration();
  // Qt would end the process when it cannot reach the display; a batch needs
  // no window, so over ssh or in a script it still runs. The probe comes
  // before QApplication, as it also settles the platform Qt loads (X11 or
  // Wayland, whichever works here).
  if (!DisplayAvailable(argc, argv)) {
    if (invocation.mode == Mode::PlainBatch) {
      return RunBatchWithoutWindow(invocation.files, PlainBatchText(invocation).get());
    }
    std::fputs("quotio: no display available for the window (see quotio --help for use without one)\n", stderr);
    return 1;
  }
  QApplication application(argc, argv);  // takes Qt's own options out of argv
  try {
    // The title shows on the task bar and as the caption of every error box.
    QApplication::setApplicationDisplayName(FromCp932(msg::kAppTitle));
    // The desktop entry's id: a Wayland compositor matches the window to the
    // entry (its name and icon) by it.
    QGuiApplication::setDesktopFileName(u"org.quotio.quotio"_qs);
    SetApplicationHelpFile(u"quotio.html"_qs);
    InstallFontSubstitutions();
    SetCommandLineParameters(invocation.files);
    SetCommandLineBatchText(PlainBatchText(invocation));
    QuitOnTerminationSignals();  // a logout still saves the settings

    // The evaluation service is registered before the window, whose
    // conversation and item it then serves, and released after it.
    TDdeServer ddeServer(ServiceNameFromProgramFile(QCoreApplication::applicationFilePath()));
    if (!ddeServer.IsOn()) {
      std::fprintf(stderr, "quotio: the evaluation service is off: %s\n", ddeServer.OffReason().c_str());
    }
    // The call for scripts, on the same connection and so under the same name.
    std::optional<TCalculatorService> calculator;
    if (ddeServer.IsOn()) calculator.emplace(ddeServer);

    Tfquotio fquotio;
    // Runs the batch, which may end in an error box; minimized when the
    // program that started quotio asks.
    ShowFirstWindow(fquotio);
    // A signal taken while a box was up at the first show has already ended
    // that box's loop; the main loop would not know of it.
    const int status = TerminationRequested() ? 0 : QApplication::exec();
    // Ending on a signal, the program waits for no one: a failure on the way
    // out (the settings file cannot be written) goes to standard error.
    if (TerminationRequested()) SetErrorBoxPresenter(WriteErrorBoxToStandardError);
    return status;
  } catch (...) {
    ShowCurrentException();
    return 1;
  }
}
