// The application's help file, shown with the desktop's viewer for its type.
#pragma once

#include <QString>

// The help file the program block names: a bare file name is looked up beside
// the program file, an absolute path is taken as it is.
void SetApplicationHelpFile(const QString& name);
QString ApplicationHelpFile();

// The full path of the help file.
QString ApplicationHelpPath();

// Opens the help file's contents with the desktop's viewer. Throws Exception
// "ヘルプファイル %s が見つかりません" when there is no such file, and
// "ヘルプファイル %s を開くビューアがありません" when no viewer takes it.
void ShowHelpContents();
