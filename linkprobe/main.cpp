// linkprobe: a small window with which quotio's evaluation service is tried by
// hand. It takes no parameters besides --help and --version (and Qt's own).
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "Cp932.h"
#include "ErrorBox.h"
#include "FirstWindow.h"
#include "Fonts.h"
#include "Form1.h"
#include "ProgramIcon.h"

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
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return std::fputs(kHelp, stdout) < 0 ? 1 : 0;
    if (std::strcmp(argv[i], "--version") == 0) {
      return std::printf("linkprobe " QUOTIO_VERSION
                         "\nCopyright (C) the quotio developers. Free software under the MIT licence.\n") < 0;
    }
  }
  QApplication application(argc, argv);
  InstallFontSubstitutions();
  InstallProgramIcon();  // quotio's: the window is a part of its service
  SetErrorBoxCaption(ToCp932(QCoreApplication::applicationName()));
  TForm1 Form1;
  ShowFirstWindow(Form1);
  return QApplication::exec();
}
