// The window's part of quotio: a shared library the program loads once a
// display answers (cli/WindowPart.h). Here live the QApplication, the
// evaluation service and the calculator's window; the command-line modes
// never load any of it.
#include <QApplication>
#include <cstdio>
#include <optional>

#include "Batch.h"
#include "CalculatorService.h"
#include "CommandLine.h"
#include "CommandLineTool.h"
#include "Cp932.h"
#include "DdeServer.h"
#include "ErrorBox.h"
#include "FirstWindow.h"
#include "Fonts.h"
#include "Help.h"
#include "Messages.h"
#include "QuitOnTerminationSignals.h"
#include "Quotiol.h"

// The part's one exported symbol (kWindowPartEntry); the rest of it is
// linked hidden.
extern "C" __attribute__((visibility("default"))) int quotio_window_main(int argc, char** argv) {
  const Invocation invocation = ParseCommandLine(argc, argv);
  // Overlaps the rest of the start-up; the window's first font waits for it.
  StartLoadingFontConfiguration();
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
    if (ddeServer.IsOn()) calculator.emplace(ddeServer.Bus());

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
