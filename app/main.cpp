// quotio: the exact fraction calculator. Started with file names, it first
// evaluates the first file into the second (the batch mode), then works as
// the interactive calculator until its window is closed. Without a display
// it runs only the batch, on the command line.
#include <QApplication>
#include <cstdio>

#include "Batch.h"
#include "BatchWithoutWindow.h"
#include "CommandLine.h"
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
  // Qt would end the process when it cannot reach the display; a batch needs
  // no window, so over ssh or in a script it still runs.
  if (argc > 1 && !DisplayAvailable(argc, argv)) return RunBatchWithoutWindow(ParametersFromArgv(argc, argv));
  QApplication application(argc, argv);  // takes Qt's own options out of argv
  try {
    // The title shows on the task bar and as the caption of every error box.
    QApplication::setApplicationDisplayName(FromCp932(msg::kAppTitle));
    // The desktop entry's id: a Wayland compositor matches the window to the
    // entry (its name and icon) by it.
    QGuiApplication::setDesktopFileName(u"org.quotio.quotio"_qs);
    SetApplicationHelpFile(u"quotio.html"_qs);
    InstallFontSubstitutions();
    SetCommandLineParameters(ParametersFromArgv(argc, argv));
    QuitOnTerminationSignals();  // a logout still saves the settings

    // The evaluation service is registered before the window, whose
    // conversation and item it then serves, and released after it.
    TDdeServer ddeServer(ServiceNameFromProgramFile(QCoreApplication::applicationFilePath()));
    if (!ddeServer.IsOn()) {
      std::fprintf(stderr, "quotio: the evaluation service is off: %s\n", ddeServer.OffReason().c_str());
    }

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
