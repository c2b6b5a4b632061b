// The window's part of quotio: a shared library the program loads once a
// display answers (cli/WindowPart.h). Here live the QApplication, the
// evaluation service and the calculator's window; the command-line modes
// never load any of it.
#include <QApplication>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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
#include "ProgramIcon.h"
#include "QuitOnTerminationSignals.h"
#include "Quotiol.h"
#include "TerminationSignals.h"
#include "Translate.h"
#include "Translated.h"
#include "WindowlessBatch.h"

namespace {

int RunWindow(int argc, char** argv, const Invocation& invocation) {
  QApplication application(argc, argv);  // takes Qt's own options out of argv
  try {
    // The title shows on the task bar and as the caption of every error box.
    QApplication::setApplicationDisplayName(TrMessage(msg::kAppTitle));
    // The desktop entry's id: a Wayland compositor matches the window to the
    // entry (its name and icon) by it.
    QGuiApplication::setDesktopFileName(u"org.quotio.quotio"_qs);
    // Both overlap the rest of the start-up (the bus's and the X server's
    // round trips above all); the window's first font waits for the one, the
    // icon's installing for the other.
    StartLoadingFontConfiguration();
    StartRenderingProgramIcon();
    SetApplicationHelpFile(HelpFileInUsersLanguage(u"quotio.html"_qs));
    InstallFontSubstitutions();
    // "-" is a standard stream, which the batch calls by the empty name.
    std::vector<std::string> files = invocation.files;
    for (std::string& file : files)
      if (file == "-") file.clear();
    SetCommandLineParameters(std::move(files));
    SetCommandLineBatchText(PlainBatchText(invocation));
    QuitOnTerminationSignals();  // a logout still saves the settings

    // The evaluation service is registered before the window, whose
    // conversation and item it then serves, and released after it. Its
    // round trips to the bus (the connection and the name, about 1.5 ms)
    // stay on this thread: they end before the font configuration's load,
    // which the window's first font then still waits for (about 2 ms more),
    // so connecting on a thread of its own or asking for the name without
    // waiting would bring the first frame no sooner.
    TDdeServer ddeServer(ServiceNameFromProgramFile(QCoreApplication::applicationFilePath()));
    if (!ddeServer.IsOn()) {
      std::fprintf(stderr, "quotio: %s\n",
                   i18n::Format("the evaluation service is off: %s", {ddeServer.OffReason()}).c_str());
    }
    // The call for scripts, on the same connection and so under the same name.
    std::optional<TCalculatorService> calculator;
    if (ddeServer.IsOn()) calculator.emplace(ddeServer);

    // Where no desktop entry is found (a plain X11 window manager, a build
    // tree); before the window, whose native window takes it when created.
    InstallProgramIcon();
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

}  // namespace

// The part's one exported symbol (kWindowPartEntry); the rest of it is
// linked hidden.
extern "C" __attribute__((visibility("default"))) int quotio_window_main(int argc, char** argv) {
  // The part's own copy of the language's state: the program's is not shared.
  i18n::UseProgramCatalogs();
  const Invocation invocation = ParseCommandLine(argc, argv);
  const int status = RunWindow(argc, argv, invocation);
  // A batch that a termination signal cut before the window came up: said
  // after the window's objects have gone (the settings saved), and the
  // process ends by that signal, as a windowless batch does.
  const BatchOutcome& batch = LastBatchOutcome();
  if (batch.cutBySignal != 0) {
    ReportBatchCut(invocation.files.empty() ? std::string() : invocation.files[0], batch.cutBySignal);
    EndBySignalReceived();
  }
  return status;
}
