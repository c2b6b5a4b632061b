// linkprobe: a small window with which quotio's evaluation service is tried by
// hand. It takes no parameters.
#include <QApplication>

#include "Cp932.h"
#include "ErrorBox.h"
#include "FirstWindow.h"
#include "Fonts.h"
#include "Form1.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  InstallFontSubstitutions();
  SetErrorBoxCaption(ToCp932(QCoreApplication::applicationName()));
  TForm1 Form1;
  ShowFirstWindow(Form1);
  return QApplication::exec();
}
