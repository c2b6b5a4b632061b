// quotio: the exact fraction calculator. Started with file names, it first
// evaluates the first file into the second (the batch mode), then works as
// the interactive calculator until its window is closed. Without a display
// it runs only the batch, on the command line. Its options (-e, -b, --help
// and the others) make it a command-line tool that never opens a window.
#include <unistd.h>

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
#include "Interactive.h"
#include "Messages.h"
#include "ProgramIcon.h"
#include "Quotiol.h"
#include "TerminationSignals.h"
#include "Translate.h"
#include "Translated.h"
#include "WindowlessBatch.h"

namespace {
int RunWindow(int argc, char** argv, const Invocation& invocation);
}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file: a closed standard stream must not be taken
  // by the next file the program opens (a font, the window system's socket).
  ReserveClosedStandardStreams();
  // The language of every text from here on, the command line's included.
  i18n::UseProgramCatalogs();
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
    std::setlocale(LC_ALL, "");  // the encoding of the messages
    if (invocation.mode == Mode::PlainBatch) {
      return RunBatchWithoutWindow(invocation.files, PlainBatchText(invocation).get());
    }
    // At a terminal with no display, the calculator is the interactive one.
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return RunInteractive(invocation);
    std::fprintf(stderr, "quotio: %s\n",
                 i18n::Text("no display available for the window (see quotio --help for use without one)").c_str());
    return 1;
  }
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

namespace {

int RunWindow(int argc, char** argv, const Invocation& invocation) {
  QApplication application(argc, argv);  // takes Qt's own options out of argv
  try {
    // The title shows on the task bar and as the caption of every error box.
    QApplication::setApplicationDisplayName(TrMessage(msg::kAppTitle));
    // The desktop entry's id: a Wayland compositor matches the window to the
    // entry (its name and icon) by it.
    QGuiApplication::setDesktopFileName(u"org.quotio.quotio"_qs);
    // Where no desktop entry is found (a plain X11 window manager, a build tree).
    InstallProgramIcon();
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
    // conversation and item it then serves, and released after it.
    TDdeServer ddeServer(ServiceNameFromProgramFile(QCoreApplication::applicationFilePath()));
    if (!ddeServer.IsOn()) {
      std::fprintf(stderr, "quotio: %s\n",
                   i18n::Format("the evaluation service is off: %s", {ddeServer.OffReason()}).c_str());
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

}  // namespace
