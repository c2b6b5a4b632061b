// linkprobe: a small window with which quotio's evaluation service is tried by
// hand. It takes no parameters besides --help and --version (and Qt's own).
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "Cp932.h"
#include "DisplayProbe.h"
#include "ErrorBox.h"
#include "FirstWindow.h"
#include "Fonts.h"
#include "Form1.h"
#include "ProgramIcon.h"
#include "Translate.h"

namespace {

// The text of --help, which the man page is also made from.
constexpr const char* kHelp = R"(Usage: linkprobe [OPTION]...
Try quotio's evaluation service by hand. The window connects to the service
of a running quotio (starting the quotio beside it when none answers),
writes the expression of its edit line into the service's item, runs the
service's macros calc (reduced fraction), frac (decimal) and tai (mixed
number) on it, and shows the item whenever it changes.

      --help     display this help and exit
      --version  output version information and exit
)";

}  // namespace

int main(int argc, char** argv) {
  i18n::UseProgramCatalogs();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return std::fputs(i18n::Text(kHelp).c_str(), stdout) < 0 ? 1 : 0;
    if (std::strcmp(argv[i], "--version") == 0) {
      return std::printf(
                 "linkprobe " QUOTIO_VERSION "\n%s\n",
                 i18n::Text("Copyright (C) the quotio developers. Free software under the MIT licence.").c_str()) < 0;
    }
  }
  // Qt would abort when it cannot reach the display; say so and fail as
  // quotio does.
  if (!DisplayAvailable(argc, argv)) {
    std::fprintf(stderr, "linkprobe: %s\n", i18n::Text("no display available for the window").c_str());
    return 1;
  }
  QApplication application(argc, argv);
  InstallFontSubstitutions();
  InstallProgramIcon();  // quotio's: the window is a part of its service
  SetErrorBoxCaption(ToCp932(QCoreApplication::applicationName()));
  TForm1 Form1;
  ShowFirstWindow(Form1);
  return QApplication::exec();
}
